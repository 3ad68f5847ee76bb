/*
 * Builds a security descriptor from its text form and lends it to CreateMutexA for the length of
 * one call.
 */
#include "EveryoneSyncSecurity.h"

#include <sddl.h>

namespace orv {

namespace {

// World (WD): SYNCHRONIZE | MUTEX_MODIFY_STATE.
constexpr const char* kEveryoneSync = "D:(A;;0x00100001;;;WD)";

}  // namespace

CEveryoneSyncSecurity::CEveryoneSyncSecurity() {
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(kEveryoneSync, SDDL_REVISION_1, &m_descriptor, nullptr))
        m_descriptor = nullptr;
    m_attributes = {sizeof(m_attributes), m_descriptor, FALSE};
}

CEveryoneSyncSecurity::~CEveryoneSyncSecurity() {
    // The conversion function allocates the descriptor with LocalAlloc, so LocalFree has to
    // release it.
    if (m_descriptor) LocalFree(m_descriptor);
}

HANDLE CreateEveryoneMutex(const char* name, DWORD* lastError) {
    CEveryoneSyncSecurity security;
    // The error is read before `security` goes out of scope, because its LocalFree could overwrite
    // it.
    HANDLE handle = CreateMutexA(security.attributes(), FALSE, name);
    *lastError = GetLastError();
    return handle;
}

}  // namespace orv
