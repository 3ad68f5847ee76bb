// Module start and end: the log, then the device driver beside this module.
#include <windows.h>

#include "InfoLog.h"
#include "LLDDll.h"
#include "NvmCopy.h"
#include "orv/EntryGuard.h"

namespace robin {

NvmCopy& ModuleNvm() {
    static NvmCopy copy;
    return copy;
}

namespace {

bool g_attached = false;

BOOL Attach(HINSTANCE instance) {
    orv::OpenInfoLog(instance);
    Lld().set_owner(instance);
    const int32_t result = Lld().load();
    if (result != 0) {
        orv::LogError("lld loading failed 0x%x", static_cast<unsigned>(result));
        Lld().unload();
        orv::CloseInfoLog();
        return FALSE;
    }
    g_attached = true;
    return TRUE;
}

void Detach() {
    if (!g_attached) return;
    g_attached = false;
    const int32_t result = Lld().unload();
    if (result != 0) orv::LogError("lld unloading failed 0x%x", static_cast<unsigned>(result));
    orv::CloseInfoLog();
}

}  // namespace

}  // namespace robin

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        // Without memory for the driver's path the library does not load.
        return orv::Guarded(FALSE, FALSE, [&] { return robin::Attach(instance); });
    case DLL_PROCESS_DETACH:
        orv::Guarded([] { robin::Detach(); });
        break;
    default:
        break;
    }
    return TRUE;
}
