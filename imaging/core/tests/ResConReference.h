// COrvResCon's reduction written one sample at a time from its rule, to
// hold the converter against (its tests and the resolution bench).
#pragma once

#include <cstdint>
#include <vector>

namespace orv::resconref {

// The reduction as its rule reads, one sample at a time: each line added to
// signed 16-bit sums, at a group's last line the sums divided by the count
// (truncating) into the line, then across: each channel summed in 16 bits
// over a group of pixels and divided by its size.
struct PlainReduction {
    std::vector<int16_t> across, down;
    std::vector<int16_t> sums;
    int16_t count = 0;
    size_t position = 0;
    int32_t reduce(std::vector<uint8_t>& src, int32_t width, int32_t lines, int32_t spp, std::vector<uint8_t>& dst,
                   int32_t dstWidth) {
        int32_t written = 0;
        for (int32_t y = 0; y < lines && position < down.size(); ++y, ++position) {
            uint8_t* line = &src[static_cast<size_t>(y) * width * spp];
            for (int32_t i = 0; i < width * spp; ++i) sums[i] = static_cast<int16_t>(sums[i] + line[i]);
            count = static_cast<int16_t>(count + 1);
            if (down[position] == 0) continue;
            for (int32_t i = 0; i < width * spp; ++i) line[i] = static_cast<uint8_t>(sums[i] / count), sums[i] = 0;
            count = 0;
            int16_t sum[3] = {0, 0, 0}, inGroup = 0;
            int32_t o = 0;
            for (int32_t k = 0; k < width && k < static_cast<int32_t>(across.size()); ++k) {
                for (int32_t c = 0; c < spp; ++c) sum[c] = static_cast<int16_t>(sum[c] + line[k * spp + c]);
                inGroup = static_cast<int16_t>(inGroup + 1);
                if (across[static_cast<size_t>(k)] == 0) continue;
                for (int32_t c = 0; c < spp && o < dstWidth * spp; ++c, ++o)
                    dst[static_cast<size_t>(written) * dstWidth * spp + o] = static_cast<uint8_t>(sum[c] / inGroup);
                sum[0] = sum[1] = sum[2] = 0;
                inGroup = 0;
            }
            ++written;
        }
        return written;
    }
};

}  // namespace orv::resconref
