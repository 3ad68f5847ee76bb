/*
 * Renders scan lines by point-sampling a page. renderLines lays whole lines back to back; for
 * each, renderLine works out one row and all column positions, asks the PageSource for one colour
 * per pixel and packs those colours by composition and depth. Nothing is kept between calls, so a
 * side can be rendered in blocks of any size and still join up without a seam.
 */
#include "PageRenderer.h"

#include <cstring>
#include <vector>

namespace plt470sim {

namespace {
// Ordered-dither thresholds of the halftone composition (0..15, scaled ×16 + 8).
constexpr std::uint8_t kBayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Moves the caller's pointer on by one or two bytes. Multiplying by 257 puts the same byte in both
// halves, 0x12 becoming 0x1212, so the two writes are equal.
void putSample(std::uint8_t*& p, std::uint8_t value, bool wide)
{
    if (wide) {
        // 16-bit sample value × 257, little-endian as the host reads words
        *p++ = value;
        *p++ = value;
    } else {
        *p++ = value;
    }
}
}  // namespace

std::int32_t samplePositionY(const ScanWindow& window, std::uint32_t line)
{
    std::uint32_t lines = window.linesPerSide();
    if (window.backSide() && (window.flags & kWindowBackDirection1) && line < lines)
        line = lines - 1 - line;
    return std::int32_t(window.top + std::uint64_t(line) * 1200u / window.yResolution);
}

std::uint8_t monoValue(Rgb colour, MonoChannel channel)
{
    switch (channel) {
    case MonoChannel::Red:
        return colour.r;
    case MonoChannel::Green:
        return colour.g;
    case MonoChannel::Blue:
        return colour.b;
    case MonoChannel::Luma:
        break;
    }
    // The weights add up to 100, so white stays 255 and the result fits a byte; (10, 20, 30) gives
    // 1810 / 100 = 18.
    return std::uint8_t((colour.r * 30 + colour.g * 59 + colour.b * 11) / 100);
}

void renderLine(const PageSource& page, const ScanWindow& window, Side side, std::uint32_t line,
                std::uint8_t* out)
{
    // The 4-bit and 1-bit branches only OR bits in, so the line must start at zero. Any bytes past
    // the last pixel stay zero too.
    std::memset(out, 0, window.bytesPerLine);
    std::int32_t y = samplePositionY(window, line);
    unsigned pixels = window.pixelsPerLine();
    std::vector<std::int32_t> xs(pixels);
    for (unsigned x = 0; x < pixels; ++x)
        xs[x] = samplePositionX(window, x);
    std::vector<Rgb> colours(pixels);
    page.row(side, y, xs, colours.data());
    std::uint8_t invert = window.negative ? 0xFF : 0x00;
    std::uint8_t* p = out;
    switch (window.composition) {
    case Composition::Colour: {
        bool wide = window.bitDepth > 8;
        for (unsigned x = 0; x < pixels; ++x) {
            Rgb c = colours[x];
            putSample(p, c.r ^ invert, wide);
            putSample(p, c.g ^ invert, wide);
            putSample(p, c.b ^ invert, wide);
        }
        break;
    }
    case Composition::Gray: {
        for (unsigned x = 0; x < pixels; ++x) {
            std::uint8_t value = monoValue(colours[x], window.channel) ^ invert;
            if (window.bitDepth == 4) {
                // Two pixels share a byte, the even one in the high half: values 0xAB and 0xCD
                // pack to 0xAC.
                out[x / 2] |= (x % 2) ? (value >> 4) : (value & 0xF0);
            } else {
                putSample(p, value, window.bitDepth > 8);
            }
        }
        break;
    }
    case Composition::Lineart:
    case Composition::Halftone: {
        for (unsigned x = 0; x < pixels; ++x) {
            std::uint8_t value = monoValue(colours[x], window.channel);
            // Halftone thresholds run from 8 to 248, so value 0 is dark and 255 light in every
            // cell. The pattern follows the delivered line number, not the mirrored row.
            unsigned threshold = window.composition == Composition::Lineart
                                     ? window.threshold
                                     : kBayer4[line % 4][x % 4] * 16u + 8u;
            bool dark = value < threshold;
            // A negative window sets the bits of light pixels instead of dark ones. Pixel 10 is
            // bit 0x20 of byte 1.
            if (dark != window.negative)
                out[x / 8] |= std::uint8_t(0x80 >> (x % 8));
        }
        break;
    }
    }
}

Bytes renderLines(const PageSource& page, const ScanWindow& window, Side side, std::uint32_t first,
                  std::uint32_t count)
{
    Bytes data(std::size_t(window.bytesPerLine) * count);
    for (std::uint32_t i = 0; i < count; ++i)
        renderLine(page, window, side, first + i, data.data() + std::size_t(i) * window.bytesPerLine);
    return data;
}

}  // namespace plt470sim
