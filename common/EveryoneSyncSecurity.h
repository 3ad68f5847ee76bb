// The access list of the cross-process mutexes that mark the unit in use:
// every account may open them for SYNCHRONIZE and MUTEX_MODIFY_STATE, so that
// instances under different accounts see each other.
#pragma once

#include <windows.h>

namespace orv {

class CEveryoneSyncSecurity {
public:
    CEveryoneSyncSecurity();
    ~CEveryoneSyncSecurity();
    CEveryoneSyncSecurity(const CEveryoneSyncSecurity&) = delete;
    CEveryoneSyncSecurity& operator=(const CEveryoneSyncSecurity&) = delete;

    // Null when the descriptor could not be built (then default security applies).
    SECURITY_ATTRIBUTES* attributes() { return m_descriptor ? &m_attributes : nullptr; }

private:
    PSECURITY_DESCRIPTOR m_descriptor = nullptr;
    SECURITY_ATTRIBUTES m_attributes{};
};

// Creates (or opens) the named marker mutex, not owned, with the access list
// above; `lastError` is the error read right after the call (ERROR_ALREADY_EXISTS
// with a handle when another process made it first). Null on failure.
HANDLE CreateEveryoneMutex(const char* name, DWORD* lastError);

}  // namespace orv
