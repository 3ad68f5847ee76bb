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

}  // namespace orv
