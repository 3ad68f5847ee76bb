// The login of heron.exe as installed, driven in its real windows: which
// words get in, what a refused word shows, the length limit, Cancel, and that
// the typed word is never written to a log. The unit runs, so a login that
// gets in reaches the service dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BoxAnswer.h"
#include "DialogDriver.h"
#include "HeronHarness.h"
#include "ProgramRun.h"
#include "RegistryGuard.h"
#include "SimulatedUnitFixture.h"

namespace {

using herontest::AnswerBox;

constexpr const char* kHeronPath = "C:\\Program Files\\Norvi Electronics\\heron.exe";
constexpr const char* kLogFolder = "C:\\NorviLogs\\";
constexpr const char* kLoginKey = "SOFTWARE\\Norvi Electronics Inc.\\heron";
constexpr int kPasswordEdit = 1000;

// heron.exe started, its windows watched; ended (and waited for) at the end.
class HeronProcess {
public:
    HeronProcess() {
        STARTUPINFOA startup{sizeof(startup)};
        std::string command = std::string("\"") + kHeronPath + "\"";
        m_started = CreateProcessA(kHeronPath, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                   &m_info) != FALSE;
    }
    ~HeronProcess() {
        if (!m_started) return;
        if (WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT) {
            orvtest::DialogDriver(2000, m_info.dwProcessId).CloseAll();
            if (WaitForSingleObject(m_info.hProcess, orvtest::kDialogWaitMs) == WAIT_TIMEOUT)
                TerminateProcess(m_info.hProcess, 99);
        }
        CloseHandle(m_info.hThread);
        CloseHandle(m_info.hProcess);
    }
    bool started() const { return m_started; }
    orvtest::DialogDriver driver() const { return orvtest::DialogDriver(orvtest::kDialogWaitMs, m_info.dwProcessId); }
    // The exit code once it ended within the bound, else 0xFFFFFFFF.
    DWORD Exit() const {
        if (WaitForSingleObject(m_info.hProcess, 3 * orvtest::kDialogWaitMs) != WAIT_OBJECT_0) return 0xFFFFFFFF;
        DWORD code = 0xFFFFFFFF;
        GetExitCodeProcess(m_info.hProcess, &code);
        return code;
    }

private:
    PROCESS_INFORMATION m_info{};
    bool m_started = false;
};

// The characters in the login edit. A password edit gives its text to no
// other process, but its length it does.
int TypedLength(HWND login) {
    return static_cast<int>(SendMessageA(GetDlgItem(login, kPasswordEdit), EM_LINELENGTH, 0, 0));
}

HWND Login(orvtest::DialogDriver& d, const std::string& word) {
    HWND login = d.WaitWindow("Password");
    if (!login) return nullptr;
    SendMessageA(GetDlgItem(login, kPasswordEdit), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(word.c_str()));
    d.Click(login, IDOK);
    return login;
}

std::vector<std::string> NewLogTexts(const FILETIME& since) {
    std::vector<std::string> texts;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((std::string(kLogFolder) + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return texts;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (CompareFileTime(&found.ftLastWriteTime, &since) < 0) continue;
        texts.push_back(orvtest::ReadWholeFile(std::string(kLogFolder) + found.cFileName));
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return texts;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(tolower(c)); });
    return text;
}

class HeronLoginTest : public plt470sim::SimulatedUnitTest {
protected:
    void SetUp() override {
        plt470sim::SimulatedUnitTest::SetUp();
        GetSystemTimeAsFileTime(&m_started);
    }
    orvtest::HkcuDwordSwitch m_wait{herontest::kProfileGeneral, "waittime", 0};
    FILETIME m_started{};
};

// Each accepted spelling opens the service dialog after the refused words,
// each of which brings "access denied." and the empty login dialog again.
TEST_F(HeronLoginTest, WordsAsATable) {
    const char* accepted[] = {"brisk", "BRISK", "Gravel"};
    const char* refused[] = {" brisk", "brisk ", ""};
    bool first = true;
    for (const char* word : accepted) {
        SCOPED_TRACE(word);
        HeronProcess heron;
        ASSERT_TRUE(heron.started());
        orvtest::DialogDriver d = heron.driver();
        if (first) {
            for (const char* wrong : refused) {
                SCOPED_TRACE(std::string("refused '") + wrong + "'");
                HWND login = Login(d, wrong);
                ASSERT_NE(nullptr, login);
                EXPECT_EQ("access denied.",
                          AnswerBox(d, herontest::kAppName, 0, wrong[0] == ' ' ? "heron_access_denied" : nullptr));
                d.WaitGone(login);
                HWND again = d.WaitWindow("Password");
                ASSERT_NE(nullptr, again);
                EXPECT_EQ(0, TypedLength(again));
            }
            first = false;
        }
        ASSERT_NE(nullptr, Login(d, word));
        HWND service = d.WaitWindow(herontest::kDialogTitle);
        ASSERT_NE(nullptr, service);
        d.Click(service, IDCANCEL);
        EXPECT_EQ(0u, heron.Exit());
    }
    // The typed words are in no log; the log did take heron's lines.
    bool sawLogin = false;
    for (const std::string& text : NewLogTexts(m_started)) {
        const std::string lower = Lower(text);
        EXPECT_EQ(std::string::npos, lower.find("brisk"));
        EXPECT_EQ(std::string::npos, lower.find("gravel"));
        sawLogin = sawLogin || text.find("login succeeded.") != std::string::npos;
    }
    EXPECT_TRUE(sawLogin);
}

TEST_F(HeronLoginTest, SixteenCharactersAtMost) {
    HeronProcess heron;
    ASSERT_TRUE(heron.started());
    orvtest::DialogDriver d = heron.driver();
    HWND login = d.WaitWindow("Password");
    ASSERT_NE(nullptr, login);
    HWND edit = GetDlgItem(login, kPasswordEdit);
    for (int i = 0; i < 17; ++i) SendMessageA(edit, WM_CHAR, 'a' + i, 0);
    EXPECT_EQ(16, TypedLength(login));
    d.Screenshot(login, "heron_password");
    // Set past the limit: the prompt for too long a text, and the dialog stays.
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("abcdefghijklmnopq"));
    d.Click(login, IDOK);
    EXPECT_EQ("Enter at most 16 characters.", AnswerBox(d, herontest::kAppName));
    EXPECT_TRUE(IsWindow(login));
    d.Click(login, IDCANCEL);
    EXPECT_EQ(0u, heron.Exit());
}

// Cancel ends the program: no mutex was taken and the unit saw no command.
TEST_F(HeronLoginTest, CancelExitsWithoutTouchingTheUnit) {
    unit().clearCommandLog();
    HeronProcess heron;
    ASSERT_TRUE(heron.started());
    orvtest::DialogDriver d = heron.driver();
    HWND login = d.WaitWindow("Password");
    ASSERT_NE(nullptr, login);
    HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, "Global\\ORV_SVC_MUTEX_PLT470");
    EXPECT_EQ(nullptr, mutex);
    if (mutex) CloseHandle(mutex);
    d.Click(login, IDCANCEL);
    EXPECT_EQ(0u, heron.Exit());
    EXPECT_TRUE(unit().commandLog().empty());
}

// Without a setting in HKLM (one under HKCU does not count) every word is refused.
TEST_F(HeronLoginTest, NoMachineSettingRefusesEveryWord) {
    orvtest::RegistryValueGuard keep(kLoginKey, "LoginWords");
    orvtest::DeleteHklmValue(kLoginKey, "LoginWords");
    HKEY user = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, kLoginKey, 0, nullptr, 0, KEY_WRITE, nullptr, &user, nullptr);
    // A record of "brisk" (salt 00..ff, 1000 rounds) where heron must not look.
    const char record[] =
        "pbkdf2-sha256$1000$00112233445566778899aabbccddeeff$"
        "c3885f1b817c1b911413429e9b642e3decfa86bcff6501c50aa44996e2932748\0";
    RegSetValueExA(user, "LoginWords", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(record), sizeof(record));

    HeronProcess heron;
    ASSERT_TRUE(heron.started());
    orvtest::DialogDriver d = heron.driver();
    for (const char* word : {"brisk", "gravel"}) {
        HWND login = Login(d, word);
        ASSERT_NE(nullptr, login);
        EXPECT_EQ("access denied.", AnswerBox(d, herontest::kAppName)) << word;
        d.WaitGone(login);
    }
    HWND login = d.WaitWindow("Password");
    ASSERT_NE(nullptr, login);
    d.Click(login, IDCANCEL);
    EXPECT_EQ(0u, heron.Exit());
    RegDeleteValueA(user, "LoginWords");
    RegCloseKey(user);
    RegDeleteKeyA(HKEY_CURRENT_USER, kLoginKey);

    bool named = false;
    for (const std::string& text : NewLogTexts(m_started))
        named = named || text.find("LoginWords") != std::string::npos;
    EXPECT_TRUE(named) << "the log names the setting";
}

}  // namespace
