// The module's application object: one per module, started when the module is
// attached to a process and ended when it is detached.
#pragma once

#include <windows.h>

namespace mfc {

class CWinApp {
public:
    // The object registers itself as the module's one application object.
    explicit CWinApp(const char* appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Start-up; FALSE refuses the attach, so the module does not load.
    virtual BOOL InitInstance();
    // Shut-down; the class library's own shut-down is this base version.
    virtual int ExitInstance();

    HINSTANCE m_hInstance = nullptr;
    const char* m_pszAppName = nullptr;
};

// The module's application object (null when it has none).
CWinApp* AfxGetApp();
// The module's instance handle, known from the attach on.
HINSTANCE AfxGetInstanceHandle();

// What a module's DllMain calls: process attach starts the application object
// (its InitInstance decides the result), process detach ends it. Thread attach
// and detach do nothing.
BOOL AfxDllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

}  // namespace mfc
