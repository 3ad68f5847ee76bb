/*
 * Marks the unit as in use by the mere existence of a named mutex. CreateExclusionMutex tries to
 * create it, turns the outcome into an ISIS result and hands the handle to a COrvMutex, whose
 * destructor closes it and so ends this process's share in the name.
 */
#include "ExclusionMutex.h"

#include <cstdio>
#include <new>

#include "EveryoneSyncSecurity.h"
#include "InfoLog.h"
#include "orv/IsisCore.h"
#include "orv/IsisErrors.h"

namespace orv::core {

namespace {

constexpr int kMutexNameChars = 256;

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

    DWORD error = 0;
    HANDLE handle = CreateEveryoneMutex(name, &error);

    // Windows returns a valid handle even when the name exists already. It is closed here, since
    // keeping it would hold the name alive after the real holder has gone.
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
