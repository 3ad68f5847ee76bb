// The named mutex that serialises the driver API across all processes.
#pragma once

#include <windows.h>

namespace kestrel {

constexpr const char* kApiMutexName = "PreventSynchronism";
constexpr DWORD kApiLockTimeout = 5000;  // ms a locked export waits for another caller
constexpr int kApiMutexNameChars = 18;

class CApiMutex {
public:
    // Creates the mutex (first process) or opens it; throws DriverError 2023.
    explicit CApiMutex(const char* name);
    ~CApiMutex();
    CApiMutex(const CApiMutex&) = delete;
    CApiMutex& operator=(const CApiMutex&) = delete;

    // The caller name serves tracing only.
    BOOL Lock(const char* caller);
    BOOL Unlock(const char* caller);
    void Close();

private:
    HANDLE Handle = nullptr;
    char Name[kApiMutexNameChars + 1] = {};
};

}  // namespace kestrel
