// The state of the second model family's scan path and of its flash,
// firmware and calibration operations, kept by CScannerModel7. These fields
// belong to the code in ScannerModel7Scan.cpp and ScannerModel7Flash.cpp.
#pragma once

#include <cstdint>
#include <vector>

#include "FamilySlotLines.h"
#include "ScanPathPlan.h"
#include "ScanSegment.h"

namespace kestrel {

struct Model7ScanState {
    // What SetScanParameter planned: the device's window, the caller's lines,
    // the lineart and enlargement records, the rescale flag and the cuts.
    ScanPathPlan plan;
    bool planned = false;
    // Model 7's line work on the slot being delivered.
    FamilySlotLines lines;
    // The page's slots as ReadScan takes them from the ring. The slots from
    // `delivery` up to the ring's read position are held: arrived, not all
    // delivered (a slot's last lines are repaired for the stagger only once
    // the next slot has arrived).
    ScanSegment* delivery = nullptr;  // the delayed delivery's read position
    uint32_t deliveryLine = 0;        // its lines made current
    uint32_t deliveryFirst = 0;       // the page's index of its first line
    std::vector<uint32_t> slotLines;  // by slot index: the page's lines it holds
    uint32_t arrived = 0;   // device lines of the page taken from the ring
    uint32_t ready = 0;     // of those, lines repaired for the stagger (all, without it)
    uint32_t counted = 0;   // ready lines not yet made current: the delayed delivery's carry
    bool lastSlot = false;  // the page's last slot has arrived
};

struct Model7FlashState {
    uint8_t rawControl[33] = {};       // SendRawDataControl
    int32_t lastScanPosition = 0;      // ShadingCalibration
    uint32_t prnuSize = 0;             // ReadFlashRAMInfo's third size
    bool convolutionSet = false;
    uint8_t convolution[5] = {};
};

// Model 15's resampling of the ring's blocks.
struct Model15ScanState {
    Model15Plan plan;
    bool planned = false;
    // A block of the descriptor ring, once made current, is resampled in
    // place (across, then down), or into the horizontal buffer when its
    // lines grow and the vertical buffer when lines are added.
    std::vector<uint8_t> horizontalBuffer;
    std::vector<uint8_t> verticalBuffer;
    const uint8_t* ready = nullptr;  // resampled lines not yet delivered
    uint32_t readyLines = 0;
    uint32_t readyStride = 0;
    uint32_t inputLines = 0;      // device lines of the page resampled so far
    uint32_t delivered = 0;       // lines of the page given to the caller
    std::vector<uint8_t> lastLine;  // the page's last resampled line
};
}  // namespace kestrel
