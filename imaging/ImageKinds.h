// The four kinds of page image: 1-bit, gray, interleaved colour and line-planar
// colour. Each answers the pixel rules of its own layout.
#pragma once

#include "Img.h"

namespace orv {

class CBinaryImg final : public CImg {
public:
    void destroy() override { delete this; }
    void set_pixel(int32_t x, int32_t y, uint32_t value) override;
    uint32_t get_pixel(int32_t x, int32_t y) override;
    CImg* to_binary(int32_t threshold) override;
    CImg* to_gray() override { return nullptr; }
    CImg* to_color() override { return nullptr; }
    int32_t is_dark(int32_t x, int32_t y, int32_t threshold) override;
    // Any pixel position: the region need not start on a byte.
    CImg* crop(int32_t x, int32_t y, int32_t width, int32_t length) override;
    void invert() override {}
    void trim(int32_t x, int32_t y, int32_t width, int32_t length, int32_t compact) override;
#ifndef ORV_TOOL_IMAGES
    void pack_lines(int32_t alignment) override;
#endif
};

class CGrayImg final : public CImg {
public:
    void destroy() override { delete this; }
    void set_pixel(int32_t x, int32_t y, uint32_t value) override;
    uint32_t get_pixel(int32_t x, int32_t y) override;
    CImg* to_binary(int32_t threshold) override;
    CImg* to_gray() override;
    CImg* to_color() override;
    int32_t is_dark(int32_t x, int32_t y, int32_t threshold) override;
    CImg* crop(int32_t x, int32_t y, int32_t width, int32_t length) override;
    void append(CImg* image) override;
};

// Interleaved: three bytes per pixel.
class CColorImg : public CImg {
public:
    // Every kind overrides destroy, so here the object is exactly a CColorImg.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
    void destroy() override { delete this; }
#pragma GCC diagnostic pop
    void set_pixel(int32_t x, int32_t y, uint32_t value) override;
    uint32_t get_pixel(int32_t x, int32_t y) override;
    CImg* to_binary(int32_t threshold) override;
    CImg* to_gray() override;
    CImg* to_color() override;
    int32_t is_dark(int32_t x, int32_t y, int32_t threshold) override;
    CImg* crop(int32_t x, int32_t y, int32_t width, int32_t length) override;
    void append(CImg* image) override;
};

// Line-planar: each line holds three planes of sync / 3 bytes. The operations
// it inherits address the buffer as interleaved bytes, as the device code expects.
class CColorImg2 final : public CColorImg {
public:
    void destroy() override { delete this; }
    void set_pixel(int32_t x, int32_t y, uint32_t value) override;
    uint32_t get_pixel(int32_t x, int32_t y) override;
    CImg* to_color() override;
    int32_t color_layout() const override { return kColorLayoutPlanar; }
};

}  // namespace orv
