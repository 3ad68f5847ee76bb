/*
 * Serves time from GetTickCount, which wraps to zero after about 49.7 days, through one shared
 * clock built on first use.
 */
#include "DeviceClock.h"

#include <windows.h>

namespace glassbed {

namespace {

class CSystemClock final : public IDeviceClock {
public:
    uint32_t Now() override { return GetTickCount(); }
    void Sleep(uint32_t milliseconds) override { ::Sleep(milliseconds); }
};

}  // namespace

IDeviceClock& SystemClock() {
    static CSystemClock clock;
    return clock;
}

}  // namespace glassbed
