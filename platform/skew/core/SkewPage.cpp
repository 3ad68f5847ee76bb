/*
 * Works out the bytes a line's pixels take and checks that a layout's depth, dimensions and line
 * spacing agree.
 */
#include "SkewPage.h"

namespace skew {

size_t PixelBytes(int32_t width, int32_t bpp) {
    // Rounds up: 9 pixels take 2 bytes.
    if (bpp == 1) return (size_t(width) + 7) / 8;
    return size_t(width) * size_t(bpp / 8);
}

bool IsKnownDepth(int32_t bpp) { return bpp == 1 || bpp == 8 || bpp == 24; }

bool FitsLayout(const PageLayout& layout) {
    if (!IsKnownDepth(layout.bpp) || layout.width <= 0 || layout.length <= 0 || layout.sync <= 0) return false;
    return size_t(layout.sync) >= PixelBytes(layout.width, layout.bpp);
}

}  // namespace skew
