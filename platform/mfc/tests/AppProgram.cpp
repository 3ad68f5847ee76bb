// A program on the class library's application object, for the tests:
// "mfcapp.exe <mode>" (single-byte build) or "mfcappw.exe <mode>" (wide). It
// appends what happens to the file named by MFCAPP_RESULT, one line each.
// Modes: refuse (InitInstance answers FALSE), exit7 (and ExitInstance 7),
// throw (InitInstance throws), run (a main window, then WM_QUIT 5), profile
// (the registry profile under "Software\OrvMfcTest"), profile-short (the same
// key given without "Software\"), profile-none (no registry key).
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
        if (m_mode == "run") {
            static mfc::CWnd main;
            main.CreateEx(0, _T("STATIC"), _T("mfcapp main"), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
            m_pMainWnd = &main;
            PostQuitMessage(5);
            return TRUE;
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
        Record("exit");
        const int code = CWinApp::ExitInstance();
        return m_mode == "exit7" ? 7 : code;
    }

private:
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
