// The module's application object: one per module. In a DLL it is started
// when the module is attached to a process and ended when it is detached
// (AfxDllMain); in a program, AfxWinMain drives it from the program's WinMain.
#pragma once

#include <windows.h>

#include "mfc/Text.h"

namespace mfc {

class CWnd;

// The restart-manager flags: kept, never acted on.
constexpr DWORD AFX_RESTART_MANAGER_SUPPORT_RESTART = 0x02;
constexpr DWORD AFX_RESTART_MANAGER_SUPPORT_ALL_ASPECTS = 0x2E;

class CWinApp {
public:
    // The object registers itself as the module's one application object.
    explicit CWinApp(LPCTSTR appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Start-up. In a DLL, FALSE refuses the attach, so the module does not
    // load. In a program, FALSE ends it (ExitInstance gives the exit code);
    // TRUE runs the message loop (Run).
    virtual BOOL InitInstance();
    // Shut-down; answers the exit code (the base: WM_QUIT's code, else 0).
    virtual int ExitInstance();
    // The message loop of a program until WM_QUIT; then ExitInstance.
    virtual int Run();

    // The profile: with a registry key, HKCU "Software\<key>\<application
    // name>\<section>" (SetRegistryKey takes "Software\..." whole as well).
    void SetRegistryKey(LPCTSTR registryKey);
    // A REG_DWORD value of the profile; the default when the profile has no
    // registry key, or the value is missing or of another type.
    UINT GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue);
    // FALSE without a registry key or when the value cannot be written.
    BOOL WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value);

    // The wait cursor over the module's windows while the count is above 0.
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();
    // 1 begins, -1 ends, 0 shows it again (after a message box took it away).
    virtual void DoWaitCursor(int code);

    HINSTANCE m_hInstance = nullptr;
    LPCTSTR m_pszAppName = nullptr;
    LPTSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    // The program's main window (its own dialog, say); not owned.
    CWnd* m_pMainWnd = nullptr;
    // The key given to SetRegistryKey ("" without one).
    tstring m_strRegistryKey;
    DWORD m_dwRestartManagerSupportFlags = 0;

private:
    int m_exitCode = 0;
};

// The module's application object (null when it has none).
CWinApp* AfxGetApp();
// The module's instance handle, known from the attach (or AfxWinMain) on.
HINSTANCE AfxGetInstanceHandle();

// What a module's DllMain calls: process attach starts the application object
// (its InitInstance decides the result), process detach ends it. Thread attach
// and detach do nothing.
BOOL AfxDllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

// What a program's WinMain (wWinMain in the wide build) calls:
//     int WINAPI wWinMain(HINSTANCE i, HINSTANCE p, LPWSTR c, int s) { return mfc::AfxWinMain(i, p, c, s); }
// InitInstance; FALSE: ExitInstance's code; TRUE: Run's. An exception that
// reaches it ends the program with -1 after ExitInstance. Without an
// application object the answer is -1.
int AfxWinMain(HINSTANCE instance, HINSTANCE previous, LPTSTR commandLine, int show);

// Control containment: nothing to start here (no control is hosted).
void AfxEnableControlContainer();

// The shell manager of the original: made and deleted by programs, does nothing.
class CShellManager {
public:
    CShellManager() = default;
    virtual ~CShellManager() = default;
};

// Shows the wait cursor for the object's life (the application object's
// BeginWaitCursor, then EndWaitCursor).
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore();
};

// The wait cursor's count for this module (works without an application object).
void AfxDoWaitCursor(int code);
int AfxGetWaitCursorCount();

}  // namespace mfc
