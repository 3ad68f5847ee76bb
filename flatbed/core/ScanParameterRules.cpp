#include "ScanParameterRules.h"

#include <cmath>
#include <cstring>

namespace glassbed {

namespace {

// Reserved bytes the device object always fills (the older interface does not read them).
constexpr uint8_t kReserved19 = 1;
constexpr uint8_t kReserved22 = 0x01;
constexpr uint8_t kReserved23 = 0xFF;
constexpr uint8_t kReserved25 = 2;
constexpr uint8_t kReserved33 = 1;

constexpr double kSecondGammaExponent = 1.1;

}  // namespace

orv::ScanParameter MakeScanParameter(const FlatbedScanSettings& request) {
    orv::ScanParameter p;
    std::memset(&p, 0, sizeof(p));
    p.XRes = static_cast<uint16_t>(request.xres);
    p.YRes = static_cast<uint16_t>(request.yres);
    p.Left = static_cast<uint16_t>(request.left);
    p.Top = static_cast<uint16_t>(request.top);
    p.Width = static_cast<uint16_t>(request.width);
    p.Length = static_cast<uint16_t>(request.length);
    // The unit delivers no 1-bit data here: anything but colour scans 8-bit gray.
    const bool colour = request.spp == 3;
    p.ScanMode = colour ? kScanModeColour : kScanModeGray;
    p.BitsPerPixel = colour ? 24 : 8;
    auto* bytes = reinterpret_cast<uint8_t*>(&p);
    bytes[19] = kReserved19;
    bytes[22] = kReserved22;
    bytes[23] = kReserved23;
    bytes[25] = kReserved25;
    bytes[33] = kReserved33;
    // The lamp-removal flag goes with the front pass too (direction 0): the
    // unit then reads the page's own face; the back-side pass adds direction 1.
    p.BackScan = request.back != 0 ? 1 : 0;
    return p;
}

orv::ScanParameter MakeBackSideParameter(const orv::ScanParameter& front, bool keepMode) {
    orv::ScanParameter back = front;
    back.XRes = back.YRes = kBackSideResolution;
    back.BackScanDirection = 1;
    back.BackScan = 1;
    if (!keepMode) {
        back.ScanMode = kScanModeColour;
        back.BitsPerPixel = 24;
    }
    return back;
}

int32_t LinesOfSide(uint16_t length, uint16_t resolution, int32_t unit) {
    if (unit <= 0) return 0;
    return static_cast<int32_t>(length) * static_cast<int32_t>(resolution) / unit;
}

bool AreaOrDepthChanged(const orv::ScanParameter& previous, const orv::ScanParameter& current) {
    return previous.BitsPerPixel != current.BitsPerPixel || previous.XRes != current.XRes ||
           previous.YRes != current.YRes || previous.BackScanDirection != current.BackScanDirection ||
           previous.Width != current.Width || previous.Length != current.Length ||
           previous.Left != current.Left || previous.Top != current.Top;
}

bool CalibrationIntervalPassed(uint32_t now, uint32_t lastCalibration) {
    return static_cast<uint32_t>(now - lastCalibration) > kCalibrationIntervalMs;
}

int32_t LinesPerRead(uint16_t xres, int32_t configured) {
    if (xres >= kOneLineFromDpi) return 1;
    // A "ReadLine" of 0 or less would divide by zero: read line by line instead.
    return configured < 1 ? 1 : configured;
}

ReadSplit SplitRead(int32_t remainingLines, int32_t imageLines, int32_t perCall) {
    ReadSplit split;
    split.lines = remainingLines < imageLines ? remainingLines : imageLines;
    if (split.lines < 1) split.lines = 0;
    split.perCall = perCall;
    if (perCall > 0) {
        split.count = split.lines / perCall;
        split.rest = split.lines % perCall;
    }
    return split;
}

std::vector<uint16_t> MakeSecondGamma() {
    std::vector<uint16_t> table(65536);
    for (uint32_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<uint16_t>(std::pow(i / 65535.0, kSecondGammaExponent) * 65535.0);
    return table;
}

std::vector<uint32_t> GammaChannels(uint8_t bitsPerPixel) {
    if (bitsPerPixel == 24) return {1, 2, 3};
    return {0};
}

}  // namespace glassbed
