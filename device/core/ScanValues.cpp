/*
 * Derives bit class, channel count, pixel step and line size from the caller's parameters. An
 * unknown depth or mode only clears valid, and the remaining steps still run.
 */
#include "ScanValues.h"

namespace kestrel {

uint32_t PixelStepFor(uint8_t scanMode, const orv::LldScannerAbility& ability) {
    switch (scanMode) {
        case 0:
        case 1: return ability.PixelStepLineart;
        case 2:
        case 3: return ability.PixelStepGray;
        case 4: return ability.PixelStepColor;
        default: return 1;
    }
}

ScanValues DeriveScanValues(const orv::LldScanParameter& p, const orv::LldScannerAbility& ability) {
    ScanValues v;
    if (p.ScanMode <= 1) {
        v.bitClass = 1;
    } else {
        switch (p.BitsPerPixel) {
            case 4: v.bitClass = 4; break;
            case 8:
            case 24: v.bitClass = 8; break;
            case 48: v.bitClass = 16; break;
            // bitClass stays 0 here, so check valid before using it.
            default: v.valid = false; break;
        }
    }
    v.channels = (p.ScanMode == 3 || p.ScanMode == 4) ? 3 : 1;
    if (p.ScanMode > kMaxScanMode) v.valid = false;
    v.pixelStep = PixelStepFor(p.ScanMode, ability);
    // Whole bytes, rounded down: 2550 pixels at 1 bit give 318.
    v.bytesPerLine = uint32_t(p.PixelNum) * p.BitsPerPixel / 8;
    return v;
}

}  // namespace kestrel
