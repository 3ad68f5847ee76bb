// How the scan stage cuts a page into block images: blocks of at most 100 mm
// of lines, rounded down to a multiple of 100 lines above 100.
#pragma once

#include <cstdint>

namespace glassbed {

// Bytes of one line as the scan stage lays it out: 3 per pixel at 24 bits,
// one per pixel otherwise.
int32_t ScanLineBytes(int32_t width, int32_t bpp);

// The lines of one block for a page of `lines` at `yres` dpi: the smaller of
// the page and 100 mm; cut to a multiple of 100 when above 100 and `round` is
// set (the device stage; the simulation does not round).
int32_t BlockLines(int32_t lines, int32_t yres, bool round);

// A length in 1/unit inch at 150 dpi (the back side for lamp removal).
int32_t At150Dpi(int32_t length, int32_t unit);

}  // namespace glassbed
