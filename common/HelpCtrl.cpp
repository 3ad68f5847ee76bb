/*
 * Passes help requests to an optional library and falls back to WinHelpA when the library or its
 * display entry point is missing. The constructor loads the library once, and the destructor frees
 * it.
 */
#include "HelpCtrl.h"

#include "InfoLog.h"
#include "SharedLibrary.h"
#include "orv/OrvHelpApi.h"

namespace orv {

CHelpCtrl::CHelpCtrl() : m_library(LoadSharedLibrary(help::kLibrary)) {
    if (m_library == nullptr) LogTrace("%s not found: WinHelp is used", help::kLibrary);
}

CHelpCtrl::~CHelpCtrl() {
    if (m_library) FreeLibrary(m_library);
}

FARPROC CHelpCtrl::Entry(const char* name) const {
    return m_library ? GetProcAddress(m_library, name) : nullptr;
}

BOOL CHelpCtrl::ShowHelp(HWND window, HMODULE helpModule, WORD language, const char* helpFile, UINT command,
                         ULONG_PTR data) {
    // Each entry point is optional by itself: a library without the module or language setter
    // still shows the topic.
    if (auto setModule = Bind<help::OrvSetModuleHandleFn>("OrvSetModuleHandle")) {
        setModule(helpModule);
    }
    if (auto setLanguage = Bind<help::OrvSetLanguageIDFn>("OrvSetLanguageID")) {
        setLanguage(language);
    }
    if (auto showHelp = Bind<help::OrvHelpAFn>("OrvHelpA")) {
        return showHelp(window, helpFile, command, data);
    }
    return WinHelpA(window, helpFile, command, data);
}

}  // namespace orv
