// How the device object turns a scan request into the older interface's scan
// parameters, when the unit must calibrate, and how a side is read in chunks.
// No Windows header: the rules also build natively.
#pragma once

#include <cstdint>
#include <vector>

#include "FlatbedScanSettings.h"
#include "orv/RobinRecords.h"

namespace glassbed {

constexpr uint8_t kScanModeGray = 2;
constexpr uint8_t kScanModeColour = 4;
constexpr int32_t kBackSideResolution = 150;          // dpi of the lamp-removal pass
constexpr uint32_t kCalibrationIntervalMs = 3600000;  // one hour between calibrations
constexpr int32_t kReadLineDefault = 100;             // lines per device read
constexpr int32_t kOneLineFromDpi = 601;              // from this resolution on, one line per read

// The front side's record for a request: every byte the request does not
// decide is 0, except the fixed reserved bytes 19, 22, 23, 25 and 33.
// SkipCalibration stays 0 here.
orv::ScanParameter MakeScanParameter(const FlatbedScanSettings& request);

// The back-side pass after `front`: 150 x 150 dpi, turned direction, in
// colour unless `keepMode` keeps the front's mode and depth.
orv::ScanParameter MakeBackSideParameter(const orv::ScanParameter& front, bool keepMode);

// Lines of one side: length x resolution / unit (16-bit values widened,
// signed 32-bit division).
int32_t LinesOfSide(uint16_t length, uint16_t resolution, int32_t unit);

// The three reasons to calibrate, each on its own.
// Depth, resolutions, back-side direction or area differ (mode and back scan do not count).
bool AreaOrDepthChanged(const orv::ScanParameter& previous, const orv::ScanParameter& current);
// More than one hour since the last calibration, the clock taken modulo 2^32.
bool CalibrationIntervalPassed(uint32_t now, uint32_t lastCalibration);

// Lines per read call: 1 from 601 dpi on, else the configured count (at least 1).
int32_t LinesPerRead(uint16_t xres, int32_t configured);

// A side read in `count` calls of `perCall` lines and one call of `rest` lines.
struct ReadSplit {
    int32_t lines = 0;    // what will be read: the smaller of the lines left and the image's
    int32_t perCall = 0;
    int32_t count = 0;
    int32_t rest = 0;
};
ReadSplit SplitRead(int32_t remainingLines, int32_t imageLines, int32_t perCall);

// The second gamma table: 65536 entries of trunc(pow(i / 65535, 1.1) x 65535).
std::vector<uint16_t> MakeSecondGamma();
// The channels the table goes to: 1, 2, 3 for 24 bits per pixel, else 0 alone.
std::vector<uint32_t> GammaChannels(uint8_t bitsPerPixel);

}  // namespace glassbed
