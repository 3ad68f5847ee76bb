// The product name of DG_CONTROL/DAT_IDENTITY/MSG_GET: the simulation name
// from setscan.ini [<base>], else the core's twain_name_with_flatbed from
// "<install><base>\magpie.dll" (a double here, the installed core at the end).
#include <gtest/gtest.h>

#include <cstring>

#include "OpenPresets.h"
#include "TestPlaces.h"

using namespace orv::twain;

namespace {

std::string Env(const char* name) {
    char text[256] = {};
    return GetEnvironmentVariableA(name, text, sizeof text) ? text : "";
}

TW_IDENTITY Identity(const char* productName) {
    TW_IDENTITY id{};
    strncpy(id.ProductName, productName, sizeof id.ProductName - 1);
    return id;
}

class IdentityName : public ::testing::Test {
protected:
    void SetUp() override {
        SetEnvironmentVariableA("ORVTEST_MAGPIE_HR", nullptr);
        SetEnvironmentVariableA("ORVTEST_MAGPIE_NAME", nullptr);
        SetEnvironmentVariableA("ORVTEST_MAGPIE_SEEN", nullptr);
    }
    twaintest::SourceFolder m_folder{"T38I"};
    twaintest::SetscanSection m_setscan{"T38I"};
};

TEST_F(IdentityName, SimulationBuildsTheNameFromTheFeederDriverName) {
    m_setscan.Set("Simulation", "1");
    const struct {
        const char* driver;  // null: the key is missing
        const char* name;
    } cases[] = {
        {"KS3482V", "Norvi KS-3482V w/flatbed TWAIN"},
        {nullptr, "Norvi KS--Scanner w/flatbed TWAIN"},        // the default, 33 characters: it just fits
        {"P8100", "Norvi P-8100 w/flatbed TWAIN"},
        {"KS3482V-LONGNAME", "Norvi KS-3482V-LONGNAME w/flatbed "},  // cut at the field's 33 characters
        {"", "Norvi  w/flatbed TWAIN"},
    };
    for (const auto& c : cases) {
        m_setscan.Set("FeederDriverName", c.driver);
        TW_IDENTITY id = Identity("PLT470");
        EXPECT_EQ(TWRC_SUCCESS, SetIdentityProductName(&id, m_folder.places()));
        EXPECT_EQ(std::string(c.name).substr(0, 33), id.ProductName) << (c.driver ? c.driver : "(missing)");
        EXPECT_EQ('\0', id.ProductName[33]);
    }
    EXPECT_EQ("", Env("ORVTEST_MAGPIE_SEEN")) << "the core is not asked in simulation";
}

TEST_F(IdentityName, OutsideSimulationTheCoresNameIsTaken) {
    ASSERT_TRUE(m_folder.CopyBesideProgram("twain_trace_magpie.dll", "magpie.dll"));
    SetEnvironmentVariableA("ORVTEST_MAGPIE_NAME", "Norvi KS-3482V w/flatbed TWAIN");
    TW_IDENTITY id = Identity("Wrapped Name");
    EXPECT_EQ(TWRC_SUCCESS, SetIdentityProductName(&id, m_folder.places()));
    EXPECT_STREQ("Norvi KS-3482V w/flatbed TWAIN", id.ProductName);
    EXPECT_EQ("size=1288 simulation=0", Env("ORVTEST_MAGPIE_SEEN"));
    EXPECT_EQ(nullptr, GetModuleHandleA(m_folder.places().MagpiePath().c_str())) << "freed again";

    // A name longer than the field is cut with its zero.
    SetEnvironmentVariableA("ORVTEST_MAGPIE_NAME", "Norvi ABCDEFGHIJKLMNOPQRSTUVWXYZ w/flatbed TWAIN");
    EXPECT_EQ(TWRC_SUCCESS, SetIdentityProductName(&id, m_folder.places()));
    EXPECT_STREQ("Norvi ABCDEFGHIJKLMNOPQRSTUVWXYZ ", id.ProductName);
}

TEST_F(IdentityName, FailsWhenTheCoreCannotAnswer) {
    const struct {
        const char* what;
        const char* dll;  // copied in as magpie.dll; null: none
        const char* hr;
        const char* name;
    } cases[] = {
        {"no magpie.dll", nullptr, nullptr, "Norvi X"},
        {"no export", "twain_trace_noexport.dll", nullptr, "Norvi X"},
        {"failing core", "twain_trace_magpie.dll", "80004005", "Norvi X"},
        {"empty name", "twain_trace_magpie.dll", nullptr, ""},
    };
    for (const auto& c : cases) {
        DeleteFileA(m_folder.places().MagpiePath().c_str());
        if (c.dll) {
            ASSERT_TRUE(m_folder.CopyBesideProgram(c.dll, "magpie.dll")) << c.what;
        }
        SetEnvironmentVariableA("ORVTEST_MAGPIE_HR", c.hr);
        SetEnvironmentVariableA("ORVTEST_MAGPIE_NAME", c.name);
        TW_IDENTITY id = Identity("Wrapped Name");
        EXPECT_EQ(TWRC_FAILURE, SetIdentityProductName(&id, m_folder.places())) << c.what;
        EXPECT_STREQ("Wrapped Name", id.ProductName) << c.what;
    }
}

TEST_F(IdentityName, GetScannerInformationReportsLoadFailuresAsHresults) {
    orv::ORVSCANNERINFO info{};
    info.size = sizeof info;
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), CallGetScannerInformation(m_folder.places(), &info));
    ASSERT_TRUE(m_folder.CopyBesideProgram("twain_trace_noexport.dll", "magpie.dll"));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND), CallGetScannerInformation(m_folder.places(), &info));
}

TEST_F(IdentityName, ANullIdentityIsLeftAlone) {
    m_setscan.Set("Simulation", "1");
    EXPECT_EQ(TWRC_SUCCESS, SetIdentityProductName(nullptr, m_folder.places()));
}

// The installed core's live name: its scanner detection over the staged
// imaging devices (the host scanner with the flatbed).
TEST(InstalledCoreName, IsTheCombinedDevicesTwainName) {
    char programFiles[MAX_PATH] = {};
    ASSERT_TRUE(ExpandEnvironmentStringsA("%ProgramFiles%\\Norvi Electronics\\", programFiles, MAX_PATH));
    SourcePlaces installed{programFiles, "PLT470"};
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(installed.MagpiePath().c_str())) << installed.MagpiePath();
    TW_IDENTITY id = Identity("PLT470");
    ASSERT_EQ(TWRC_SUCCESS, SetIdentityProductName(&id, installed));
    EXPECT_STREQ("Norvi KS-3482V w/flatbed TWAIN", id.ProductName);
}

}  // namespace
