#include "mfc/WinApp.h"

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

CWinApp::CWinApp(LPCTSTR appName) : m_pszAppName(appName) { g_app = this; }

CWinApp::~CWinApp() {
    if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return m_exitCode; }

int CWinApp::Run() {
    MSG msg{};
    for (;;) {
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
        if (main && main->m_hWnd && (msg.hwnd == main->m_hWnd || ::IsChild(main->m_hWnd, msg.hwnd)) &&
            main->PreTranslateMessage(&msg)) {
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return ExitInstance();
}

void CWinApp::SetRegistryKey(LPCTSTR registryKey) { m_strRegistryKey = registryKey ? registryKey : _T(""); }

UINT CWinApp::GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue) {
    if (m_strRegistryKey.empty() || !section || !entry) return UINT(defaultValue);
    const tstring path = ProfileKey(m_strRegistryKey) + _T("\\") + section;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return UINT(defaultValue);
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    const LONG read = RegQueryValueEx(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value) return UINT(defaultValue);
    return UINT(value);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value) {
    if (m_strRegistryKey.empty() || !section || !entry) return FALSE;
    const tstring path = ProfileKey(m_strRegistryKey) + _T("\\") + section;
    HKEY key = nullptr;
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

}  // namespace mfc
