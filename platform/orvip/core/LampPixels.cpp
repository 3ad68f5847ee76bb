#include "LampPixels.h"

#include <algorithm>
#include <new>
#include <vector>

namespace orv::ipcore {

namespace {

constexpr int64_t kDarkestColumn = 16;
constexpr int32_t kGainShift = 16;

}  // namespace

int32_t FlattenLampShadow(const IPImageDesc& page, const IPImageDesc& back) {
    std::vector<int64_t> sums;
    std::vector<int64_t> gains;
    try {
        sums.assign(static_cast<size_t>(back.width), 0);
        gains.assign(static_cast<size_t>(page.width), 0);
    } catch (const std::bad_alloc&) {
        return ip::kErrDataSize;
    }
    const int32_t backSpp = back.spp;
    for (int32_t y = 0; y < back.length; ++y) {
        const uint8_t* line = back.data + static_cast<size_t>(y) * back.sync;
        for (int32_t x = 0; x < back.width; ++x)
            for (int32_t c = 0; c < backSpp; ++c) sums[static_cast<size_t>(x)] += line[x * backSpp + c];
    }
    // Column sums over back.length x spp samples: their ratio is the means'.
    const int64_t samples = int64_t{back.length} * backSpp;
    const int64_t floor = kDarkestColumn * samples;
    const int64_t brightest = std::max(*std::max_element(sums.begin(), sums.end()), floor);
    for (int32_t x = 0; x < page.width; ++x) {
        const int32_t bx = static_cast<int32_t>(int64_t{x} * back.width / page.width);
        const int64_t column = std::max(sums[static_cast<size_t>(bx)], floor);
        gains[static_cast<size_t>(x)] = (brightest << kGainShift) / column;
    }
    const int32_t spp = page.spp;
    const int64_t half = int64_t{1} << (kGainShift - 1);
    for (int32_t y = 0; y < page.length; ++y) {
        uint8_t* line = page.data + static_cast<size_t>(y) * page.sync;
        for (int32_t x = 0; x < page.width; ++x) {
            const int64_t gain = gains[static_cast<size_t>(x)];
            for (int32_t c = 0; c < spp; ++c) {
                uint8_t& sample = line[x * spp + c];
                sample = static_cast<uint8_t>(std::min<int64_t>(255, (sample * gain + half) >> kGainShift));
            }
        }
    }
    return ip::kOk;
}

}  // namespace orv::ipcore
