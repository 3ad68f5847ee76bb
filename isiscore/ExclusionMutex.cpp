#include "ExclusionMutex.h"

#include <sddl.h>

#include <cstdio>
#include <new>

#include "InfoLog.h"
#include "orv/IsisCore.h"
#include "orv/IsisErrors.h"

namespace orv::core {

namespace {

constexpr int kMutexNameChars = 256;
// Every account (World) may open the marker for SYNCHRONIZE and
// MUTEX_MODIFY_STATE, so instances under different accounts see each other.
constexpr const char* kMutexSecurity = "D:(A;;0x00100001;;;WD)";

}  // namespace

COrvMutex::COrvMutex(HANDLE handle) : m_handle(handle) {
    LogTrace("COrvMutex::COrvMutex(0x%x)", static_cast<unsigned>(reinterpret_cast<UINT_PTR>(handle)));
}

COrvMutex::~COrvMutex() {
    LogTrace("COrvMutex::~COrvMutex(0x%x) start", static_cast<unsigned>(reinterpret_cast<UINT_PTR>(m_handle)));
    if (!CloseHandle(m_handle)) LogError("CloseHandle Error = %d", static_cast<int>(GetLastError()));
    LogTrace("COrvMutex::~COrvMutex() end");
}

int CreateExclusionMutex(std::unique_ptr<COrvMutex>* holder) {
    char name[kMutexNameChars] = {};
    snprintf(name, sizeof(name), "%s", kExclusionMutexName);

    PSECURITY_DESCRIPTOR descriptor = nullptr;
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), nullptr, FALSE};
    SECURITY_ATTRIBUTES* security = nullptr;
    if (ConvertStringSecurityDescriptorToSecurityDescriptorA(kMutexSecurity, SDDL_REVISION_1, &descriptor, nullptr)) {
        attributes.lpSecurityDescriptor = descriptor;
        security = &attributes;
    }
    HANDLE handle = CreateMutexA(security, FALSE, name);
    DWORD error = GetLastError();
    if (descriptor) LocalFree(descriptor);

    if (handle != nullptr && error == ERROR_ALREADY_EXISTS) {
        CloseHandle(handle);
        return isis::kDeviceInUse;
    }
    if (handle == nullptr) {
        if (error == ERROR_ACCESS_DENIED) return isis::kDeviceInUse;
        LogError("CreateMutex error %d", static_cast<int>(error));
        return isis::kBadArgument;
    }
    COrvMutex* created = new (std::nothrow) COrvMutex(handle);
    if (created == nullptr) {
        LogError("out of memory");
        CloseHandle(handle);
        return isis::kOutOfMemory;
    }
    holder->reset(created);
    return 0;
}

}  // namespace orv::core
