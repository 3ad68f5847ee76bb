// The record from which page images are made.
#pragma once

#include <cstdint>

#include "orv/Abi.h"

namespace orv {

struct ImageInfo {
    uint8_t* data = nullptr;   // pixels to copy or wrap; may be null for create_image
    int32_t width = 0;         // pixels per line
    int32_t length = 0;        // lines
    int32_t sync = 0;          // bytes per line; 0: the kind's default (create_image only)
    int32_t xres = 0;          // dpi
    int32_t yres = 0;          // dpi
    int32_t bpp = 0;           // 1, 8 or 24
    int32_t color_layout = 0;  // 24 bits: 1 line-planar, anything else interleaved
};
#if defined(_WIN32) && !defined(_WIN64)
ORV_CHECK_SIZE(ImageInfo, 32);
#endif

constexpr int32_t kColorLayoutPlanar = 1;

}  // namespace orv
