// PLT470.pxn's module entry: the instance handle for the log, the module file
// name and the window classes. Nothing is loaded here: the log and the help
// library come with the first driver object (DriverModuleUse.h).
#include <windows.h>

#include "ModuleInstance.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) orv::pxn::SetModuleInstance(instance);
    return TRUE;
}
