// The diagnostic of the unit's raw sensor lines: where the brightest share of
// the samples begins, per channel, and the mean level of some windows.
#pragma once

#include <cstdint>

namespace kestrel {

struct RawGeometry {
    uint32_t pixels = 0;    // per raw line
    uint32_t channels = 1;  // 1, or 3 interleaved by pixel
    uint32_t lines = 0;
    uint32_t start = 0;     // valid area
    uint32_t end = 0;
};

constexpr uint32_t kRawInfoBytes = 32;     // READ 0x99: pixels at 0, valid area at 4 and 8
constexpr uint32_t kRawLinesDefault = 4;   // when the caller names no line count

// The raw lines of a GetRawDataInfo call: the unit's raw data information, one
// channel or three, and the caller's line count (0: the default).
RawGeometry RawGeometryFrom(const uint8_t* info /* kRawInfoBytes */, bool oneChannel, uint16_t lines);
// The bytes of all raw lines (64 bits: the unit's and the caller's numbers multiply).
uint64_t RawDataBytes(const RawGeometry& g);

// Fills the result entries from `lines` raw lines; `entry` holds the inputs
// on entry (share in hundredths of a percent, window offsets).
void AnalyseRawData(const uint8_t* raw, const RawGeometry& g, uint16_t entry[15]);

}  // namespace kestrel
