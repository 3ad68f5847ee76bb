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

// Fills the result entries from `lines` raw lines; `entry` holds the inputs
// on entry (share in hundredths of a percent, window offsets).
void AnalyseRawData(const uint8_t* raw, const RawGeometry& g, uint16_t entry[15]);

}  // namespace kestrel
