// What the scan information keeps per window and per side. Portable: no
// Windows header.
#pragma once

#include <cstdint>

#include "orv/Abi.h"

namespace orv {

// One side's or one window's geometry and depth; lengths in 1/1200 inch.
struct WindowSettings {
    int32_t xres;
    int32_t yres;
    int32_t left_mud;
    int32_t top_mud;
    int32_t width_mud;
    int32_t length_mud;
    int32_t spp;
    int32_t bps;
    int32_t brightness;
    int32_t contrast;
    int32_t compression_jpeg;
    int32_t drop_out;
    int32_t enhance_color;
    int32_t text_enhanced;
};
ORV_CHECK_SIZE(WindowSettings, 56);

constexpr int kGammaTableBytes = 256;

// The image-processing switches of one window.
struct WindowOptions {
    int32_t erase_back_page;  // level << 16 | on
    int32_t reduce_moire;     // 0, 1 or 2
    int32_t detect_page_type;
    int32_t auto_size;
    int32_t orientation;      // 0 none, 1 90, 2 180, 3 270, 4 automatic
    int32_t deskew;           // 0 off, 1 on, 2 second method
    int32_t remove_lamp;
    int32_t barcode;
    int32_t barcode_type;     // bits
    int32_t auto_resolution;  // the raw value of tag 1964
    int32_t delete_hole;
    int32_t remove_border;
    uint8_t gamma[4][kGammaTableBytes];
};
ORV_CHECK_SIZE(WindowOptions, 1072);

}  // namespace orv
