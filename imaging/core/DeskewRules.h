// Small rules of the deskew and auto-size steps. Portable: no Windows header.
#pragma once

#include <cstdint>

namespace orv::deskew {

// A slice level from PFS.ini: negative is 0, 256 or more is 255.
int32_t ClampSlice(int32_t value);

// The paper area the pixel library reported, cut to the image. False when
// nothing of it lies inside (handled like the all-zero area).
struct Area {
    int32_t x = 0, y = 0, width = 0, length = 0;
};
bool ClampArea(int32_t imageWidth, int32_t imageLength, Area* area);

}  // namespace orv::deskew
