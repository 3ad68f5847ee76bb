// A packed 1-bit image as the detection hands it over: lines `sync` bytes
// apart, top line first, leftmost pixel in a byte's high bit, 1 = black.
#pragma once

#include <cstdint>

namespace orvbar {

struct BitImage {
    const uint8_t* data = nullptr;
    int width = 0;   // pixels
    int length = 0;  // lines
    int sync = 0;    // bytes per line
    int xres = 0;    // dpi
    int yres = 0;    // dpi

    const uint8_t* Line(int y) const { return data + static_cast<intptr_t>(y) * sync; }
    bool Black(int x, int y) const { return (Line(y)[x >> 3] >> (7 - (x & 7))) & 1; }
};

// A rectangle of pixels, right and bottom exclusive.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
};

}  // namespace orvbar
