/*
 * Answers yes-or-no questions about the running process: which modules it has loaded, whether it
 * runs under WOW64 and whether its user is an administrator. The driver and host probes all rest
 * on IsModuleLoaded, and no answer is kept, so two calls may differ.
 */
#include "ProcessProbes.h"

#include <windows.h>

namespace orv::core {

// Module presence is asked anew each time: a probe stays true only while the
// module is really loaded.
bool IsModuleLoaded(const char* name) { return GetModuleHandleA(name) != nullptr; }

bool IsTwainBridgeLoaded() { return IsModuleLoaded("twpix32.dll"); }

bool IsHostCorePairLoaded() { return IsModuleLoaded("KelvoCore.dll") && IsModuleLoaded("Quarnel.dll"); }

bool IsEarlierUnitLoaded() { return IsModuleLoaded("xb360.pxn") || IsModuleLoaded("xb360.ds"); }

bool IsKs3482vDriverLoaded() { return IsModuleLoaded("KS3482V.pxn"); }

bool RunsUnderWow64() {
    using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
    auto isWow64 = reinterpret_cast<IsWow64ProcessFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32"), "IsWow64Process")));
    BOOL wow64 = FALSE;
    // The order matters: a system without the function, or a failed call, gives false before wow64
    // is looked at.
    return isWow64 && isWow64(GetCurrentProcess(), &wow64) && wow64;
}

bool IsAdministrator() {
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0,
                                  0, 0, 0, &administrators)) {
        return false;
    }
    BOOL member = FALSE;
    // The null token means the caller's own; an administrator's unelevated process under UAC gets
    // false.
    if (!CheckTokenMembership(nullptr, administrators, &member)) member = FALSE;
    FreeSid(administrators);
    return member != FALSE;
}

}  // namespace orv::core
