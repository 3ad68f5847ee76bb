/*
 * Gives two colour image classes their pixel access and conversions, with the work on the samples
 * done by the pixels functions. A conversion or crop first asks blank_like for the target image
 * and fills it only if there is one, so the caller has to expect null. CColorImg2 keeps its
 * samples in planes and therefore has its own accessors and its own to_color.
 */
#include "ImageFactory.h"
#include "ImageKinds.h"

namespace orv {

void CColorImg::set_pixel(int32_t x, int32_t y, uint32_t value) { pixels::SetColor(raster(), x, y, value); }

uint32_t CColorImg::get_pixel(int32_t x, int32_t y) { return pixels::GetColor(raster(), x, y); }

CImg* CColorImg::to_binary(int32_t threshold) {
    CImg* result = blank_like(1, m_width, m_length);
    if (result) pixels::ColorToBinary(raster(), result->raster(), threshold);
    return result;
}

CImg* CColorImg::to_gray() {
    CImg* result = blank_like(8, m_width, m_length);
    if (result) pixels::ColorToGray(raster(), result->raster());
    return result;
}

// Already colour, so the result is a copy that the caller holds separately from this image, as
// with the other conversions.
CImg* CColorImg::to_color() { return copy(); }

int32_t CColorImg::is_dark(int32_t x, int32_t y, int32_t threshold) {
    return pixels::IsDarkColor(raster(), x, y, threshold);
}

CImg* CColorImg::crop(int32_t x, int32_t y, int32_t width, int32_t length) {
    CImg* result = blank_like(24, width, length);
    // The 3 is the bytes per pixel at 24 bits.
    if (result) pixels::CropBytes(raster(), result->raster(), x, y, 3);
    return result;
}

void CColorImg::append(CImg* image) {
    // Converting first lets an image of another depth be appended to this one.
    if (image) append_converted(image->to_color());
}

void CColorImg2::set_pixel(int32_t x, int32_t y, uint32_t value) { pixels::SetPlanar(raster(), x, y, value); }

uint32_t CColorImg2::get_pixel(int32_t x, int32_t y) { return pixels::GetPlanar(raster(), x, y); }

CImg* CColorImg2::to_color() {
    CImg* result = blank_like(24, m_width, m_length);
    if (result) pixels::PlanarToColor(raster(), result->raster());
    return result;
}

}  // namespace orv
