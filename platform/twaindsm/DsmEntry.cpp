// TWAINDSM.dll: the data source manager's one entry.
#include <windows.h>

#include "SourceManager.h"

namespace {
// The static is built on the first call and shared by each later DSM_Entry call, so the state, the
// open sources and the last condition code carry over between calls.
orv::twaindsm::SourceManager& Manager() {
    static orv::twaindsm::SourceManager manager;
    return manager;
}
}  // namespace

extern "C" TW_UINT16 WINAPI DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat,
                                      TW_UINT16 msg, void* data) {
    return Manager().Entry(origin, dest, group, dat, msg, data);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}
