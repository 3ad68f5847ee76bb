// The service tool's application object as its program's one command target
// beyond the dialogs: the Help command, sent to the tool's dialog or asked
// for with F1 (WM_HELP), reaches the class library's help handler, which
// shows the dialog's own help topic; no other command reaches it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "HeronApp.h"
#include "PasswordDlg.h"
#include "resource.h"

namespace {

struct HelpCall {
    DWORD_PTR data;
    UINT command;
    std::wstring file;
};

// The tool's own application object; only WinHelp is the test's, so the
// topics asked for are recorded instead of starting the help viewer.
class CHelpRecordingApp : public heron::CHeronApp {
public:
    void WinHelp(DWORD_PTR data, UINT command) override { calls.push_back({data, command, GetHelpFilePath()}); }
    std::vector<HelpCall> calls;
};

CHelpRecordingApp theApp;

// The login dialog (template 129), modeless on this thread, as the program's
// main window.
class HeronHelp : public ::testing::Test {
protected:
    void SetUp() override {
        theApp.calls.clear();
        ASSERT_TRUE(m_dialog.Create(IDD_PASSWORD));
        theApp.m_pMainWnd = &m_dialog;
    }
    void TearDown() override {
        theApp.m_pMainWnd = nullptr;
        m_dialog.DestroyWindow();
    }
    HWND Dialog() const { return m_dialog.m_hWnd; }

    heron::CPasswordDlg m_dialog;
};

// The login dialog's topic: the class library's base of resource topics
// (0x20000) plus the template's id.
constexpr DWORD_PTR kLoginTopic = 0x20000 + 129;

TEST_F(HeronHelp, TheHelpCommandShowsTheDialogsTopic) {
    SendMessageW(Dialog(), WM_COMMAND, MAKEWPARAM(0xE146, 0), 0);
    ASSERT_EQ(1u, theApp.calls.size()) << "ID_HELP reaches the help handler once";
    EXPECT_EQ(kLoginTopic, theApp.calls[0].data);
    EXPECT_EQ(UINT(HELP_CONTEXT), theApp.calls[0].command);
    // The program's help file: its own file with ".HLP" (heron.HLP beside heron.exe).
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring expected = self;
    expected = expected.substr(0, expected.rfind(L'.')) + L".HLP";
    EXPECT_EQ(expected, theApp.calls[0].file);
}

TEST_F(HeronHelp, F1InTheDialogAsksForTheHelpCommand) {
    HELPINFO info = {sizeof info, HELPINFO_WINDOW, IDC_EDIT_PASSWORD, GetDlgItem(Dialog(), IDC_EDIT_PASSWORD), 0, {}};
    SendMessageW(Dialog(), WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    ASSERT_EQ(1u, theApp.calls.size());
    EXPECT_EQ(kLoginTopic, theApp.calls[0].data);
}

// The map holds the Help command alone: the other standard help commands
// (index, finder, context help, using help) and the dialog's own Help button
// id reach no handler of the application.
TEST_F(HeronHelp, NoOtherCommandReachesTheHelpHandler) {
    for (WORD id : {WORD(0xE142), WORD(0xE143), WORD(0xE144), WORD(0xE145), WORD(IDHELP)}) {
        SendMessageW(Dialog(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
        EXPECT_TRUE(theApp.calls.empty()) << std::hex << id;
        theApp.calls.clear();
    }
}

}  // namespace
