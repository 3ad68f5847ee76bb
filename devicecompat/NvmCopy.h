// The module's copy of the unit's NVM record and when it was read.
#pragma once

#include <windows.h>

#include "orv/LldRecords.h"

namespace robin {

// How long a read of the NVM serves GetScannerAbilityEx before it reads again.
constexpr DWORD kNvmCacheMs = 5000;

struct NvmCopy {
    orv::NvmData data{};
    DWORD readAt = 0;  // GetTickCount of the last successful read; 0: never
    // The unit's power-off time is known: read with the record, or set since.
    bool powerOffKnown = false;

    bool Fresh(DWORD now) const { return readAt != 0 && now - readAt <= kNvmCacheMs; }
};

NvmCopy& ModuleNvm();

}  // namespace robin
