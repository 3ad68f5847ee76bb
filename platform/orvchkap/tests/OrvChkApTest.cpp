// The application check stand-in as the core finds it: through the shared
// library search in the installed image.
#include <gtest/gtest.h>

#include <cstring>

#include "Registry.h"
#include "RegistryGuard.h"
#include "SharedLibrary.h"
#include "orv/OutsideLibraries.h"

namespace {

// The library looks under the file name of the running program, so the last part must match the
// name of this test executable; renaming the executable means changing it here.
const std::string kProgramKey = "SOFTWARE\\Norvi Electronics Inc.\\ORVCHKAP\\orvchkap_tests.exe";

class ApplicationCheck : public ::testing::Test {
protected:
    void SetUp() override {
        m_module = orv::LoadSharedLibrary("ORVCHKAP.dll");
        ASSERT_NE(nullptr, m_module);
        // The name is exported undecorated, so it can be looked up as written.
        m_get = reinterpret_cast<orv::GetApplicationInformationExAFn>(
            reinterpret_cast<void*>(GetProcAddress(m_module, "GetApplicationInformationExA")));
        ASSERT_NE(nullptr, m_get);
    }
    void TearDown() override {
        if (m_module) FreeLibrary(m_module);
    }

    // Fills the record with 0xCC first, so a field the library fails to clear shows up as nonzero.
    // The size is set after the fill, which would otherwise overwrite it.
    orv::ORVAPPINFO Ask() {
        orv::ORVAPPINFO info;
        memset(&info, 0xCC, sizeof(info));
        info.size = orv::kAppInfoSize;
        EXPECT_TRUE(m_get("KS-3482V", &info));
        return info;
    }

    orvtest::RegistryKeyGuard m_key{kProgramKey};
    HMODULE m_module = nullptr;
    orv::GetApplicationInformationExAFn m_get = nullptr;
};

// A size one byte short and a null record are both refused with FALSE.
TEST_F(ApplicationCheck, RefusesAWrongRecord) {
    orv::ORVAPPINFO info = {};
    info.size = orv::kAppInfoSize - 1;
    EXPECT_FALSE(m_get("KS-3482V", &info));
    EXPECT_FALSE(m_get("KS-3482V", nullptr));
}

TEST_F(ApplicationCheck, AnUnknownProgramIsNotFlagged) {
    // With the key gone the call still succeeds, which Ask checks; only the flags stay zero.
    orvtest::DeleteHklmKey(kProgramKey);
    orv::ORVAPPINFO info = Ask();
    EXPECT_EQ(0u, info.margin);
    EXPECT_EQ(0, info.batch_separation);
    EXPECT_EQ(0, info.reserved3[63]) << "the rest of the record is cleared";
}

TEST_F(ApplicationCheck, FlagsOfTheRunningProgram) {
    // Two different values, so flags stored in each other's field would be noticed.
    orvtest::SetHklmDword(kProgramKey, "Margin", 1);
    orvtest::SetHklmDword(kProgramKey, "BatchSeparation", 2);
    orv::ORVAPPINFO info = Ask();
    EXPECT_EQ(1u, info.margin);
    EXPECT_EQ(2, info.batch_separation);
}

}  // namespace
