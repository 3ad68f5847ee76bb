// CHeronDlg in this process over a robin.dll double: the texts of the status
// bytes, the revision cut to 7 characters, a missing name, and where robin
// is loaded from. The cases change the maker's install folder value and
// "ProgramFilesDir", which every process of the prefix reads: this process
// sees HKEY_LOCAL_MACHINE as a private key of its own (RegistryRootOfItsOwn),
// so the values change for heron's code here and nowhere else.
#include <gtest/gtest.h>

#include <string>

#include "HeronHarness.h"
#include "RegistryGuard.h"
#include "resource.h"

namespace {

using herontest::RunHeronDialog;

std::string Env(const char* name) {
    char value[1024] = {};
    DWORD n = GetEnvironmentVariableA(name, value, sizeof(value));
    return n < sizeof(value) ? std::string(value, n) : std::string();
}

std::string SystemText(HRESULT hr) {
    char* text = nullptr;
    DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string result = n ? std::string(text, n) : std::string();
    if (text) LocalFree(text);
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r')) result.pop_back();
    return result;
}

constexpr const char* kWindowsVersionKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

class RobinDoubleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_machine.active());
        for (const char* name : {"ROBIN_DOUBLE_FAIL", "ROBIN_DOUBLE_STATUS", "ROBIN_DOUBLE_REVISION",
                                 "ROBIN_DOUBLE_EDGES", "ROBIN_DOUBLE_USED", "ROBIN_DOUBLE_CALLS"})
            SetEnvironmentVariableA(name, nullptr);
        SetEnvironmentVariableA("ROBIN_DOUBLE_EDGES", "12,34");
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        m_root = std::string(temp) + "heron_robin_double\\";
        // The install folder points at a folder of this test's own.
        orvtest::SetHklmString(herontest::kMakerKey, nullptr, m_root + "install");
        Place("robindouble.dll", m_root + "install\\PLT470\\robin.dll");
    }
    void TearDown() override {
        DeleteFileA((m_root + "install\\PLT470\\robin.dll").c_str());
        DeleteFileA((m_root + "planted\\PLT470\\robin.dll").c_str());
        DeleteFileA((orvtest::ProgramFolder() + "PLT470\\robin.dll").c_str());
    }
    void Place(const std::string& fixture, const std::string& target) {
        DeleteFileA(target.c_str());
        orvtest::CopyFixture(fixture, target);
    }

    orvtest::RegistryRootOfItsOwn m_machine{HKEY_LOCAL_MACHINE, {herontest::kMakerKey, kWindowsVersionKey}};
    std::string m_root;
};

// A failing start shows the status byte's text and closes the dialog; the
// driver is terminated only when it was initialised.
TEST_F(RobinDoubleTest, StatusBytesOfAFailedStart) {
    const struct {
        const char* failing;
        const char* status;
        const char* text;
        bool terminated;
    } cases[] = {
        {"InitializeScanner", "1", "No Devices Found", true},
        {"InitializeScanner", "155", "No Devices Found", true},
        {"InitializeDriver", "7", "calibration error", false},
        {"FindScannerEx", "0", "unknown error", false},
        {"InitializeScanner", "179", "Scanner is locked. Turn off the lock switch.", true},
        {"GetServiceParameter", "2", "unknown error", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing + std::string(" ") + c.status);
        SetEnvironmentVariableA("ROBIN_DOUBLE_CALLS", nullptr);
        SetEnvironmentVariableA("ROBIN_DOUBLE_FAIL", c.failing);
        SetEnvironmentVariableA("ROBIN_DOUBLE_STATUS", c.status);
        orvtest::BoxAnswerer box(herontest::kAppName);
        EXPECT_EQ(IDCANCEL, RunHeronDialog(nullptr));
        EXPECT_EQ(1, box.answered());
        EXPECT_EQ(c.text, box.text());
        const std::string calls = Env("ROBIN_DOUBLE_CALLS");
        EXPECT_EQ(c.terminated, calls.find("TerminateDriver;") != std::string::npos) << calls;
    }
}

TEST_F(RobinDoubleTest, ShowsEdgesAndRevisionCutToSevenCharacters) {
    SetEnvironmentVariableA("ROBIN_DOUBLE_REVISION", "ABCDEFGH");
    const herontest::Shown shown = herontest::ShowAndCancel("heron_service_dialog_double");
    EXPECT_EQ("12", shown.leading);
    EXPECT_EQ("34", shown.side);
    EXPECT_EQ("ABCDEFG", shown.revision);
    EXPECT_FALSE(shown.applyEnabled);
    // Cancel writes nothing.
    EXPECT_EQ(std::string::npos, Env("ROBIN_DOUBLE_CALLS").find("SetServiceParameter"));
}

// A robin without one of the 21 names: the system's text for the missing
// entry point, and no call into the library.
TEST_F(RobinDoubleTest, MissingNameGivesTheSystemsMessage) {
    Place("robinpartial.dll", m_root + "install\\PLT470\\robin.dll");
    orvtest::BoxAnswerer box(herontest::kAppName);
    EXPECT_EQ(IDCANCEL, RunHeronDialog(nullptr));
    std::string expected = SystemText(HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND));
    if (expected.empty()) expected = "Unknown error 0x8007007F";
    EXPECT_EQ(expected, box.text());
    EXPECT_EQ("", Env("ROBIN_DOUBLE_CALLS"));
}

TEST_F(RobinDoubleTest, RobinComesFromTheInstallFolder) {
    RunHeronDialog([](orvtest::DialogDriver& d, HWND dialog) {
        d.Click(dialog, IDCANCEL);
        d.WaitGone(dialog);
    });
    EXPECT_EQ(m_root + "install\\PLT470\\robin.dll", Env("ROBIN_DOUBLE_USED"));
}

// With neither registry value robin is the one below the program's own
// folder; a copy in the current folder (where a search would find one) is
// never loaded, not even when the program's folder has none.
TEST_F(RobinDoubleTest, WithoutFolderValuesRobinComesFromTheProgramFolderOnly) {
    orvtest::DeleteHklmValue(herontest::kMakerKey, nullptr);
    orvtest::DeleteHklmValue(kWindowsVersionKey, "ProgramFilesDir");
    Place("robindouble.dll", m_root + "planted\\PLT470\\robin.dll");
    char previous[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, previous);
    SetCurrentDirectoryA((m_root + "planted").c_str());

    Place("robindouble.dll", orvtest::ProgramFolder() + "PLT470\\robin.dll");
    RunHeronDialog([](orvtest::DialogDriver& d, HWND dialog) {
        d.Click(dialog, IDCANCEL);
        d.WaitGone(dialog);
    });
    EXPECT_EQ(orvtest::ProgramFolder() + "PLT470\\robin.dll", Env("ROBIN_DOUBLE_USED"));

    DeleteFileA((orvtest::ProgramFolder() + "PLT470\\robin.dll").c_str());
    SetEnvironmentVariableA("ROBIN_DOUBLE_USED", nullptr);
    {
        orvtest::BoxAnswerer box(herontest::kAppName);
        EXPECT_EQ(IDCANCEL, RunHeronDialog(nullptr));
        EXPECT_EQ(1, box.answered());
    }
    EXPECT_EQ("", Env("ROBIN_DOUBLE_USED"));
    SetCurrentDirectoryA(previous);
}

// Facility 91: another program holds the unit.
TEST_F(RobinDoubleTest, HeldMutexMeansDriverInUse) {
    HANDLE held = CreateMutexA(nullptr, FALSE, "Global\\ORV_SVC_MUTEX_PLT470");
    ASSERT_NE(nullptr, held);
    orvtest::BoxAnswerer box(herontest::kAppName);
    EXPECT_EQ(IDCANCEL, RunHeronDialog(nullptr));
    CloseHandle(held);
    EXPECT_EQ("Driver in use by another program.", box.text());
    EXPECT_EQ("", Env("ROBIN_DOUBLE_CALLS"));
}

// An object of another kind under the mutex's name: the creation fails with
// ERROR_INVALID_HANDLE, shown as that error's text, not as "out of memory".
TEST_F(RobinDoubleTest, MutexFailureShowsItsOwnError) {
    HANDLE squatter = CreateEventA(nullptr, FALSE, FALSE, "Global\\ORV_SVC_MUTEX_PLT470");
    ASSERT_NE(nullptr, squatter);
    orvtest::BoxAnswerer box(herontest::kAppName);
    EXPECT_EQ(IDCANCEL, RunHeronDialog(nullptr));
    CloseHandle(squatter);
    std::string expected = SystemText(HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE));
    if (expected.empty()) expected = "Unknown error 0x80070006";
    EXPECT_EQ(expected, box.text());
    EXPECT_NE(SystemText(E_OUTOFMEMORY), box.text());
}

}  // namespace
