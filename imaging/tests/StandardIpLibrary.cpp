// The pipelines' steps load orvip.dll and Tessit.dll from the test
// program's folder (the library's own here): the real ones lie there for
// every test but the holder tests, which take them away, put their own
// copies in their place and bring them back.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "ModuleFolder.h"

namespace {

constexpr const char* kLibraries[][2] = {{"orvip_standard.dll", "orvip.dll"}, {"tessit_standard.dll", "Tessit.dll"}};

std::string Beside(const char* name) { return orv::FileBesideModule(orv::ThisModule(), name); }

}  // namespace

void PutStandardLibrariesBeside() {
    for (const auto& library : kLibraries) CopyFileA(Beside(library[0]).c_str(), Beside(library[1]).c_str(), FALSE);
}

void TakeStandardLibrariesAway() {
    for (const auto& library : kLibraries) DeleteFileA(Beside(library[1]).c_str());
}

namespace {

class StandardLibraries final : public ::testing::Environment {
public:
    void SetUp() override { PutStandardLibrariesBeside(); }
    void TearDown() override { TakeStandardLibrariesAway(); }
};

::testing::Environment* const g_standardLibraries = ::testing::AddGlobalTestEnvironment(new StandardLibraries);

}  // namespace
