// 1-bit pages for the direction recognition's tests and benchmark: running
// English text drawn with a TrueType font, and pages without text (blank,
// a dithered photo, a ruled form). Written by rules of their own, never by
// the recognition's code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morreltest {

class OutlineFont;

// Packed lines, first pixel in the high bit, 1 = black.
struct BitPage {
    int32_t width = 0;
    int32_t length = 0;
    int32_t sync = 0;
    int32_t dpi = 0;
    std::vector<uint8_t> bits;

    bool Black(int32_t x, int32_t y) const { return bits[size_t(y) * sync + x / 8] & (0x80 >> (x % 8)); }
    void SetBlack(int32_t x, int32_t y) { bits[size_t(y) * sync + x / 8] |= uint8_t(0x80 >> (x % 8)); }
};

// A white page; sync is rounded up to 4 bytes as the image library lays lines.
BitPage BlankPage(double widthInches, double lengthInches, int32_t dpi);

// Text of `points` size filling the page within margins of `marginInches`,
// lines 1.2 times the size apart, a blank line between paragraphs.
BitPage TextPage(const OutlineFont& font, double points, int32_t dpi, double widthInches, double lengthInches,
                 double marginInches = 0.75);

// One line of text of `points` size on a page just large enough for it (the
// font's ascender to its descender), the pen starting at the left edge.
BitPage TextLine(const OutlineFont& font, double points, int32_t dpi, const std::string& text);

// A photo-like picture (soft shapes over a gradient) dithered with an 8 x 8
// ordered matrix, filling the page within the margins.
BitPage DitheredPhotoPage(double widthInches, double lengthInches, int32_t dpi);

// A form of ruled boxes: horizontal and vertical rules, no text.
BitPage RuledFormPage(double widthInches, double lengthInches, int32_t dpi);

// The page with its content turned `degrees` (0, 90, 180, 270) clockwise.
BitPage Turned(const BitPage& page, int degrees);

// Where the fonts of the tests lie on this machine (Debian's fonts-dejavu-core
// and fonts-liberation); under Wine the same files through drive Z:.
std::string FontPath(const std::string& file);

// Portable bitmap (P4) of the page, for the peer tools of the benchmark.
bool WritePbm(const BitPage& page, const std::string& path);

}  // namespace morreltest
