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

// Model 15's resampling over the batch ring.
struct Model15ScanState {
    std::vector<uint8_t> horizontalBuffer;
    std::vector<uint8_t> verticalBuffer;
    uint32_t cutLeft = 0;
    uint32_t cutRight = 0;
};

}  // namespace kestrel
