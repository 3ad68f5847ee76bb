/*
 * Runs an application's life, as a program through AfxWinMain or as a DLL through AfxDllMain, and
 * offers its message loop, registry settings and help. The constructor registers the object in
 * g_app; without one AfxWinMain returns -1 and AfxDllMain only records the instance. A program
 * that starts well goes on to Run, which ends in ExitInstance, while a DLL calls ExitInstance at
 * process detach. AfxMainWindowGone ties the end of the main window to the end of the loop.
 */
#include "mfc/WinApp.h"

#include "AppWindows.h"
#include "mfc/Exceptions.h"
#include "mfc/ModuleState.h"
#include "mfc/Wnd.h"

namespace mfc {

namespace {

CWinApp* g_app = nullptr;
HINSTANCE g_instance = nullptr;
bool g_started = false;  // InitInstance ran and accepted, so ExitInstance is due

// The profile's key: "Software\<key>\<application name>"; a key that begins
// with "Software\" is taken whole.
tstring ProfileKey(const tstring& registryKey) {
    // The test compares the first nine characters without regard to case: "Tools" becomes
    // "Software\Tools", while "software\Tools" stays as it is.
    const tstring software = _T("Software\\");
    tstring path = registryKey;
    if (path.size() < software.size() ||
        CompareString(LOCALE_INVARIANT, NORM_IGNORECASE, path.c_str(), int(software.size()), software.c_str(),
                      int(software.size())) != CSTR_EQUAL) {
        path = software + path;
    }
    return path + _T("\\") + AfxGetAppName();
}

// The application's start and end, with no exception left to the caller: an
// exception fails the start; the end's code is then -1.
BOOL GuardedInit(CWinApp& app) {
    try {
        return app.InitInstance();
    } catch (CException* e) {
        // The exception is caught by pointer, so the catcher has to release it.
        e->Delete();
    } catch (...) {
    }
    return FALSE;
}

int GuardedExit(CWinApp& app) {
    try {
        return app.ExitInstance();
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    return -1;
}

}  // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR appName) : m_pszAppName(appName) { g_app = this; }

CWinApp::~CWinApp() {
    // An application object made later may have taken the place, and then it stays registered.
    if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return m_exitCode; }

int CWinApp::Run() {
    m_bRunning = true;
    MSG msg{};
    for (;;) {
        // GetMessage answers 0 for WM_QUIT, whose wParam is the exit code, and -1 for an error;
        // both end the loop.
        const BOOL got = GetMessage(&msg, nullptr, 0, 0);
        if (got == 0) {
            m_exitCode = int(msg.wParam);
            break;
        }
        if (got < 0) {
            m_exitCode = -1;
            break;
        }
        // A dialog's keyboard navigation for the main window.
        CWnd* main = m_pMainWnd;
        // The main window is read afresh for each message, because a handler may have destroyed it
        // and AfxMainWindowGone then clears the member.
        if (main && main->m_hWnd && (msg.hwnd == main->m_hWnd || ::IsChild(main->m_hWnd, msg.hwnd)) &&
            main->PreTranslateMessage(&msg)) {
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    m_bRunning = false;
    return ExitInstance();
}

void CWinApp::SetRegistryKey(LPCTSTR registryKey) { m_strRegistryKey = registryKey ? registryKey : _T(""); }

UINT CWinApp::GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue) {
    // The default goes through the unsigned return type too: -1 comes back as 4294967295, and a
    // caller gets -1 again by converting to int.
    if (m_strRegistryKey.empty() || !section || !entry) return UINT(defaultValue);
    const tstring path = ProfileKey(m_strRegistryKey) + _T("\\") + section;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return UINT(defaultValue);
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    const LONG read = RegQueryValueEx(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    // A value of another type or size counts as missing, so a string stored under the same name
    // yields the default.
    if (read != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value) return UINT(defaultValue);
    return UINT(value);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value) {
    if (m_strRegistryKey.empty() || !section || !entry) return FALSE;
    const tstring path = ProfileKey(m_strRegistryKey) + _T("\\") + section;
    HKEY key = nullptr;
    // Opens the key or creates it with its missing parents, so the first write to a section needs
    // no preparation.
    if (RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        return FALSE;
    }
    const DWORD data = DWORD(value);
    const LONG written = RegSetValueEx(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
    RegCloseKey(key);
    return written == ERROR_SUCCESS;
}

void CWinApp::BeginWaitCursor() { DoWaitCursor(1); }
void CWinApp::EndWaitCursor() { DoWaitCursor(-1); }
void CWinApp::RestoreWaitCursor() { DoWaitCursor(0); }
void CWinApp::DoWaitCursor(int code) { AfxDoWaitCursor(code); }

void CWinApp::OnHelp() {
    // Help is offered to the focused window first and then up its chain of parents; the first
    // window that answers nonzero ends the search. The main window is asked next, and the help
    // finder opens only if it declines as well.
    for (HWND window = ::GetFocus(); window != nullptr; window = ::GetParent(window)) {
        if (::SendMessage(window, WM_COMMANDHELP, 0, 0)) return;
    }
    if (m_pMainWnd && m_pMainWnd->m_hWnd && ::SendMessage(m_pMainWnd->m_hWnd, WM_COMMANDHELP, 0, 0)) return;
    WinHelp(0, HELP_FINDER);
}

void CWinApp::WinHelp(DWORD_PTR data, UINT command) {
    const tstring file = GetHelpFilePath();
    HWND owner = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    ::WinHelp(owner, file.c_str(), command, data);
}

tstring CWinApp::GetHelpFilePath() const {
    if (m_pszHelpFilePath) return m_pszHelpFilePath;
    TCHAR path[MAX_PATH] = {};
    const DWORD length = GetModuleFileName(AfxGetModuleState()->m_hCurrentInstanceHandle, path, MAX_PATH);
    tstring file(path, length < MAX_PATH ? length : 0);
    const size_t dot = file.find_last_of(_T('.'));
    const size_t slash = file.find_last_of(_T("\\/"));
    // Only a dot after the last slash starts an extension. "C:\app\tool.dll" becomes
    // "C:\app\tool.HLP", while in "C:\my.app\tool" the dot at 5 lies before the slash at 9, so the
    // name is kept and gives "C:\my.app\tool.HLP".
    if (dot != tstring::npos && (slash == tstring::npos || dot > slash)) file.erase(dot);
    return file + _T(".HLP");
}

CWinApp* AfxGetApp() { return g_app; }

HINSTANCE AfxGetInstanceHandle() { return g_instance; }

BOOL AfxDllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        g_instance = instance;
        if (g_app == nullptr) return TRUE;
        g_app->m_hInstance = instance;
        // The loader's call: an exception of the start-up refuses the attach.
        if (!GuardedInit(*g_app)) {
            // A refused start still ends what the start-up began.
            GuardedExit(*g_app);
            return FALSE;
        }
        g_started = true;
        return TRUE;
    case DLL_PROCESS_DETACH:
        // A refused start has already run ExitInstance and left g_started false, so the detach
        // that may follow it does not run it a second time.
        if (g_app != nullptr && g_started) GuardedExit(*g_app);
        g_started = false;
        return TRUE;
    default:
        return TRUE;
    }
}

int AfxWinMain(HINSTANCE instance, HINSTANCE, LPTSTR commandLine, int show) {
    g_instance = instance;
    CWinApp* app = g_app;
    if (!app) return -1;
    app->m_hInstance = instance;
    app->m_lpCmdLine = commandLine;
    app->m_nCmdShow = show;
    try {
        // Run calls ExitInstance itself, so this path must not call it again; the refused start
        // below has to.
        if (app->InitInstance()) return app->Run();
        // A main window left behind by a refused start goes first.
        if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) app->m_pMainWnd->DestroyWindow();
        return app->ExitInstance();
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    // The program ends on its failure, after its own shut-down.
    GuardedExit(*app);
    return -1;
}

void AfxEnableControlContainer() {}

void AfxMainWindowGone(const CWnd* window) {
    CWinApp* app = g_app;
    // The pointer is only compared, so a window may call this from its destructor. A window
    // reported at WM_NCDESTROY and again at its destruction is ignored the second time, since the
    // member is null by then.
    if (!app || !window || app->m_pMainWnd != window) return;
    app->m_pMainWnd = nullptr;
    // The program's loop ends with its main window; a start-up that runs its
    // main window modally (and then answers FALSE) gets no stray WM_QUIT.
    if (app->IsRunning()) PostQuitMessage(0);
}

}  // namespace mfc
