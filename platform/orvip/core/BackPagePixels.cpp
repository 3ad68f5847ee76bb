/*
 * Copies 24-bit pixels from source to dest, turning light, nearly colourless ones white; the
 * source's width and length bound the loops, and each image steps by its own sync.
 */
#include "BackPagePixels.h"

#include <algorithm>

namespace orv::ipcore {

namespace {

constexpr int32_t kLightestSlice = 224;
constexpr int32_t kSliceStep = 10;
constexpr int32_t kSpread = 24;
constexpr int32_t kSpreadStep = 4;

}  // namespace

void EraseShowThrough(const IPImageDesc& dest, const IPImageDesc& source, int32_t level) {
    const int32_t slice = kLightestSlice - kSliceStep * level;
    const int32_t spread = kSpread + kSpreadStep * level;
    for (int32_t y = 0; y < source.length; ++y) {
        const uint8_t* in = source.data + static_cast<size_t>(y) * source.sync;
        uint8_t* out = dest.data + static_cast<size_t>(y) * dest.sync;
        for (int32_t x = 0; x < source.width; ++x, in += 3, out += 3) {
            const int32_t low = std::min({in[0], in[1], in[2]});
            const int32_t high = std::max({in[0], in[1], in[2]});
            // At level 3 slice is 194 and spread 36, so 200, 210, 220 turns white (low 200,
            // difference 20); at level 0 the slice of 224 keeps it.
            const bool showThrough = low >= slice && high - low <= spread;
            const uint8_t r = in[0], g = in[1], b = in[2];
            out[0] = showThrough ? 255 : r;
            out[1] = showThrough ? 255 : g;
            out[2] = showThrough ? 255 : b;
        }
    }
}

}  // namespace orv::ipcore
