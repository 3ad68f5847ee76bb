// The access layer's tag calls over the scripted driver, in this process,
// and UI.dll's own settings and user preference folder.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "Functions.h"
#include "InfoLog.h"
#include "SettingTransaction.h"
#include "UISettings.h"
#include "UiTestSupport.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"

namespace {

using namespace orv::ui;
using namespace orv::isis;
using orvtest::ScriptedDriver;
using Lines = std::vector<std::string>;

// Runs the access layer against a scripted driver that supplies values or chosen failures and
// records the calls it gets. Tests compare both what a function returns and what reached the
// driver, since a refused call and a failed one can return the same thing. Errors that callers see
// only as 0 or empty text are looked for in the recorded log, which is acquired before each test
// and released after it. The settings and folder tests work on the real PFS.ini path, environment
// and file system instead.
class AccessLayer : public ::testing::Test {
protected:
    void SetUp() override {
        // This program's own log goes to the recording library too.
        orv::AcquireInfoLog(GetModuleHandleA(nullptr), "MAIN", orv::InfoLogPath::BareName);
        // Cleared after the log is acquired, so that lines from an earlier test or from the
        // acquiring cannot satisfy a search in this one.
        uitest::ClearLog();
    }
    void TearDown() override { orv::ReleaseInfoLog(); }
    // GoogleTest builds a new fixture for each test, so scripted values, failures and records do
    // not carry over.
    ScriptedDriver driver;
};

TEST_F(AccessLayer, ReadsAndTheirFailures) {
    driver.SetLong(2177, 2);
    driver.SetAscii(1294, std::string(600, 'x'));
    driver.SetChoices(2177, {0, 1, 2});
    driver.SetRange(1282, 1, 255);
    EXPECT_EQ(2, GetTagLong(&driver, 2177));
    EXPECT_EQ(std::string(513, 'x'), GetTagAscii(&driver, 1294)) << "a terminated text of at most 513 bytes";
    EXPECT_EQ(3, GetChoiceCount(&driver, 2177));
    // For a tag with a range, index -1 asks for the lower end and -2 for the upper.
    EXPECT_EQ(1, GetChoiceLong(&driver, 1282, -1));
    EXPECT_EQ(255, GetChoiceLong(&driver, 1282, -2));
    EXPECT_EQ((Lines{"GET_LONG 2177", "GET_ASCII 1294 0x202", "CHOICE_COUNT 2177", "CHOICE_LONG 1282[-1]",
                     "CHOICE_LONG 1282[-2]"}),
              driver.Record());

    // The values set above are still there; the scripted failures must win over them, and the
    // reads must then give 0 or empty text.
    driver.Fail(PIX_TAG_GET_LONG, 2177, kNoSuchTag);
    driver.Fail(PIX_TAG_GET_ASCII, 1294, kNoSuchTag);
    driver.Fail(PIX_CHOICE_GET_COUNT, 2177, kNotSupported);
    EXPECT_EQ(0, GetTagLong(&driver, 2177));
    EXPECT_EQ("", GetTagAscii(&driver, 1294));
    EXPECT_EQ(0, GetChoiceCount(&driver, 2177));
    // A failed read looks to the caller like a stored 0, so the log is where the difference shows.
    const std::string log = uitest::LogLines();
    EXPECT_NE(std::string::npos, log.find("error -4502 functions "));
    EXPECT_NE(std::string::npos, log.find("error -4400 functions "));

    // Without a driver: -4433 everywhere, reads 0.
    EXPECT_EQ(kBadArgument, SetTagLong(static_cast<orv::IOrvSDKDriverC2*>(nullptr), 282, 1));
    EXPECT_EQ(kBadArgument, SetTagAscii(static_cast<orv::IOrvSDKDriverC2*>(nullptr), 1294, "A4"));
    EXPECT_EQ(0, GetTagLong(static_cast<orv::IOrvSDKDriverC2*>(nullptr), 2177));
    EXPECT_NE(std::string::npos, uitest::LogLines().find("error -4433 functions "));
}

// One routine for every page size name: a failed, negative or over-long
// length gives the empty name without a fetch; so does a failed fetch.
TEST_F(AccessLayer, PageSizeNames) {
    driver.SetAsciiChoices(1294, {"A4", "Letter", "B5", "A5", "A3"});
    driver.SetAsciiLength(1294, 1, 0, kNotSupported);  // the length cannot be read
    driver.SetAsciiLength(1294, 2, 100000);
    driver.SetAsciiLength(1294, 3, -1);
    // Only the reported length is changed, the name is still "A3"; the result must end where the
    // text does and not run to 1023 characters.
    driver.SetAsciiLength(1294, 4, 1023);  // the longest taken: "A3" is fetched
    struct Case {
        int index;
        const char* name;
        bool fetched;
    } cases[] = {{0, "A4", true}, {1, "", false}, {2, "", false}, {3, "", false}, {4, "A3", true}};
    for (const Case& c : cases) {
        driver.ClearRecord();
        EXPECT_EQ(c.name, GetPageSizeChoiceName(&driver, c.index)) << c.index;
        const Lines record = driver.Record();
        const std::string fetch = "CHOICE_ASCII 1294[" + std::to_string(c.index) + "]";
        // An empty name does not tell whether the driver was asked for it, the record does: for
        // index 2 the length of 100000 must stop the call before "CHOICE_ASCII 1294[2]".
        EXPECT_EQ(c.fetched, std::find(record.begin(), record.end(), fetch) != record.end()) << c.index;
    }
    // Index 0 was read correctly in the loop, so the empty name now comes from the failed fetch
    // alone.
    driver.Fail(PIX_CHOICE_GET_ASCII, 1294, kNotSupported);
    EXPECT_EQ("", GetPageSizeChoiceName(&driver, 0));
}

TEST_F(AccessLayer, Translation) {
    driver.SetTranslation("Sa&ve...~PLTCOMMON", "Speichern");
    EXPECT_EQ("Speichern", TranslateUIText(static_cast<orv::IOrvCommonInformation*>(&driver), "Sa&ve...~PLTCOMMON"));
    // This text has no translation scripted, so it falls back to itself less the section after the
    // tilde. The driver is still asked with the section included, as the record shows.
    EXPECT_EQ("&Mode :", TranslateUIText(static_cast<orv::IOrvCommonInformation*>(&driver), "&Mode :~XB360"));
    EXPECT_EQ((Lines{"Sa&ve...~PLTCOMMON", "&Mode :~XB360"}), driver.Translated());
    // With no interface the text comes back unchanged, its section still attached, unlike the
    // fallback above.
    EXPECT_EQ("&Mode :~XB360", TranslateUIText(static_cast<orv::IOrvCommonInformation*>(nullptr), "&Mode :~XB360"))
        << "no translation without the interface";
}

// The transaction's count never goes below 0, and a failed start opens nothing.
TEST_F(AccessLayer, SettingTransaction) {
    CSettingTransaction transaction(&driver);
    EXPECT_EQ(0, transaction.Commit()) << "nothing open: nothing sent";
    EXPECT_EQ(0, transaction.Begin());
    EXPECT_EQ(0, transaction.Commit());
    EXPECT_EQ(0, transaction.Rollback());
    driver.Fail(PIX_TAG_SAVE_VALUE, 0, kOutOfMemory);
    EXPECT_EQ(kOutOfMemory, transaction.Begin());
    EXPECT_EQ(0, transaction.openCount());
    EXPECT_EQ(0, transaction.Rollback());
    // The second SAVE_VALUE is the failed Begin: it reached the driver but left the count at 0, so
    // the Rollback after it sent nothing. The first Commit and the first Rollback also found the
    // count at 0.
    EXPECT_EQ((Lines{"SAVE_VALUE", "FLUSH_VALUE", "SAVE_VALUE"}), driver.Writes());
}

// The [PFS] keys of the PFS.ini beside the module (here the test program):
// the defaults without the file, the values with it.
TEST_F(AccessLayer, IniSettings) {
    // A PFS.ini left beside the program would hide the defaults.
    DeleteFileA(uitest::UiIni::Path().c_str());
    EXPECT_EQ("TarnUI.dll", GetUIModuleName());
    EXPECT_EQ(32, GetMaxUserPreferenceStrings());
    EXPECT_EQ(100, GetMaxUserPreferences());
    EXPECT_TRUE(IsSeparationSavingEnabled());
    {
        // Each value differs from its default, so a key that is not read shows up as a failure.
        uitest::UiIni ini(uitest::IniKeys{{"UIModuleName", std::string(80, 'n')},
                           {"MaxUserPreferenceStrings", "16"},
                           {"MaxUserPreferences", "3"},
                           {"EnableSeparationSaving", "0"}});
        // Of the 80 characters 63 are kept, as the last of the 64 bytes holds the terminator.
        EXPECT_EQ(std::string(63, 'n'), GetUIModuleName()) << "read into 64 bytes";
        EXPECT_EQ(16, GetMaxUserPreferenceStrings());
        EXPECT_EQ(3, GetMaxUserPreferences());
        EXPECT_FALSE(IsSeparationSavingEnabled());
    }
    EXPECT_NE(std::string::npos, uitest::LogLines().find("ini file path is " + uitest::UiIni::Path()))
        << uitest::LogLines();
}

// The user preference folder below "AppData", each level made; without a
// usable "AppData" no folder (and an error line), never the drive's root.
TEST_F(AccessLayer, UserPreferenceFolder) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string appData = std::string(temp) + "ui_tests_appdata";
    char saved[400] = {};
    // The environment belongs to the whole process, so the old value is kept for the end of the
    // test. The call returns 0 if the variable is not set.
    const DWORD had = GetEnvironmentVariableA("AppData", saved, sizeof saved);

    // Makes only the top folder; the levels below it are left to GetUserPreferenceFolder. If the
    // folder is already there the call fails harmlessly, so its result is not checked.
    CreateDirectoryA(appData.c_str(), nullptr);
    SetEnvironmentVariableA("AppData", appData.c_str());
    driver.SetInformationString(orv::ORV_INFO_NAME_WITH_FLATBED, "PLT470 w/flatbed");
    // The slash in "w/flatbed" has to go, since Windows takes it as a path separator and would see
    // two folders.
    const std::string expected = appData + "\\Norvi Electronics\\Scanner drivers\\PLT470 WithFlatbed";
    const std::string folder = GetUserPreferenceFolder(static_cast<orv::IOrvCommonInformation*>(&driver));
    EXPECT_EQ(expected, folder);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(expected.c_str()));

    // A null value removes the variable, which is a different case from the overlong one below.
    SetEnvironmentVariableA("AppData", nullptr);
    EXPECT_EQ("", GetUserPreferenceFolder(static_cast<orv::IOrvCommonInformation*>(&driver)));
    // 303 characters, past the 260 of MAX_PATH.
    SetEnvironmentVariableA("AppData", (std::string("C:\\") + std::string(300, 'a')).c_str());
    EXPECT_EQ("", GetUserPreferenceFolder(static_cast<orv::IOrvCommonInformation*>(&driver)));
    EXPECT_NE(std::string::npos, uitest::LogLines().find("AppData unusable"));
    // EXPECT checks carry on after a failure, so this line is still reached then. With no earlier
    // value, the null removes the variable again.
    SetEnvironmentVariableA("AppData", had ? saved : nullptr);
}

}  // namespace
