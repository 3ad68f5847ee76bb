// PLT470.pxn's module entry: the instance handle for the log, the module file
// name and the window classes; the help library stays loaded while the module is.
#include <windows.h>

#include "ModuleInstance.h"
#include "SharedLibrary.h"
#include "orv/OrvHelpApi.h"

namespace {
// Kept loaded for the maker's help support in this process; the module makes no call into it.
class HelpLibrary {
public:
    HelpLibrary() : m_module(orv::LoadSharedLibrary(orv::help::kLibrary)) {}
    ~HelpLibrary() {
        if (m_module) FreeLibrary(m_module);
    }
    HelpLibrary(const HelpLibrary&) = delete;
    HelpLibrary& operator=(const HelpLibrary&) = delete;

private:
    HMODULE m_module;
};
HelpLibrary g_help;
}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) orv::pxn::SetModuleInstance(instance);
    return TRUE;
}
