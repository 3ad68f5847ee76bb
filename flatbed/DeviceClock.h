// The clock and the sleep of the device object, replaceable so that tests can
// walk through the one-hour calibration rule and the 3000 ms retry.
#pragma once

#include <cstdint>

namespace glassbed {

class IDeviceClock {
public:
    virtual ~IDeviceClock() = default;
    virtual uint32_t Now() = 0;  // milliseconds, as GetTickCount
    virtual void Sleep(uint32_t milliseconds) = 0;
};

// GetTickCount and Sleep.
IDeviceClock& SystemClock();

}  // namespace glassbed
