/*
 * Implements the 1-bit image by handing its raster to the bit routines in pixels.
 */
#include "ImageFactory.h"
#include "ImageKinds.h"

namespace orv {

void CBinaryImg::set_pixel(int32_t x, int32_t y, uint32_t value) { pixels::SetBit(raster(), x, y, value); }

uint32_t CBinaryImg::get_pixel(int32_t x, int32_t y) { return pixels::GetBit(raster(), x, y); }

// The threshold is ignored because the pixels are already 1-bit, and the caller gets a separate
// image.
CImg* CBinaryImg::to_binary(int32_t) { return copy(); }

int32_t CBinaryImg::is_dark(int32_t x, int32_t y, int32_t) { return pixels::IsDarkBit(raster(), x, y); }

CImg* CBinaryImg::crop(int32_t x, int32_t y, int32_t width, int32_t length) {
    CImg* result = blank_like(1, width, length);
    if (result) pixels::CropBits(raster(), result->raster(), x, y);
    return result;
}

#ifdef ORV_TOOL_IMAGES
// The tools' build leaves a 1-bit image as it is.
void CBinaryImg::trim(int32_t, int32_t, int32_t, int32_t, int32_t) {}
#else
// TrimBits changes only the local raster's fields, so the new size and sync must be copied back to
// the members.
void CBinaryImg::trim(int32_t x, int32_t y, int32_t width, int32_t length, int32_t compact) {
    pixels::Raster r = raster();
    pixels::TrimBits(r, x, y, width, length, compact != 0);
    m_width = r.width;
    m_length = r.length;
    m_sync = r.sync;
}

// Packing leaves width and length alone, so only m_sync is copied back.
void CBinaryImg::pack_lines(int32_t alignment) {
    pixels::Raster r = raster();
    pixels::PackLines(r, alignment);
    m_sync = r.sync;
}
#endif

}  // namespace orv
