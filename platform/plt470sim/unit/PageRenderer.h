// Turns what lies on the glass into the bytes the unit delivers for a window:
// point samples at each pixel's top-left corner, converted to the window's
// composition and depth. Tests use the same functions to know, byte for
// byte, what a scan must return.
#pragma once

#include <cstdint>

#include "PageSource.h"
#include "ScanWindow.h"

namespace plt470sim {

// Where pixel `pixel` of a line lies, in 1/1200 inch.
inline std::int32_t samplePositionX(const ScanWindow& window, std::uint32_t pixel)
{
    // 32-bit arithmetic: lines have far fewer than 3.5 million pixels
    return std::int32_t(window.left + pixel * 1200u / window.xResolution);
}
// Where line `line` of one side lies; the back-side pass in direction 1 runs
// from the bottom of the window upward.
std::int32_t samplePositionY(const ScanWindow& window, std::uint32_t line);

// One-channel value of a colour: a luma of 30/59/11 per cent, or one channel.
std::uint8_t monoValue(Rgb colour, MonoChannel channel);

// Fills `out` (window.bytesPerLine bytes) with line `line` of `side`.
// Samples of more than 8 bits are 16-bit little-endian (value × 257);
// lineart sets a bit (first pixel in the top bit) for values below the
// threshold; halftone uses a 4 x 4 ordered dither.
void renderLine(const PageSource& page, const ScanWindow& window, Side side, std::uint32_t line,
                std::uint8_t* out);

// Lines [first, first + count) of one side, back to back.
Bytes renderLines(const PageSource& page, const ScanWindow& window, Side side, std::uint32_t first,
                  std::uint32_t count);

}  // namespace plt470sim
