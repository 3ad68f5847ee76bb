/*
 * Changes interleaved pixels in the buffer they arrive in, first by rules for one pixel, then by
 * loops over a raster whose lines lie sync bytes apart. DropOutPixel decides on the result of
 * HueSaturationOf, and ColourToGrayInPlace applies GrayOf. Nothing here allocates or reports an
 * error.
 */
#include "ColourRules.h"

#include <algorithm>

namespace orv::colour {

void MatrixPixel(const int32_t matrix[9], uint8_t* pixel) {
    // A copy, because pixel[0] is overwritten before the other two channels are computed.
    const int32_t rgb[3] = {pixel[0], pixel[1], pixel[2]};
    for (int c = 0; c < 3; ++c) {
        const int32_t* row = matrix + 3 * c;
        // The 512 rounds positive sums to the nearest: white through the first default row is
        // (1023 * 255 + 512) / 1024 = 255.
        const int32_t value = (row[0] * rgb[0] + row[1] * rgb[1] + row[2] * rgb[2] + 512) / 1024;
        pixel[c] = static_cast<uint8_t>(std::clamp(value, 0, 255));
    }
}

HueSaturation HueSaturationOf(uint8_t r, uint8_t g, uint8_t b) {
    const float red = r, green = g, blue = b;
    const float max = std::max({red, green, blue});
    const float min = std::min({red, green, blue});
    HueSaturation hs;
    if (max == 0) return hs;
    const float delta = max - min;
    hs.saturation = delta / max;
    // A gray pixel (delta 0) gets no meaningful hue; it has saturation 0 and
    // so is never dropped.
    if (delta == 0) {
        hs.hue = 0;
        return hs;
    }
    float hue;
    if (red == max)
        hue = (green - blue) / delta;
    else if (green == max)
        hue = (blue - red) / delta + 2;
    else
        hue = (red - green) / delta + 4;
    hue *= 60;
    // Happens when red is the maximum and blue exceeds green: (255, 0, 128) gives about -30 and
    // becomes about 330.
    if (hue < 0) hue += 360;
    hs.hue = hue;
    return hs;
}

Ink InkOf(int32_t value) {
    switch (value) {
    case 1: return Ink::Red;
    case 2: return Ink::Green;
    case 3: return Ink::Blue;
    default: return Ink::Custom;
    }
}

void DropOutPixel(Ink ink, uint8_t* pixel) {
    // Red takes no hue test: (200, 40, 40) becomes (200, 200, 200), as light as its red channel.
    if (ink == Ink::Red) {
        pixel[1] = pixel[2] = pixel[0];
        return;
    }
    if (ink == Ink::Custom) return;
    // Dark pixels stay whatever their hue: with green ink (0, 60, 0) is kept, while (0, 61, 0),
    // hue 120 and saturation 1, turns white.
    if (std::max({pixel[0], pixel[1], pixel[2]}) <= 60) return;
    const HueSaturation hs = HueSaturationOf(pixel[0], pixel[1], pixel[2]);
    const float low = ink == Ink::Green ? 90.0f : 210.0f;
    const float high = ink == Ink::Green ? 150.0f : 270.0f;
    if (hs.saturation > 0.3f && hs.hue > low && hs.hue < high) pixel[0] = pixel[1] = pixel[2] = 255;
}

void EnhancePixel(Ink ink, uint8_t* pixel) {
    int32_t a, b;
    switch (ink) {
    case Ink::Red: a = pixel[1], b = pixel[2]; break;
    case Ink::Green: a = pixel[0], b = pixel[2]; break;
    case Ink::Blue: a = pixel[0], b = pixel[1]; break;
    default: return;
    }
    pixel[0] = pixel[1] = pixel[2] = static_cast<uint8_t>((a + b) / 2);
}

// The weights add up to 1000, so a pixel with equal channels keeps its value and the result fits a
// byte.
uint8_t GrayOf(uint8_t r, uint8_t g, uint8_t b) { return static_cast<uint8_t>((299 * r + 587 * g + 114 * b) / 1000); }

void ColourToGrayInPlace(const pixels::Raster& r) {
    for (int32_t y = 0; y < r.length; ++y) {
        const uint8_t* in = r.data + static_cast<intptr_t>(y) * r.sync;
        // Output lines are width bytes apart, not sync. The raster is const and keeps its old
        // sync, so the caller has to account for the new pitch.
        uint8_t* out = r.data + static_cast<intptr_t>(y) * r.width;
        for (int32_t x = 0; x < r.width; ++x) out[x] = GrayOf(in[3 * x], in[3 * x + 1], in[3 * x + 2]);
    }
}

void MapAllBytes(const pixels::Raster& r, const uint8_t table[256]) {
    uint32_t bytes = 0;
    // When no byte count can be had, the raster stays as it was.
    if (!pixels::ImageBytes(r.sync, r.length, &bytes)) return;
    for (uint32_t i = 0; i < bytes; ++i) r.data[i] = table[r.data[i]];
}

void MapColourPixels(const pixels::Raster& r, const uint8_t* red, const uint8_t* green, const uint8_t* blue) {
    ForEachPixel(r, [&](uint8_t* p) {
        p[0] = red[p[0]];
        p[1] = green[p[1]];
        p[2] = blue[p[2]];
    });
}

}  // namespace orv::colour
