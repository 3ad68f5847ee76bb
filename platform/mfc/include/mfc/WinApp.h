// The module's application object: one per module. In a DLL it is started
// when the module is attached to a process and ended when it is detached
// (AfxDllMain); in a program, AfxWinMain drives it from the program's WinMain.
// It is a command target: what a dialog's map leaves goes to its map, where a
// program routes the standard Help command to the help handler:
//
//   BEGIN_MESSAGE_MAP(CMyApp, mfc::CWinApp)
//       ON_COMMAND(mfc::ID_HELP, OnHelp)
//   END_MESSAGE_MAP()
#pragma once

#include <windows.h>

#include "mfc/MessageMap.h"
#include "mfc/Text.h"

namespace mfc {

class CWnd;

// The restart-manager flags: kept, never acted on.
constexpr DWORD AFX_RESTART_MANAGER_SUPPORT_RESTART = 0x02;
constexpr DWORD AFX_RESTART_MANAGER_SUPPORT_ALL_ASPECTS = 0x2E;

// The standard Help command: a menu's or an accelerator's, and the F1 key's
// in a top-level window (WM_HELP, sent on to the main window).
constexpr UINT ID_HELP = 0xE146;
// Asks a window for the help of its context (lParam: a context, 0 for the
// window's own); TRUE when it showed it. A dialog's context is
// HID_BASE_RESOURCE plus its template id.
constexpr UINT WM_COMMANDHELP = 0x0365;
constexpr DWORD HID_BASE_RESOURCE = 0x00020000;

class CWinApp : public CCmdTarget {
public:
    // The object registers itself as the module's one application object.
    explicit CWinApp(LPCTSTR appName = nullptr);
    virtual ~CWinApp();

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

    // The help handler: the help of the window with the focus, or of the
    // first of its parents and owners that knows its context (WM_COMMANDHELP),
    // else of the main window; without any, the help file's contents.
    void OnHelp();
    // Shows the help file's topic `data` (WinHelp over the main window).
    virtual void WinHelp(DWORD_PTR data, UINT command = HELP_CONTEXT);
    // The help file WinHelp shows: m_pszHelpFilePath, else the module's file
    // with ".HLP" in place of its extension.
    tstring GetHelpFilePath() const;

    HINSTANCE m_hInstance = nullptr;
    LPCTSTR m_pszAppName = nullptr;
    LPTSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    // The program's main window (its own dialog, say); not owned. Cleared when
    // the window or its object goes; while Run's loop runs, that ends it.
    CWnd* m_pMainWnd = nullptr;
    // The key given to SetRegistryKey ("" without one).
    tstring m_strRegistryKey;
    DWORD m_dwRestartManagerSupportFlags = 0;
    // A help file of the program's choice (null: see GetHelpFilePath).
    LPCTSTR m_pszHelpFilePath = nullptr;

    // TRUE while Run's message loop runs.
    bool IsRunning() const { return m_bRunning; }

private:
    int m_exitCode = 0;
    bool m_bRunning = false;

    DECLARE_MESSAGE_MAP()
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
