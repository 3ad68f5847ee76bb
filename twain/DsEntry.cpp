// PLT470.ds: the TWAIN data source that wraps <base>.ds.org. Every call goes
// on to the wrapped data source; the handler table names the few the wrapper
// steps in for.
#include <windows.h>

#include "ApiHook.h"
#include "Capability.h"
#include "DsModule.h"
#include "HandlerTable.h"
#include "InfoLog.h"
#include "Scan.h"
#include "TwainTrace.h"
#include "orv/EntryGuard.h"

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

// The condition of a call the wrapper failed itself (no memory): the
// application's next DAT_STATUS reads it here, as the wrapped data source
// never heard of the call. TWCC_SUCCESS when there is none.
TW_UINT16 g_ownCondition = TWCC_SUCCESS;

TW_UINT16 FailOwn(EntryFault fault) {
    g_ownCondition = fault == EntryFault::kNoMemory ? TWCC_LOWMEMORY : TWCC_BUMMER;
    LogError("DS_Entry() %s", fault == EntryFault::kNoMemory ? "no memory" : "failed");
    return TWRC_FAILURE;
}

/* DG_CONTROL / DAT_STATUS / MSG_GET after a call the wrapper failed itself */
bool AnswerOwnStatus(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data, TW_UINT16* rc) {
    if (g_ownCondition == TWCC_SUCCESS || group != DG_CONTROL || dat != DAT_STATUS || msg != MSG_GET || !data)
        return false;
    auto* status = static_cast<TW_STATUS*>(data);
    status->ConditionCode = g_ownCondition;
    status->Data = 0;
    g_ownCondition = TWCC_SUCCESS;
    *rc = TWRC_SUCCESS;
    return true;
}

TW_UINT16 Dispatch(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data) {
    TW_UINT16 rc;
    if (AnswerOwnStatus(group, dat, msg, data, &rc)) return rc;
    g_ownCondition = TWCC_SUCCESS;
    // A handler reads or writes the data argument: without one the call only passes on.
    const Handler handler = data ? FindHandler(group, dat, msg) : nullptr;
    if (!handler) return CallWrapped(origin, group, dat, msg, data);
    BYTE passThrough = 1;
    CDS_EntryCallback wrapped(Module().entry, &passThrough);
    rc = handler(origin, group, dat, msg, data, &wrapped, &passThrough);
    if (passThrough) rc = CallWrapped(origin, group, dat, msg, data);
    return rc;
}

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
    // The trace never changes a call: a line it has no memory for is lost.
    Guarded([&] { twain::TraceDsEntry(origin, group, dat, msg, data); });
    FollowState(msg);
    Guarded([&] { twain::TraceCallBefore(origin, group, dat, msg, data); });
    const TW_UINT16 rc = GuardEntry([&] { return Dispatch(origin, group, dat, msg, data); }, FailOwn);
    Guarded([&] { twain::TraceCallAfter(origin, group, dat, msg, data, rc); });
    return rc;
}

extern "C" int WINAPI GetCurrentState() { return static_cast<int>(Module().state); }

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        DisableThreadLibraryCalls(instance);
        // Without memory for its map or names the data source does not load,
        // and gives back what it had taken.
        return GuardEntry([&] { return Attach(instance); }, [](EntryFault) {
            g_attached = true;
            Guarded([] { Detach(); });
            return FALSE;
        });
    case DLL_PROCESS_DETACH:
        // At process exit the other modules may already be gone: nothing to give back.
        if (!reserved) Guarded([] { Detach(); });
        break;
    default: break;
    }
    return TRUE;
}
