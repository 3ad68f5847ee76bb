// The product name of DG_CONTROL/DAT_IDENTITY/MSG_GET: the simulation name
// from setscan.ini [<base>], else the core's twain_name_with_flatbed from
// "<install><base>\magpie.dll" (a double here, the installed core at the end).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "MagpieDouble.h"
#include "OpenPresets.h"
#include "ProcessLog.h"
#include "TestPlaces.h"

using namespace orv::twain;

namespace {

// Zeroing the structure and copying at most sizeof - 1 bytes keeps the last byte zero, so a
// product name too long for the field is cut but still terminated.
TW_IDENTITY Identity(const char* productName) {
    TW_IDENTITY id{};
    strncpy(id.ProductName, productName, sizeof id.ProductName - 1);
    return id;
}

// Members are destroyed in reverse order, so the setscan.ini section goes first and the folder
// with its magpie.dll after it. Each test therefore starts without the keys and files of the one
// before.
class IdentityName : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to
        // dereference a missing record.
        ASSERT_NE(m_core.get(), nullptr);
        m_core.Reset();
    }
    // Scripts the double the code under test loads as magpie.dll.
    void Script(HRESULT hr, const char* name) {
        m_core->hr = hr;
        snprintf(m_core->twainName, sizeof m_core->twainName, "%s", name);
    }
    // The tests write the answer they want through this record and read back what the call left in
    // it, such as infoCalls and infoSize.
    twaintest::MagpieRecord m_core;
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
        // A null value deletes the key, so the second row really runs without it although the
        // first row has just written one.
        m_setscan.Set("FeederDriverName", c.driver);
        TW_IDENTITY id = Identity("PLT470");
        EXPECT_EQ(TWRC_SUCCESS, SetIdentityProductName(&id, m_folder.places()));
        // The substr applies the field's limit to the expected text as well. The LONGNAME row is
        // written with 34 characters (6 for "Norvi ", 17 for the driver name, 11 for " w/flatbed
        // "), so its trailing blank is dropped before the comparison.
        EXPECT_EQ(std::string(c.name).substr(0, 33), id.ProductName) << (c.driver ? c.driver : "(missing)");
        EXPECT_EQ('\0', id.ProductName[33]);
    }
    EXPECT_EQ(0, m_core->infoCalls) << "the core is not asked in simulation";
}

// Simulation is not set in this test, so the name has to travel from the scripted record through
// the loaded library into the identity.
TEST_F(IdentityName, OutsideSimulationTheCoresNameIsTaken) {
    ASSERT_TRUE(m_folder.CopyBesideProgram("magpiedouble.dll", "magpie.dll"));
    Script(S_OK, "Norvi KS-3482V w/flatbed TWAIN");
    // The nonzero seed makes the later check for 0 meaningful: the value must have been
    // overwritten during the call and cannot be left over from Reset.
    m_core->simulationFlag = 0xCC;
    TW_IDENTITY id = Identity("Wrapped Name");
    EXPECT_EQ(TWRC_SUCCESS, SetIdentityProductName(&id, m_folder.places()));
    EXPECT_STREQ("Norvi KS-3482V w/flatbed TWAIN", id.ProductName);
    EXPECT_EQ(1, m_core->infoCalls);
    // The size is a literal and not a sizeof, so a changed structure size fails here instead of
    // moving along unnoticed.
    EXPECT_EQ(1288u, m_core->infoSize);
    EXPECT_EQ(0, m_core->simulationFlag);
    // The handle is looked up by full path, so another module called magpie.dll would not count. A
    // copy that stayed loaded could not be deleted by the folder's destructor either.
    EXPECT_EQ(nullptr, GetModuleHandleA(m_folder.places().MagpiePath().c_str())) << "freed again";

    // A name longer than the field is cut with its zero.
    Script(S_OK, "Norvi ABCDEFGHIJKLMNOPQRSTUVWXYZ w/flatbed TWAIN");
    // The scripted name has 48 characters; the 33 that fit are "Norvi ", the 26 letters and one
    // blank. The same identity is used again, so this also shows that an earlier name is replaced.
    EXPECT_EQ(TWRC_SUCCESS, SetIdentityProductName(&id, m_folder.places()));
    EXPECT_STREQ("Norvi ABCDEFGHIJKLMNOPQRSTUVWXYZ ", id.ProductName);
}

// Each row gets one step further than the one before: no file, no export, a failing call, then a
// successful call with an empty name. The first three rows script a usable name, which must not
// reach the identity.
TEST_F(IdentityName, FailsWhenTheCoreCannotAnswer) {
    const struct {
        const char* what;
        const char* dll;  // copied in as magpie.dll; null: none
        HRESULT hr;
        const char* name;
    } cases[] = {
        {"no magpie.dll", nullptr, S_OK, "Norvi X"},
        {"no export", "magpiedouble_noinfo.dll", S_OK, "Norvi X"},
        {"failing core", "magpiedouble.dll", E_FAIL, "Norvi X"},
        {"empty name", "magpiedouble.dll", S_OK, ""},
    };
    for (const auto& c : cases) {
        // The copy from the previous row has to go first, otherwise a row with a null dll would
        // still find a library.
        DeleteFileA(m_folder.places().MagpiePath().c_str());
        if (c.dll) {
            ASSERT_TRUE(m_folder.CopyBesideProgram(c.dll, "magpie.dll")) << c.what;
        }
        Script(c.hr, c.name);
        TW_IDENTITY id = Identity("Wrapped Name");
        EXPECT_EQ(TWRC_FAILURE, SetIdentityProductName(&id, m_folder.places())) << c.what;
        // On failure the caller's own product name has to survive unchanged, not come back empty
        // or half written.
        EXPECT_STREQ("Wrapped Name", id.ProductName) << c.what;
    }
}

TEST_F(IdentityName, LogsEachStepWithItsText) {
    orvtest::ProcessLog log;
    const struct {
        const char* dll;  // copied in as magpie.dll; null: none
        HRESULT hr;
        const char* name;
        // The expected messages in the order they must appear. The first holds the folder's path
        // and is therefore built at run time; 8007007E and 8007007F are the Win32 errors 126
        // (module not found) and 127 (procedure not found) as HRESULTs.
        std::vector<std::string> lines;
    } cases[] = {
        {nullptr, S_OK, "", {"GetScannerInfo start", "LoadLibrary(" + m_folder.places().MagpiePath() + ") Error",
                             "GetScannerInfo hr = 8007007E"}},
        {"magpiedouble_noinfo.dll", S_OK, "", {"GetScannerInfo start", "GetProcAddress Error", "GetScannerInfo hr = 8007007F"}},
        {"magpiedouble.dll", E_FAIL, "", {"GetScannerInfo start", "GetScannerInfo end hr = 80004005",
                                          "GetScannerInfo hr = 80004005"}},
        {"magpiedouble.dll", S_OK, "", {"GetScannerInfo start", "GetScannerInfo end hr = 00000000",
                                        "twain_name_with_flatbed = NULL"}},
        {"magpiedouble.dll", S_OK, "Norvi KS-3482V w/flatbed TWAIN",
         {"GetScannerInfo start", "GetScannerInfo end hr = 00000000",
          "Set Name [before = Wrapped Name], [after = Norvi KS-3482V w/flatbed TWAIN]"}},
    };
    for (const auto& c : cases) {
        DeleteFileA(m_folder.places().MagpiePath().c_str());
        if (c.dll) {
            ASSERT_TRUE(m_folder.CopyBesideProgram(c.dll, "magpie.dll"));
        }
        Script(c.hr, c.name);
        // The log grows over all rows, so only the text after this mark belongs to the current
        // one.
        const size_t mark = log.Size();
        TW_IDENTITY id = Identity("Wrapped Name");
        SetIdentityProductName(&id, m_folder.places());
        const std::string text = log.TextSince(mark);
        size_t at = 0;
        for (const std::string& line : c.lines) {
            // Each search starts at the previous hit, which enforces the order but allows other
            // lines in between. After a miss the position is npos, so the remaining lines of the
            // row are reported as missing too.
            at = text.find(": " + line + "\r\n", at);
            EXPECT_NE(std::string::npos, at) << line << " in\n" << text;
        }
    }
}

// The folder starts without a library, which gives the first error; the copy without the export
// then gives the second. Both reach the caller as HRESULTs instead of a plain failure code.
TEST_F(IdentityName, GetScannerInformationReportsLoadFailuresAsHresults) {
    orv::ORVSCANNERINFO info{};
    info.size = sizeof info;
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), CallGetScannerInformation(m_folder.places(), &info));
    ASSERT_TRUE(m_folder.CopyBesideProgram("magpiedouble_noinfo.dll", "magpie.dll"));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND), CallGetScannerInformation(m_folder.places(), &info));
}

TEST_F(IdentityName, ANullIdentityIsLeftAlone) {
    // Simulation keeps the core out of this test, so the result depends only on how the null
    // pointer is handled.
    m_setscan.Set("Simulation", "1");
    EXPECT_EQ(TWRC_SUCCESS, SetIdentityProductName(nullptr, m_folder.places()));
}

// The installed core's live name: its scanner detection over the staged
// imaging devices (the host scanner with the flatbed).
TEST(InstalledCoreName, IsTheCombinedDevicesTwainName) {
    // The fixture is not used here: neither the scripted record nor a temporary folder takes part.
    // A machine without the installed core fails at the file check below; the test is not skipped.
    char programFiles[MAX_PATH] = {};
    ASSERT_TRUE(ExpandEnvironmentStringsA("%ProgramFiles%\\Norvi Electronics\\", programFiles, MAX_PATH));
    SourcePlaces installed{programFiles, "PLT470"};
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(installed.MagpiePath().c_str())) << installed.MagpiePath();
    TW_IDENTITY id = Identity("PLT470");
    ASSERT_EQ(TWRC_SUCCESS, SetIdentityProductName(&id, installed));
    EXPECT_STREQ("Norvi KS-3482V w/flatbed TWAIN", id.ProductName);
}

}  // namespace
