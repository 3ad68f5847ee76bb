// The values a scan derives from the caller's parameters and the unit's abilities.
#pragma once

#include <cstdint>

#include "orv/LldRecords.h"

namespace kestrel {

constexpr uint8_t kMaxScanMode = 4;

struct ScanValues {
    bool valid = true;         // false: unknown depth or scan mode above 4 (processing goes on)
    uint8_t bitClass = 0;      // 1, 4, 8 or 16
    uint8_t channels = 1;      // 1 or 3
    uint32_t pixelStep = 0;    // 0: the unit reported none for this mode
    uint32_t bytesPerLine = 0;
};

// The pixel step of a scan mode: 1 for modes above 4, else the unit's step
// (which may be 0 when the unit reports none).
uint32_t PixelStepFor(uint8_t scanMode, const orv::LldScannerAbility& ability);

ScanValues DeriveScanValues(const orv::LldScanParameter& p, const orv::LldScannerAbility& ability);

}  // namespace kestrel
