// Turning page pixels by quarter turns, on plain buffers, with no Windows
// header: the rotation steps, whole pages and band by band.
#pragma once

#include <cstdint>

#include "PixelOps.h"

namespace orv::pixels {

// The turn that band mode gives the lines as the unit reads them (0 none,
// 1 clockwise, 2 half, 3 counter-clockwise). A whole page is read turned by
// 180 degrees when `readUpsideDown` ("EnableUpsideDown"), its bands top
// down, so the bands need the window's turn plus a half turn to come out as
// the page would. A window turned automatically (4) or by an unknown value
// is not turned: band mode has no direction detection.
int32_t BandTurn(int32_t orientation, bool readUpsideDown);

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
