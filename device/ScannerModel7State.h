// The state of the second model family's scan path and of its flash,
// firmware and calibration operations, kept by CScannerModel7. These fields
// belong to the code in ScannerModel7Scan.cpp and ScannerModel7Flash.cpp.
#pragma once

#include <cstdint>
#include <vector>

namespace kestrel {

// The lineart record: the caller's line geometry while lineart is scanned as gray.
struct Model7LineartRecord {
    uint8_t first = 0;    // 0
    uint8_t second = 0;   // 1 when active
    uint32_t active = 0;  // 1 when active
    uint32_t callerBytesPerLine = 0;
    uint32_t callerPixels = 0;
};

// Output geometry of the pixel replication.
struct Model7EnlargeRecord {
    uint16_t outPixels = 0;
    uint16_t outLines = 0;
    uint32_t outBytesPerLine = 0;
};

struct Model7ScanState {
    uint32_t callerLines = 0;
    Model7LineartRecord lineart;
    bool enlarge = false;
    uint8_t enlargeFactor = 0;  // stored squared: 4, 16, 36 or 64
    Model7EnlargeRecord enlargeRecord;
    bool rescale = false;
    uint32_t skipLines = 0;
    uint32_t leftCut = 0;
    uint32_t rightCut = 0;
    // Ring delivery.
    uint32_t slotLinesLeft = 0;
    uint32_t pageLinesTaken = 0;
    bool lastSlot = false;
    uint32_t delayedLines = 0;
    // Work buffers.
    std::vector<uint8_t> lineBuffer;
    std::vector<uint8_t> enlargeBuffer;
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
