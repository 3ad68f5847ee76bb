// What a flatbed scan asks of the device object: ten 32-bit fields, lengths in
// 1/unit inch (every caller uses 1200).
#pragma once

#include <cstdint>

#include "orv/Abi.h"

namespace glassbed {

#pragma pack(push, 4)
struct FlatbedScanSettings {
    int32_t width;
    int32_t length;
    int32_t left;
    int32_t top;
    int32_t xres;
    int32_t yres;
    int32_t spp;   // 3 colour; anything else scans 8-bit gray
    int32_t bps;   // not read by the device object
    int32_t back;  // non-zero: lamp removal wants a back-side pass
    int32_t unit;
};
#pragma pack(pop)
ORV_CHECK_SIZE(FlatbedScanSettings, 40);
ORV_CHECK_OFFSET(FlatbedScanSettings, xres, 16);
ORV_CHECK_OFFSET(FlatbedScanSettings, back, 32);
ORV_CHECK_OFFSET(FlatbedScanSettings, unit, 36);

}  // namespace glassbed
