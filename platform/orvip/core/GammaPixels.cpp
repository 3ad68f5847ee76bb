#include "GammaPixels.h"

namespace orv::ipcore {

int32_t MapThroughTables(const IPImageDesc& image, const GammaParams& params) {
    if (image.bps != 8) return ip::kErrNotSupported;
    const uint8_t* tables[3] = {params.tables[0], params.tables[1], params.tables[2]};
    for (const uint8_t*& table : tables)
        if (table == nullptr) table = params.tables[0];
    const int32_t samples = image.width * image.spp;
    for (int32_t y = 0; y < image.length; ++y) {
        uint8_t* line = image.data + static_cast<intptr_t>(y) * image.sync;
        for (int32_t i = 0; i < samples; ++i) line[i] = tables[i % image.spp][line[i]];
    }
    return ip::kOk;
}

}  // namespace orv::ipcore
