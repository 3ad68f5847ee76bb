#include "GammaPixels.h"

#include <cstring>

namespace orv::ipcore {

int32_t MapThroughTables(const IPImageDesc& image, const GammaParams& params) {
    if (image.bps != 8) return ip::kErrNotSupported;
    const uint8_t* tables[3] = {params.tables[0], params.tables[1], params.tables[2]};
    for (const uint8_t*& table : tables)
        if (table == nullptr) table = params.tables[0];
    const int32_t spp = image.spp;
    for (int32_t y = 0; y < image.length; ++y) {
        uint8_t* line = image.data + static_cast<intptr_t>(y) * image.sync;
        if (spp == 3) {
            const uint8_t *red = tables[0], *green = tables[1], *blue = tables[2];
            for (int32_t x = 0; x < image.width; ++x) {
                uint8_t* px = line + 3 * x;
                px[0] = red[px[0]], px[1] = green[px[1]], px[2] = blue[px[2]];
            }
            continue;
        }
        if (spp == 1) {
            // Eight samples read and written as one word; each byte maps by itself,
            // so the byte order does not matter.
            const uint8_t* table = tables[0];
            int32_t x = 0;
            for (; x + 8 <= image.width; x += 8) {
                uint64_t word;
                std::memcpy(&word, line + x, 8);
                uint64_t mapped = 0;
                for (int k = 0; k < 8; ++k) mapped |= uint64_t{table[(word >> (8 * k)) & 0xFF]} << (8 * k);
                std::memcpy(line + x, &mapped, 8);
            }
            for (; x < image.width; ++x) line[x] = table[line[x]];
            continue;
        }
        // Each channel its own table, pixel after pixel.
        for (int32_t c = 0; c < spp; ++c) {
            const uint8_t* table = tables[c % 3];
            for (int32_t x = 0; x < image.width; ++x) line[x * spp + c] = table[line[x * spp + c]];
        }
    }
    return ip::kOk;
}

}  // namespace orv::ipcore
