// The flatbed unit's facts as the flatbed control object reports them
// (IOrvGlassbed::GetInfo) for the core's About box.
#pragma once

#include <cstdint>

#include "orv/Abi.h"

namespace orv {

#pragma pack(push, 1)
struct ORVDEVICEINFO {
    uint32_t dwSize;             // given by the caller: 20 the first form, any other value the second
    char firmware[8];            // zero-terminated, at most 7 characters
    uint8_t reserved12[8];       // not written
    uint32_t version;            // 1
    char serial[24];             // second form only
    uint32_t total_counter;      // second form only
    uint32_t power_off_time;     // second form only; the About box checks its box when not 0
    uint8_t power_off_available; // second form with dwSize of at least 56; the box shows when 1
    uint8_t reserved57[3];       // not written
};
#pragma pack(pop)
ORV_CHECK_SIZE(ORVDEVICEINFO, 60);
ORV_CHECK_OFFSET(ORVDEVICEINFO, firmware, 4);
ORV_CHECK_OFFSET(ORVDEVICEINFO, version, 20);
ORV_CHECK_OFFSET(ORVDEVICEINFO, serial, 24);
ORV_CHECK_OFFSET(ORVDEVICEINFO, total_counter, 48);
ORV_CHECK_OFFSET(ORVDEVICEINFO, power_off_time, 52);
ORV_CHECK_OFFSET(ORVDEVICEINFO, power_off_available, 56);

constexpr uint32_t kDeviceInfoFirstFormSize = 20;
constexpr uint32_t kDeviceInfoSize = sizeof(ORVDEVICEINFO);
constexpr uint32_t kDeviceInfoPowerOffFlagSize = 56;  // dwSize from which the flag is written

}  // namespace orv
