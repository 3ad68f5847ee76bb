// orvip.dll as Retouch.dll's holder finds it: beside Retouch.dll in the
// installed image, every entry bound by its plain name, and the argument table
// answered through the standard-call exports.
#include <windows.h>

#include <gtest/gtest.h>

#include "IpArgumentCases.h"
#include "orv/OrvIpApi.h"

namespace {

using namespace iptest;

constexpr const char* kInstalledOrvIp = "C:\\Program Files\\Norvi Electronics\\PLT470\\orvip.dll";

template <class Fn>
Fn Bind(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

struct DllEntries {
    explicit DllEntries(HMODULE module) : module(module) {}
    HMODULE module;
#define ORV_DLL_ENTRY(name) orv::ip::name##Fn name = Bind<orv::ip::name##Fn>(module, #name);
    ORV_IP_ENTRY_LIST(ORV_DLL_ENTRY)
#undef ORV_DLL_ENTRY
};

class OrvIpDll : public ::testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryA(kInstalledOrvIp);
        ASSERT_NE(nullptr, module) << "error " << GetLastError();
    }
    void TearDown() override {
        if (module) FreeLibrary(module);
    }
    HMODULE module = nullptr;
};

TEST_F(OrvIpDll, ExportsEveryEntryByItsPlainName) {
    for (const char* name : orv::ip::kEntryNames) EXPECT_NE(nullptr, GetProcAddress(module, name)) << name;
}

TEST_F(OrvIpDll, AnswersTheArgumentTable) {
    DllEntries entries(module);
    ExpectTable(entries);
}

}  // namespace
