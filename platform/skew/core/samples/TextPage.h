// Generated pages of text for the tests and the benchmark of the skew core:
// lines of word-like marks in paragraphs, turned by a known angle about the
// page's centre. The page is drawn straight at four times its resolution and
// every pixel of the turned page averages nine points of that drawing, so
// the angle comes from this drawing alone, not from the core's own turn.
#pragma once

#include <cstdint>
#include <vector>

namespace skew::samples {

struct TextPageShape {
    double widthInches = 8.27;   // A4
    double lengthInches = 11.69;
    int32_t dpi = 200;
    double points = 10;  // size of the type
    uint32_t seed = 1;   // which words and paragraphs
};

// An 8-bit gray page, one byte per pixel, no padding.
struct GrayPage {
    int32_t width = 0, length = 0;
    std::vector<uint8_t> pixels;
};

constexpr uint8_t kPaper = 242;
constexpr uint8_t kInk = 24;

// The page turned by degrees about its centre; positive degrees make the
// lines fall to the right. Uncovered corners are paper.
GrayPage TextPage(const TextPageShape& shape, double degrees);

// Lines of sync bytes of the gray page as 1 bit (a pixel darker than
// threshold is ink; oneIsInk says which bit ink is), 8 bits, or 24 bits
// (three equal samples per pixel); padding bytes are 0. AlignedSync: the
// four-byte aligned sync of a width.
int32_t AlignedSync(int32_t width, int32_t bpp);
std::vector<uint8_t> ToOneBit(const GrayPage& page, int32_t sync, bool oneIsInk, uint8_t threshold = 128);
std::vector<uint8_t> ToEightBit(const GrayPage& page, int32_t sync);
std::vector<uint8_t> ToColour(const GrayPage& page, int32_t sync);

}  // namespace skew::samples
