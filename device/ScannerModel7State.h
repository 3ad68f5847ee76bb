// The state of the second model family's scan path and of its flash,
// firmware and calibration operations, kept by CScannerModel7. These fields
// belong to the code in ScannerModel7Scan.cpp and ScannerModel7Flash.cpp.
#pragma once

#include <cstdint>
#include <vector>

#include "ScanPathPlan.h"

namespace kestrel {

struct Model7ScanState {
    // What SetScanParameter planned: the device's window, the caller's lines,
    // the lineart and enlargement records, the rescale flag and the cuts.
    ScanPathPlan plan;
    bool planned = false;
    // Delivery of one page.
    uint32_t deviceLinesTaken = 0;   // from the ring
    uint32_t enlargedNext = 0;       // the next line of the enlargement buffer
    uint32_t enlargedLines = 0;      // lines it holds
    // Work buffers: the last stagger distance + 1 device lines, one device
    // line enlarged, one line averaged across, the gray line of lineart.
    std::vector<uint8_t> staggerLines;
    std::vector<uint8_t> enlargeBuffer;
    std::vector<uint8_t> lineBuffer;
    std::vector<uint8_t> grayLine;
};

struct Model7FlashState {
    uint8_t rawControl[33] = {};       // SendRawDataControl
    int32_t lastScanPosition = 0;      // ShadingCalibration
    uint32_t prnuSize = 0;             // ReadFlashRAMInfo's third size
    bool convolutionSet = false;
    uint8_t convolution[5] = {};
};

// Model 15's resampling of the ring's lines, a block at a time.
struct Model15ScanState {
    Model15Plan plan;
    bool planned = false;
    // The block being delivered: device lines gathered from the ring, then
    // resampled across (in place, or into the horizontal buffer when the
    // line grows) and down (in place, or into the vertical buffer when lines
    // are added).
    std::vector<uint8_t> block;
    std::vector<uint8_t> horizontalBuffer;
    std::vector<uint8_t> verticalBuffer;
    uint32_t blockLines = 0;      // device lines a block gathers at most
    const uint8_t* ready = nullptr;  // resampled lines not yet delivered
    uint32_t readyLines = 0;
    uint32_t readyStride = 0;
    uint32_t inputLines = 0;      // device lines of the page gathered so far
    uint32_t delivered = 0;       // lines of the page given to the caller
    std::vector<uint8_t> lastLine;  // the page's last resampled line
};
}  // namespace kestrel
