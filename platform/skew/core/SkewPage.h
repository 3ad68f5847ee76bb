// A page as the skew core reads and writes it: packed lines of 1, 8 or 24
// bits per pixel (24: three samples per pixel), sync bytes apart. Both
// outside-library stand-ins that straighten pages (quillet's rm_slant and
// orvip's RotateImage) describe their buffers this way.
#pragma once

#include <cstddef>
#include <cstdint>

namespace skew {

struct PageLayout {
    int32_t width = 0;   // pixels per line
    int32_t length = 0;  // lines
    int32_t sync = 0;    // bytes from one line to the next
    int32_t bpp = 0;     // 1, 8 or 24
};

// Which pixels are ink (the lines are measured by them), and so which value is white.
struct InkRule {
    bool oneIsInk = true;  // 1 bit: a set bit is ink, else a clear bit is
    uint8_t slice = 128;   // 8 and 24 bits: a pixel whose lightness lies below the slice is ink
};

enum class Outcome {
    Straightened,      // the destination holds the page turned straight (a copy when it was straight)
    NothingToMeasure,  // no lines to measure: the destination holds a copy
    BadBuffer,         // a null source or destination: nothing written
    BadGeometry,       // width, length or sync: a copy of sync x length bytes when they make sense
    BadDepth,          // not 1, 8 or 24 bits: a copy as above
    NoMemory,          // the working memory could not be had: a copy
};

struct Result {
    Outcome outcome = Outcome::BadBuffer;
    double degrees = 0;  // the angle found; positive when the lines fall to the right
};

// Bytes that hold the pixels of one line (the rest of sync is padding).
size_t PixelBytes(int32_t width, int32_t bpp);

// Depth 1, 8 or 24, a positive width and length, sync holding a line.
bool IsKnownDepth(int32_t bpp);
bool FitsLayout(const PageLayout& layout);

// Lightness of a 24-bit pixel, the same whichever way round its samples lie.
inline uint8_t Lightness(const uint8_t* pixel) { return uint8_t((pixel[0] + 2 * pixel[1] + pixel[2]) >> 2); }

}  // namespace skew
