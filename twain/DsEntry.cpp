// PLT470.ds: the TWAIN data source that wraps <base>.ds.org. Every call goes
// on to the wrapped data source; the handler table names the few the wrapper
// steps in for.
#include <windows.h>

#include "ApiHook.h"
#include "Capability.h"
#include "DsModule.h"
#include "HandlerTable.h"
#include "Scan.h"
#include "TwainTrace.h"

using namespace orv;
using namespace orv::ds;

namespace {

// The state follows the message alone, whatever the call's group, data type or result.
void FollowState(TW_UINT16 msg) {
    LONG state = -1;
    switch (msg) {
    case MSG_OPENDSM: state = 3; break;
    case MSG_CLOSEDSM: state = 2; break;
    case MSG_OPENDS: state = 4; break;
    case MSG_CLOSEDS: state = 3; break;
    case MSG_DISABLEDS: state = 4; break;
    case MSG_ENABLEDS:
    case MSG_ENABLEDSUIONLY: state = 5; break;
    default: return;
    }
    InterlockedExchange(&Module().state, state);
}

bool g_attached = false;

BOOL Attach(HINSTANCE instance) {
    Module().instance = instance;
    twain::OpenTwainLog(instance);
    PreloadRuntime();
    if (!LoadWrapped()) {
        UnloadRuntime();
        twain::CloseTwainLog();
        return FALSE;
    }
    BuildCapabilityMap();
    g_attached = true;
    return TRUE;
}

void Detach() {
    if (!g_attached) return;
    g_attached = false;
    FreeCapabilityMap();
    DestroyTransferObject();
    FreeWrapped();
    UnloadRuntime();
    twain::CloseTwainLog();
}

}  // namespace

extern "C" TW_UINT16 WINAPI DS_Entry(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                                     void* data) {
    twain::TraceDsEntry(origin, group, dat, msg, data);
    FollowState(msg);
    twain::TraceCallBefore(origin, group, dat, msg, data);

    // A handler reads or writes the data argument: without one the call only passes on.
    const Handler handler = data ? FindHandler(group, dat, msg) : nullptr;
    TW_UINT16 rc;
    if (handler) {
        BYTE passThrough = 1;
        CDS_EntryCallback wrapped(Module().entry, &passThrough);
        rc = handler(origin, group, dat, msg, data, &wrapped, &passThrough);
        if (passThrough) rc = CallWrapped(origin, group, dat, msg, data);
    } else {
        rc = CallWrapped(origin, group, dat, msg, data);
    }

    twain::TraceCallAfter(origin, group, dat, msg, data, rc);
    return rc;
}

extern "C" int WINAPI GetCurrentState() { return static_cast<int>(Module().state); }

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        DisableThreadLibraryCalls(instance);
        return Attach(instance);
    case DLL_PROCESS_DETACH:
        // At process exit the other modules may already be gone: nothing to give back.
        if (!reserved) Detach();
        break;
    default: break;
    }
    return TRUE;
}
