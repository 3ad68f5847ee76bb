/*
 * Turns page pixels by quarter and half turns on raw line buffers. BandTurn only computes a
 * direction number; the other two entry points move pixels. The quarter turn goes from one raster
 * into another, so successive bands can fill one page, while the half turn works within one raster
 * with the help of a spare line.
 */
#include "PageTurns.h"

#include <algorithm>
#include <cstring>

namespace orv::pixels {

int32_t BandTurn(int32_t orientation, bool readUpsideDown) {
    const int32_t own = orientation >= 0 && orientation <= 3 ? orientation : 0;
    // Orientation 3 plus the half turn gives (3 + 2) % 4 = 1.
    return (own + (readUpsideDown ? 2 : 0)) % 4;
}

namespace {

uint8_t* LineAt(const Raster& r, int32_t y) { return r.data + static_cast<intptr_t>(y) * r.sync; }

// The pixels of one line in reverse order, from `from` into `to` (which may
// be the same line only through a copy).
void ReverseLine(const uint8_t* from, uint8_t* to, int32_t width, int32_t bpp) {
    if (bpp == 1) {
        for (int32_t x = 0; x < width; ++x) {
            const int32_t source = width - 1 - x;
            const bool black = from[source / 8] & (0x80 >> (source % 8));
            const uint8_t mask = static_cast<uint8_t>(0x80 >> (x % 8));
            // Only the pixel's own bit changes, so the padding bits past the width survive.
            to[x / 8] = black ? static_cast<uint8_t>(to[x / 8] | mask) : static_cast<uint8_t>(to[x / 8] & ~mask);
        }
        return;
    }
    const int32_t bytes = bpp / 8;
    for (int32_t x = 0; x < width; ++x) std::memcpy(to + x * bytes, from + (width - 1 - x) * bytes, bytes);
}

}  // namespace

int32_t TurnQuarterInto(const Raster& src, const Raster& dst, int32_t firstLine, int32_t bpp, bool clockwise) {
    const int32_t pixels = std::min(src.width, dst.length);
    const int32_t bytes = bpp / 8;
    int32_t placed = 0;
    for (int32_t i = 0; i < src.length; ++i) {
        const int64_t pageLine = static_cast<int64_t>(firstLine) + i;
        const int64_t column = clockwise ? dst.width - 1 - pageLine : pageLine;
        if (column < 0 || column >= dst.width) continue;
        const int32_t c = static_cast<int32_t>(column);
        const uint8_t* from = LineAt(src, i);
        for (int32_t x = 0; x < pixels; ++x) {
            const int32_t y = clockwise ? x : dst.length - 1 - x;
            if (bpp == 1)
                SetBit(dst, c, y, (from[x / 8] >> (7 - x % 8)) & 1);
            else
                std::memcpy(LineAt(dst, y) + c * bytes, from + x * bytes, bytes);
        }
        ++placed;
    }
    return placed;
}

void TurnHalfInPlace(const Raster& r, int32_t bpp, uint8_t* line) {
    const int32_t used = bpp == 1 ? (r.width + 7) / 8 : r.width * (bpp / 8);
    for (int32_t top = 0, bottom = r.length - 1; top <= bottom; ++top, --bottom) {
        uint8_t* upper = LineAt(r, top);
        uint8_t* lower = LineAt(r, bottom);
        // The upper line is saved first because it is overwritten before the lower line is built
        // from it.
        std::memcpy(line, upper, used);
        // An odd length leaves one middle line. It is reversed from the copy, since reversing it
        // onto itself would read pixels already replaced.
        if (top == bottom) {
            ReverseLine(line, upper, r.width, bpp);
            break;
        }
        ReverseLine(lower, upper, r.width, bpp);
        ReverseLine(line, lower, r.width, bpp);
    }
}

}  // namespace orv::pixels
