// A module whose application object reports its start-up and shut-down in the
// process environment ("MFCPROBE_EVENTS"); "MFCPROBE_REFUSE" = 1 makes its
// start-up refuse, "t" makes it throw.
#include <windows.h>

#include <string>

#include "mfc/Exceptions.h"
#include "mfc/WinApp.h"

namespace {

constexpr const char* kEvents = "MFCPROBE_EVENTS";

// Appends with a comma, so "init" followed by "exit" reads "init,exit". The process environment
// outlives the module, which lets the events be read after it is unloaded.
void Record(const char* event) {
    char before[256] = {};
    GetEnvironmentVariableA(kEvents, before, sizeof(before));
    std::string text = before;
    if (!text.empty()) text += ",";
    text += event;
    SetEnvironmentVariableA(kEvents, text.c_str());
}

class CProbeApp : public mfc::CWinApp {
public:
    BOOL InitInstance() override {
        // Recorded before the refusal is looked at, so a start-up that refuses or throws still
        // leaves its "init".
        Record("init");
        char refuse[8] = {};
        GetEnvironmentVariableA("MFCPROBE_REFUSE", refuse, sizeof(refuse));
        if (refuse[0] == 't') mfc::AfxThrowResourceException();
        return refuse[0] == '1' ? FALSE : TRUE;
    }
    int ExitInstance() override {
        Record("exit");
        return CWinApp::ExitInstance();
    }
};

// A global object, constructed by the C runtime before DllMain's own code runs, so the application
// exists when AfxDllMain is called.
CProbeApp theApp;

}  // namespace

extern "C" HINSTANCE WINAPI ProbeInstanceHandle() { return mfc::AfxGetInstanceHandle(); }
extern "C" HINSTANCE WINAPI ProbeAppInstance() {
    return mfc::AfxGetApp() ? mfc::AfxGetApp()->m_hInstance : nullptr;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    return mfc::AfxDllMain(instance, reason, reserved);
}
