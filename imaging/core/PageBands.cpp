/*
 * Walks colour lines by the raster's sync to exchange bytes, and cuts a page length into bands by
 * first turning the resolution into a band height.
 */
#include "PageBands.h"

#include <utility>

namespace orv::pixels {

void SwapOuterBytes(const Raster& r) {
    for (int32_t y = 0; y < r.length; ++y) {
        uint8_t* pixel = r.data + static_cast<intptr_t>(y) * r.sync;
        for (int32_t x = 0; x < r.width; ++x, pixel += 3) std::swap(pixel[0], pixel[2]);
    }
}

int32_t BandLines(int32_t yres) {
    // Multiplied in 64 bits so that a large resolution cannot overflow; 300 dpi gives 300000 / 254
    // = 1181 lines.
    const int64_t lines = static_cast<int64_t>(yres) * 1000 / 254;
    return lines > INT32_MAX ? INT32_MAX : static_cast<int32_t>(lines);
}

std::vector<int32_t> BandLengths(int32_t length, int32_t yres) {
    std::vector<int32_t> bands;
    if (length <= 0) return bands;
    const int32_t band = BandLines(yres);
    if (band < 1) {
        bands.push_back(length);
        return bands;
    }
    // At 300 dpi a page of 3000 lines becomes 1181, 1181 and 638.
    bands.assign(static_cast<size_t>(length / band), band);
    if (length % band != 0) bands.push_back(length % band);
    return bands;
}

}  // namespace orv::pixels
