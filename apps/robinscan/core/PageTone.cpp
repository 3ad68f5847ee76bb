/*
 * Turns a scanned page upright and brings its levels to display tone, both in the caller's buffer.
 */
#include "PageTone.h"

#include "ColourRules.h"
#include "PageTurns.h"
#include "ToneCurves.h"

namespace robinscan {

namespace {
constexpr int32_t kDefaultBrightness = 128, kDefaultContrast = 4;
}

void ApplyDefaultTone(Mode mode, std::vector<uint8_t>& pixels) {
    if (mode == Mode::Lineart) return;
    uint8_t table[256];
    orv::tone::ToneTable(orv::tone::Curve::First, orv::tone::ToneKeys(), kDefaultBrightness, kDefaultContrast, table);
    if (mode == Mode::Colour) {
        // The matrix mixes the three samples of a pixel, so it must see them before the curve
        // changes each on its own; a trailing part of a pixel is left out of it.
        for (size_t i = 0; i + 3 <= pixels.size(); i += 3) orv::colour::MatrixPixel(orv::colour::kDefaultSrgbMatrix, &pixels[i]);
    }
    for (uint8_t& v : pixels) v = table[v];
}

bool TurnUpright(const LineFormat& format, std::vector<uint8_t>& page) {
    const uint32_t bpp = format.bitsPerPixel;
    // Compared in 64 bits so that large sizes cannot wrap; 11 one-bit pixels need (11 + 7) / 8 = 2
    // bytes a line.
    if ((bpp != 1 && bpp != 8 && bpp != 24) || format.bytesPerLine < (uint64_t(format.pixels) * bpp + 7) / 8 ||
        format.bytesPerLine > INT32_MAX || format.pixels > INT32_MAX || format.lines > INT32_MAX ||
        page.size() < uint64_t(format.bytesPerLine) * format.lines)
        return false;
    orv::pixels::Raster raster;
    raster.data = page.data();
    raster.width = int32_t(format.pixels);
    raster.length = int32_t(format.lines);
    raster.sync = int32_t(format.bytesPerLine);
    // Working space of one line for the turn.
    std::vector<uint8_t> line(format.bytesPerLine);
    orv::pixels::TurnHalfInPlace(raster, int32_t(bpp), line.data());
    return true;
}

}  // namespace robinscan
