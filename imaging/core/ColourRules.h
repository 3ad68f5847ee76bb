// Per-pixel rules of the colour steps on interleaved 24-bit lines (red,
// green, blue): the colour matrix, drop-out and enhance-colour, the gray
// value, and the custom tone tables. Portable: no Windows header.
#pragma once

#include <cstdint>

#include "PixelOps.h"

namespace orv::colour {

// Nine integers in row order; each new channel is (row . (R, G, B) + 512) / 1024,
// truncated toward zero, clamped to 0..255, all three from the old values.
void MatrixPixel(const int32_t matrix[9], uint8_t* pixel);
// The sensor-to-sRGB matrix the colour step applies by default ([PFS]
// "SRGB00" .. "SRGB22" unset), in 1/1024.
inline constexpr int32_t kDefaultSrgbMatrix[9] = {1015, 14, -6, -80, 1098, 4, 119, -473, 1377};

// Single precision: saturation 0 and hue -1 when the maximum is 0; hue in
// degrees 0..360.
struct HueSaturation {
    float hue = -1;
    float saturation = 0;
};
HueSaturation HueSaturationOf(uint8_t r, uint8_t g, uint8_t b);

enum class Ink { Red, Green, Blue, Custom };
// 1 red, 2 green, 3 blue, any other value custom.
Ink InkOf(int32_t value);

// Drop-out: red copies R into G and B; green and blue whiten a pixel whose
// maximum is above 60, saturation above 0.3 and hue strictly inside 90..150
// (green) or 210..270 (blue); custom changes nothing.
void DropOutPixel(Ink ink, uint8_t* pixel);
// Enhance: all three take the truncated mean of the two other channels.
void EnhancePixel(Ink ink, uint8_t* pixel);

// (299 R + 587 G + 114 B) / 1000, truncated.
uint8_t GrayOf(uint8_t r, uint8_t g, uint8_t b);

// Calls rule(pixel) on every one of width pixels of every line.
template <typename Rule>
void ForEachPixel(const pixels::Raster& r, Rule rule) {
    for (int32_t y = 0; y < r.length; ++y) {
        uint8_t* line = r.data + static_cast<intptr_t>(y) * r.sync;
        for (int32_t x = 0; x < r.width; ++x) rule(line + 3 * x);
    }
}

// The gray values packed from the start of the same buffer, width bytes per
// line: each write lands at or before the bytes still to be read.
void ColourToGrayInPlace(const pixels::Raster& r);

// Every one of sync x length bytes through the table (padding too).
void MapAllBytes(const pixels::Raster& r, const uint8_t table[256]);
// Width pixels per line, byte k through table k; padding stays.
void MapColourPixels(const pixels::Raster& r, const uint8_t* red, const uint8_t* green, const uint8_t* blue);

}  // namespace orv::colour
