// What the device object's tests share: a clock the test moves, the PFS.ini
// and user switch the device object reads, requests and images.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "DeviceClock.h"
#include "FlatbedScanSettings.h"
#include "ImageFactory.h"

namespace glassbedtest {

class FakeClock final : public glassbed::IDeviceClock {
public:
    uint32_t Now() override { return now; }
    void Sleep(uint32_t milliseconds) override { sleeps.push_back(milliseconds); }

    uint32_t now = 1000;
    std::vector<uint32_t> sleeps;
};

// A [PFS] key of the PFS.ini beside the test program (value null removes it).
void SetPfs(const char* key, const char* value);
void ClearPfs();

// HKCU "AlwaysDoCalibration": "dword:N", "sz:TEXT", or null to remove it.
void SetAlwaysDoCalibration(const char* value);

// 1/1200 inch throughout; A4-ish width, one inch long, 300 dpi.
glassbed::FlatbedScanSettings Request(int32_t spp = 3);

// A new image with one reference.
orv::CImg* NewImage(int32_t width, int32_t length, int32_t bpp);

}  // namespace glassbedtest
