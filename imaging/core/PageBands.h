// The colour byte order the JPEG encoders take, and the cutting of a page
// into bands of 100 mm of paper. Portable: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "PixelOps.h"

namespace orv::pixels {

// Exchanges the first and third byte of every 24-bit pixel of every line, in
// place (the width's pixels of each line; padding untouched). Doing it twice
// gives the lines back as they were.
void SwapOuterBytes(const Raster& r);

// Lines of one band: yres x 1000 / 254 (100 mm of paper), integer division.
// 0 for a resolution of 0 or below.
int32_t BandLines(int32_t yres);

// The lengths of the bands of a page: length / b full bands of b lines, then
// one of length mod b lines when that is not 0. When b is below 1 the whole
// page is one band. A page of no lines (or a negative length) has no band.
std::vector<int32_t> BandLengths(int32_t length, int32_t yres);

}  // namespace orv::pixels
