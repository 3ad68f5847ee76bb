#include "LampPixels.h"

#include <new>
#include <vector>

namespace orv::ipcore {

namespace {

// The back image's level for one page sample.
uint8_t BackLevel(const uint8_t* pixel, int32_t backSpp, int32_t pageSpp, int32_t channel) {
    if (backSpp == 1) return pixel[0];
    if (pageSpp == 3) return pixel[channel];
    return static_cast<uint8_t>((30 * pixel[0] + 59 * pixel[1] + 11 * pixel[2]) / 100);
}

}  // namespace

int32_t CancelAmbientLight(const IPImageDesc& page, const IPImageDesc& back) {
    const int32_t spp = page.spp;
    const size_t samples = static_cast<size_t>(page.width) * spp;
    std::vector<int32_t> columns;
    std::vector<uint8_t> room;  // what the back line under the page line takes off each sample
    try {
        columns.assign(static_cast<size_t>(page.width), 0);
        room.assign(samples, 0);
    } catch (const std::bad_alloc&) {
        return ip::kErrDataSize;
    }
    for (int32_t x = 0; x < page.width; ++x)
        columns[static_cast<size_t>(x)] = static_cast<int32_t>(int64_t{x} * back.width / page.width);
    int32_t roomLine = -1;
    for (int32_t y = 0; y < page.length; ++y) {
        // Page lines under one back line (the page's resolution above 150 dpi) share its levels.
        const int32_t by = static_cast<int32_t>(int64_t{y} * back.length / page.length);
        if (by != roomLine) {
            const uint8_t* backLine = back.data + static_cast<size_t>(by) * back.sync;
            for (int32_t x = 0; x < page.width; ++x) {
                const uint8_t* pixel = backLine + static_cast<size_t>(columns[static_cast<size_t>(x)]) * back.spp;
                for (int32_t c = 0; c < spp; ++c)
                    room[static_cast<size_t>(x) * spp + c] = BackLevel(pixel, back.spp, spp, c);
            }
            roomLine = by;
        }
        uint8_t* line = page.data + static_cast<size_t>(y) * page.sync;
        for (size_t i = 0; i < samples; ++i) line[i] = static_cast<uint8_t>(line[i] > room[i] ? line[i] - room[i] : 0);
    }
    return ip::kOk;
}

}  // namespace orv::ipcore
