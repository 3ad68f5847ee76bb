// Per-process state of the driver API and the data every process shares.
#pragma once

#include <windows.h>

#include <cstdint>

#include "SourceName.h"

namespace kestrel {

constexpr int kDevicePathChars = 16;

// Lives in the data section "Shared" that every process loading the driver maps
// to the same memory; zero when the first process maps it.
struct SharedSection {
    volatile LONG AttachCount;
    char DevicePath[kDevicePathChars];  // "\\.\USBSCANn" of the unit found last; empty when none
    volatile LONG ScanInProgress;
};
extern SharedSection g_Shared;

// The API's last error: once set, never cleared while the library is loaded.
int32_t LastDriverError();
void SetLastDriverError(int32_t number);

// Thrown by constructors with the driver's error number.
struct DriverError {
    int32_t number;
};

}  // namespace kestrel

// "error %d %s %d" lines: code, source file, line.
#define KESTREL_LOG_ERROR(code) ::orv::LogError("error %d %s %d", static_cast<int>(code), ORV_SOURCE_FILE, __LINE__)
