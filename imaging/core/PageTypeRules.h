// The rules of page-type detection that Retouch applies before it asks
// orvip.dll: the judge levels carried by the scan settings and the colour
// threshold table. Portable: no Windows header.
#pragma once

#include <cstdint>

namespace orv::pagetype {

// Levels L1 and L2 from the page-type parameter (bytes B3 B2 B1 B0): with
// its low 16 bits set, B2 and B3 come from a three-step scale (2 -> 3,
// 3 -> 5, else 2); otherwise they are clamped to 1..7.
struct JudgeLevels {
    int32_t l1 = 1;
    int32_t l2 = 1;
    bool fromThreeSteps = false;  // logged "convert 3 to 7"
};
JudgeLevels LevelsOf(uint32_t pageTypeParameter);

// G2 (top byte) and n (third byte), each clamped to 1..7, from the second
// page-type parameter.
struct GrayLevels {
    int32_t g2 = 1;
    int32_t n = 1;
};
GrayLevels GrayLevelsOf(uint32_t secondParameter);

// The 256-entry colour threshold table for one offset Y.
void ThresholdTable(double yOffset, uint8_t table[256]);

// Lines or pixels in 5 mm at a resolution: dpi x 50 / 254.
int32_t FiveMillimetres(int32_t dpi);

}  // namespace orv::pagetype
