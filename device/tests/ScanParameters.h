// Scan parameters for device tests: a window of pixels x lines at one resolution.
#pragma once

#include <cstdint>

#include "orv/LldRecords.h"

namespace kestreltest {

inline orv::LldScanParameter Param(uint8_t mode, uint8_t bitsPerPixel, uint16_t dpi, uint16_t pixels, uint16_t lines) {
    orv::LldScanParameter p{};
    p.Width = static_cast<uint16_t>(pixels * 300 / dpi);  // 1/300 inch
    p.Length = static_cast<uint16_t>(lines * 300 / dpi);
    p.PixelNum = pixels;
    p.LineNum = lines;
    p.ScanMode = mode;
    p.BitsPerPixel = bitsPerPixel;
    p.XRes = p.YRes = dpi;
    return p;
}

}  // namespace kestreltest
