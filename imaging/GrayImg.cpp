/*
 * Answers the pixel operations of an 8-bit page by passing its raster to the shared pixels
 * functions. The conversions and crop first ask blank_like for an image and fill it only if they
 * got one, so callers must expect null.
 */
#include "ImageFactory.h"
#include "ImageKinds.h"

namespace orv {

void CGrayImg::set_pixel(int32_t x, int32_t y, uint32_t value) { pixels::SetGray(raster(), x, y, value); }

uint32_t CGrayImg::get_pixel(int32_t x, int32_t y) { return pixels::GetGray(raster(), x, y); }

CImg* CGrayImg::to_binary(int32_t threshold) {
    CImg* result = blank_like(1, m_width, m_length);
    if (result) pixels::GrayToBinary(raster(), result->raster(), threshold);
    return result;
}

CImg* CGrayImg::to_gray() { return copy(); }

CImg* CGrayImg::to_color() {
    CImg* result = blank_like(24, m_width, m_length);
    if (result) pixels::GrayToColor(raster(), result->raster());
    return result;
}

int32_t CGrayImg::is_dark(int32_t x, int32_t y, int32_t threshold) {
    return pixels::IsDarkGray(raster(), x, y, threshold);
}

CImg* CGrayImg::crop(int32_t x, int32_t y, int32_t width, int32_t length) {
    CImg* result = blank_like(8, width, length);
    if (result) pixels::CropBytes(raster(), result->raster(), x, y, 1);
    return result;
}

void CGrayImg::append(CImg* image) {
    // A 1-bit image answers null to to_gray, so append_converted can be handed null here.
    if (image) append_converted(image->to_gray());
}

}  // namespace orv
