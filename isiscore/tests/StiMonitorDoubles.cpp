/*
 * Turns the calls made on the driver and core doubles into text events. Reconnect, arrival and
 * removal events carry the owner lock's state, probed before the event is recorded.
 */
#include "StiMonitorDoubles.h"

#include <cstdio>

#include "DoubleRecord.h"

namespace orvtest {

int STDMETHODCALLTYPE CStiDriverDouble::InitSTI(const char* name) {
    Record("%s.InitSTI(%s)", stiName, name ? name : "NULL");
    char point[64];
    snprintf(point, sizeof point, "%s.InitSTI", stiName);
    // The end event is written only if HoldAt returns true, for a point such as "sti.InitSTI".
    if (HoldAt(point)) Record("%s.InitSTI end", stiName);
    // A null name succeeds even when a test sets a failing result.
    return name ? namedInitStiResult : 0;
}

int STDMETHODCALLTYPE CStiDriverDouble::WriteDriverProfileString(const char* key, const char* value) {
    Record("profile.Write(%s,%s)", key ? key : "", value ? value : "(null)");
    return 0;
}

namespace {
DWORD WINAPI TryLock(LPVOID lock) {
    auto* cs = static_cast<CRITICAL_SECTION*>(lock);
    if (!TryEnterCriticalSection(cs)) return 1;
    LeaveCriticalSection(cs);
    return 0;
}
}  // namespace

// A critical section admits its owning thread again, so only a try from another thread can show
// that the caller holds it.
const char* CCoreOwnerDouble::LockState() {
    if (ownerLock == nullptr) return "unknown";
    HANDLE thread = CreateThread(nullptr, 0, TryLock, ownerLock, 0, nullptr);
    if (thread == nullptr) return "unknown";
    DWORD held = 0;
    // 2 marks a probe without an answer, reported as "unknown".
    if (WaitForSingleObject(thread, 10000) != WAIT_OBJECT_0 || !GetExitCodeThread(thread, &held)) held = 2;
    CloseHandle(thread);
    return held == 1 ? "held" : held == 0 ? "free" : "unknown";
}

int STDMETHODCALLTYPE CCoreOwnerDouble::Reconnect() {
    Record("core.Reconnect(%s)", LockState());
    return reconnectResult;
}

void STDMETHODCALLTYPE CCoreOwnerDouble::DeviceArrival() { Record("core.DeviceArrival(%s)", LockState()); }

void STDMETHODCALLTYPE CCoreOwnerDouble::DeviceRemove() { Record("core.DeviceRemove(%s)", LockState()); }

int STDMETHODCALLTYPE CCoreOwnerDouble::SetDocumentPlace(int place) {
    Record("core.SetDocumentPlace(%d)", place);
    return 0;
}

}  // namespace orvtest
