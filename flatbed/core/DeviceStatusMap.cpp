#include "DeviceStatusMap.h"

#include "orv/IsisErrors.h"

namespace glassbed {

namespace {

struct StatusCode {
    uint8_t status;
    int code;
};

// Searched in this order.
constexpr StatusCode kStatusMap[] = {
    {179, orv::isis::kLockSwitchOn},        // the unit's transport lock switch is on
    {1, orv::isis::kNoDevice},              // no device
    {7, orv::isis::kCalibrationFailed},
    {155, orv::isis::kDeviceNotAnswering},  // no device
};

}  // namespace

int MapDeviceStatus(uint8_t status, int defaultCode) {
    for (const StatusCode& entry : kStatusMap)
        if (entry.status == status) return entry.code;
    return defaultCode;
}

}  // namespace glassbed
