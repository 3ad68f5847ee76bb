// Turning page pixels by quarter turns, on plain buffers, with no Windows
// header: the rotation steps, whole pages and band by band.
#pragma once

#include <cstdint>

#include "PixelOps.h"

namespace orv::pixels {

// Places the lines of `src` into `dst` turned a quarter: source line i is
// line firstLine + i of the page being turned.
//  - clockwise: page line y goes to column dst.width - 1 - y, pixel x to line x;
//  - counter-clockwise: page line y goes to column y, pixel x to line
//    dst.length - 1 - x.
// Whatever falls outside `dst` (lines past its width, pixels past its length)
// is dropped. bpp is 1, 8 or 24 (3-byte groups keep their order). Returns the
// number of source lines that landed in `dst`.
int32_t TurnQuarterInto(const Raster& src, const Raster& dst, int32_t firstLine, int32_t bpp, bool clockwise);

// The whole image turned by 180 degrees in place: lines exchanged from the
// outside in and the `width` pixels of each reversed (a middle line in
// place); line padding stays where it is. `line` is one line of sync bytes.
void TurnHalfInPlace(const Raster& r, int32_t bpp, uint8_t* line);

}  // namespace orv::pixels
