#include "mfc/WinApp.h"

namespace mfc {

namespace {

CWinApp* g_app = nullptr;
HINSTANCE g_instance = nullptr;
bool g_started = false;  // InitInstance ran and accepted, so ExitInstance is due

}  // namespace

CWinApp::CWinApp(const char* appName) : m_pszAppName(appName) { g_app = this; }

CWinApp::~CWinApp() {
    if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

CWinApp* AfxGetApp() { return g_app; }

HINSTANCE AfxGetInstanceHandle() { return g_instance; }

BOOL AfxDllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        g_instance = instance;
        if (g_app == nullptr) return TRUE;
        g_app->m_hInstance = instance;
        if (!g_app->InitInstance()) {
            // A refused start still ends what the start-up began.
            g_app->ExitInstance();
            return FALSE;
        }
        g_started = true;
        return TRUE;
    case DLL_PROCESS_DETACH:
        if (g_app != nullptr && g_started) g_app->ExitInstance();
        g_started = false;
        return TRUE;
    default:
        return TRUE;
    }
}

}  // namespace mfc
