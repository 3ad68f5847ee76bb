/*
 * Clamps a level to 0..255 and intersects an area with the image rectangle, refusing an empty
 * result.
 */
#include "DeskewRules.h"

#include <algorithm>

namespace orv::deskew {

int32_t ClampSlice(int32_t value) { return std::clamp(value, 0, 255); }

bool ClampArea(int32_t imageWidth, int32_t imageLength, Area* area) {
    // 64-bit ends: x + width may overflow 32 bits with what a library reports.
    const int64_t left = std::max<int64_t>(area->x, 0);
    const int64_t top = std::max<int64_t>(area->y, 0);
    const int64_t right = std::min<int64_t>(int64_t(area->x) + area->width, imageWidth);
    const int64_t bottom = std::min<int64_t>(int64_t(area->y) + area->length, imageLength);
    // x = -10 with width 50 on an image 30 wide gives 0..30. An area that merely touches an edge
    // is empty, and *area then keeps its old values.
    if (right <= left || bottom <= top) return false;
    *area = {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
             static_cast<int32_t>(bottom - top)};
    return true;
}

}  // namespace orv::deskew
