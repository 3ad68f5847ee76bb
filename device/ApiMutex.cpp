/*
 * Guards the driver API with one named mutex shared between processes. The process that finds
 * AttachCount at 1 creates it, open to all accounts, and the others open it by name; without a
 * handle the constructor throws. Lock and Unlock must be called in pairs on the same thread,
 * because Windows ties a mutex to the thread that took it.
 */
#include "ApiMutex.h"

#include <cstring>

#include "DriverState.h"
#include "ErrorNumbers.h"
#include "InfoLog.h"

namespace kestrel {

namespace {

constexpr DWORD kEveryoneRights = SYNCHRONIZE | MUTEX_MODIFY_STATE;  // wait and release, nothing else
constexpr DWORD kFirstNtMajorVersion = 5;

bool IsBeforeWindows2000() {
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof(version);
    return GetVersionExA(&version) && version.dwMajorVersion < kFirstNtMajorVersion;
}

// Security attributes that let every account of the machine wait on and release the mutex.
class CEveryoneCanSynchronize {
public:
    CEveryoneCanSynchronize() {
        SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
        if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &m_sid)) return;
        const DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(m_sid);
        m_acl = static_cast<PACL>(LocalAlloc(LPTR, aclSize));
        if (!m_acl || !InitializeAcl(m_acl, aclSize, ACL_REVISION) ||
            !AddAccessAllowedAce(m_acl, ACL_REVISION, kEveryoneRights, m_sid) ||
            !InitializeSecurityDescriptor(&m_descriptor, SECURITY_DESCRIPTOR_REVISION) ||
            !SetSecurityDescriptorDacl(&m_descriptor, TRUE, m_acl, FALSE))
            return;
        // The attributes point at the descriptor, and that at the ACL, all held by this object: it
        // must outlive the call that uses them.
        m_attributes.nLength = sizeof(m_attributes);
        m_attributes.lpSecurityDescriptor = &m_descriptor;
        m_attributes.bInheritHandle = TRUE;
        m_ready = true;
    }
    ~CEveryoneCanSynchronize() {
        if (m_acl) LocalFree(m_acl);
        if (m_sid) FreeSid(m_sid);
    }
    // If a step of the constructor failed this is null, and the mutex gets default security
    // instead.
    SECURITY_ATTRIBUTES* get() { return m_ready ? &m_attributes : nullptr; }

private:
    PSID m_sid = nullptr;
    PACL m_acl = nullptr;
    SECURITY_DESCRIPTOR m_descriptor{};
    SECURITY_ATTRIBUTES m_attributes{};
    bool m_ready = false;
};

}  // namespace

CApiMutex::CApiMutex(const char* name) {
    // The 18 characters of kApiMutexName just fit; the zeroed 19th byte of Name ends the string.
    std::strncpy(Name, name, kApiMutexNameChars);
    CEveryoneCanSynchronize security;
    if (g_Shared.AttachCount == 1) {
        Handle = CreateMutexA(security.get(), FALSE, Name);
    } else {
        Handle = OpenMutexA(IsBeforeWindows2000() ? MUTEX_ALL_ACCESS : SYNCHRONIZE, FALSE, Name);
    }
    if (!Handle) {
        KESTREL_LOG_ERROR(kErrMutex);
        throw DriverError{kErrMutex};
    }
}

CApiMutex::~CApiMutex() { Close(); }

void CApiMutex::Close() {
    if (Handle) CloseHandle(Handle);
    // Clearing the handle lets the destructor follow an explicit Close, and makes a later Lock or
    // Unlock answer FALSE.
    Handle = nullptr;
}

BOOL CApiMutex::Lock(const char* caller) {
    if (!Handle || Handle == INVALID_HANDLE_VALUE) return FALSE;
    switch (WaitForSingleObject(Handle, kApiLockTimeout)) {
        case WAIT_OBJECT_0:
        // The last owner's thread ended without releasing. The wait still gives this caller
        // ownership, so it counts as locked and needs its Unlock.
        case WAIT_ABANDONED:
            return TRUE;
        case WAIT_TIMEOUT:
            orv::LogError("CApiMutex::Lock() %s timed out", caller);
            SetLastDriverError(kErrLockTimeout);
            return FALSE;
        default:
            KESTREL_LOG_ERROR(kErrMutex);
            SetLastDriverError(kErrMutex);
            return FALSE;
    }
}

BOOL CApiMutex::Unlock(const char* caller) {
    if (!Handle) return FALSE;
    return ReleaseMutex(Handle) ? TRUE : FALSE;
}

}  // namespace kestrel
