// A program on the class library's application object, for the tests:
// "mfcapp.exe <mode>" (single-byte build) or "mfcappw.exe <mode>" (wide). It
// appends what happens to the file named by MFCAPP_RESULT, one line each.
// Modes: refuse (InitInstance answers FALSE), exit7 (and ExitInstance 7),
// throw (InitInstance throws), run (a main window, then WM_QUIT 5),
// close-main (a main window closed while the loop runs), local-main (a main
// window that ends with the start-up, which answers FALSE), profile
// (the registry profile under "Software\OrvMfcTest"), profile-short (the same
// key given without "Software\"), profile-none (no registry key), help (the
// Help command and F1 in a dialog that is the main window, with and without
// a help context, and in a dialog the program does not know as its main one;
// WinHelp records its file and topic instead of starting the viewer).
#include <windows.h>

#include <cstdio>
#include <string>

#include "mfc/afxwin.h"

namespace {

void Record(const std::string& line) {
    char path[MAX_PATH] = {};
    if (!GetEnvironmentVariableA("MFCAPP_RESULT", path, MAX_PATH)) return;
    FILE* file = std::fopen(path, "a");
    if (!file) return;
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
}

std::string Narrow(const mfc::tstring& text) {
    const std::wstring wide = mfc::AfxToWide(text);
    return std::string(wide.begin(), wide.end());  // the modes and names are ASCII
}

// A dialog template in memory: a popup with no items.
struct EmptyTemplate {
    DLGTEMPLATE dialog;
    WORD menu, windowClass, title;
};
const EmptyTemplate kEmptyTemplate = {{WS_POPUP, 0, 0, 0, 0, 80, 40}, 0, 0, 0};

class CTestApp : public mfc::CWinApp {
public:
    BOOL InitInstance() override {
        m_mode = Narrow(m_lpCmdLine ? m_lpCmdLine : _T(""));
        Record("init " + m_mode + " as " + Narrow(mfc::AfxGetAppName()) +
               (m_hInstance == GetModuleHandle(nullptr) ? " with its instance" : " without its instance"));
        // What a program's start-up does first: all of it runs and does nothing here.
        CWinApp::InitInstance();
        mfc::AfxEnableControlContainer();
        auto* shell = new mfc::CShellManager;
        m_dwRestartManagerSupportFlags = mfc::AFX_RESTART_MANAGER_SUPPORT_RESTART;
        delete shell;

        if (m_mode == "throw") mfc::AfxThrowResourceException();
        if (m_mode == "local-main") {
            // A main window that lives in the start-up only, as a dialog run modally there.
            mfc::CWnd local;
            local.CreateEx(0, _T("STATIC"), _T("mfcapp local"), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
            m_pMainWnd = &local;
            return FALSE;
        }
        if (m_mode == "close-main") {
            // Destroying the main window ends the loop with 0.
            static mfc::CWnd main;
            main.CreateEx(0, _T("STATIC"), _T("mfcapp main"), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
            m_pMainWnd = &main;
            ::PostMessage(main.m_hWnd, WM_CLOSE, 0, 0);
            return TRUE;
        }
        if (m_mode == "run") {
            static mfc::CWnd main;
            main.CreateEx(0, _T("STATIC"), _T("mfcapp main"), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
            m_pMainWnd = &main;
            PostQuitMessage(5);
            return TRUE;
        }
        if (m_mode == "help") {
            RunHelp();
            return FALSE;
        }
        if (m_mode.rfind("profile", 0) == 0) {
            RecordProfile("before the key");
            if (m_mode == "profile") SetRegistryKey(_T("Software\\OrvMfcTest"));
            if (m_mode == "profile-short") SetRegistryKey(_T("OrvMfcTest"));
            RecordProfile("after the key");
        }
        return FALSE;
    }

    int ExitInstance() override {
        Record(m_pMainWnd ? "exit" : "exit without a main window");
        const int code = CWinApp::ExitInstance();
        return m_mode == "exit7" ? 7 : code;
    }

    void WinHelp(DWORD_PTR data, UINT command) override {
        const std::string file = Narrow(GetHelpFilePath());
        char line[64];
        std::snprintf(line, sizeof line, " 0x%lx %u", static_cast<unsigned long>(data), command);
        Record("help " + file.substr(file.find_last_of('\\') + 1) + line);
    }

    DECLARE_MESSAGE_MAP()

private:
    // The Help command (by WM_COMMAND and by WM_HELP) to a dialog as the main
    // window: without a context (the help file's contents), then with its
    // context 42; WM_HELP to a dialog while there is no main window.
    void RunHelp() {
        mfc::CDialog dialog;
        dialog.CreateIndirect(&kEmptyTemplate.dialog);
        m_pMainWnd = &dialog;
        Record("command without a context");
        ::SendMessage(dialog.m_hWnd, WM_COMMAND, mfc::ID_HELP, 0);
        dialog.m_nIDHelp = 42;
        Record("command");
        ::SendMessage(dialog.m_hWnd, WM_COMMAND, mfc::ID_HELP, 0);
        Record("F1");
        ::SendMessage(dialog.m_hWnd, WM_HELP, 0, 0);
        m_pMainWnd = nullptr;
        Record("F1 without a main window");
        ::SendMessage(dialog.m_hWnd, WM_HELP, 0, 0);
        dialog.DestroyWindow();
    }

    void RecordProfile(const char* when) {
        std::string line = when;
        for (const TCHAR* entry : {_T("dword"), _T("text"), _T("big"), _T("missing")}) {
            line += " " + Narrow(entry) + "=" + std::to_string(GetProfileInt(_T("General"), entry, 77));
        }
        line += " other=" + std::to_string(GetProfileInt(_T("Other"), _T("dword"), 78));
        Record(line);
    }

    std::string m_mode;
};

BEGIN_MESSAGE_MAP(CTestApp, mfc::CWinApp)
    ON_COMMAND(mfc::ID_HELP, OnHelp)
END_MESSAGE_MAP()

CTestApp theApp;

}  // namespace

#ifdef UNICODE
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show) {
    return mfc::AfxWinMain(instance, previous, commandLine, show);
}
#else
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    return mfc::AfxWinMain(instance, previous, commandLine, show);
}
#endif
