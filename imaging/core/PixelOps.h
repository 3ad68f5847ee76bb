// Pixel rules of the image kinds, on plain buffers, with no Windows header.
#pragma once

#include <cstdint>

namespace orv::pixels {

// One image's buffer as the pixel rules see it.
struct Raster {
    uint8_t* data = nullptr;
    int32_t width = 0;   // pixels per line
    int32_t length = 0;  // lines
    int32_t sync = 0;    // bytes per line
};

// The kind's default bytes per line for bpp 1, 8 or 24; false when the bpp is
// another value or the result does not fit a signed 32-bit number.
bool DefaultSync(int32_t bpp, int32_t width, int32_t* sync);
// sync x length as a buffer size; false for a negative factor or a size that
// does not fit a signed 32-bit number (the address space is 32-bit).
bool ImageBytes(int32_t sync, int32_t length, uint32_t* bytes);
// Whether an image of the kind can have this layout: a line of sync bytes
// holds at least one line of the kind (DefaultSync), and sync x length is a
// buffer size (ImageBytes). The pixel operations and conversions address every
// line in full, so every factory asks this before it makes an image.
bool LayoutFits(int32_t bpp, int32_t width, int32_t length, int32_t sync);

bool Inside(const Raster& r, int32_t x, int32_t y);

// Pixel access per kind; positions outside the image read 0 and write nothing.
uint32_t GetBit(const Raster& r, int32_t x, int32_t y);
void SetBit(const Raster& r, int32_t x, int32_t y, uint32_t value);
uint32_t GetGray(const Raster& r, int32_t x, int32_t y);
void SetGray(const Raster& r, int32_t x, int32_t y, uint32_t value);
uint32_t GetColor(const Raster& r, int32_t x, int32_t y);
void SetColor(const Raster& r, int32_t x, int32_t y, uint32_t value);
uint32_t GetPlanar(const Raster& r, int32_t x, int32_t y);
void SetPlanar(const Raster& r, int32_t x, int32_t y, uint32_t value);

// Darkness tests: the bit itself; a gray value, or the middle byte of an
// interleaved colour pixel, below the low byte of the threshold.
bool IsDarkBit(const Raster& r, int32_t x, int32_t y);
bool IsDarkGray(const Raster& r, int32_t x, int32_t y, int32_t threshold);
bool IsDarkColor(const Raster& r, int32_t x, int32_t y, int32_t threshold);

// Conversions into a result of the same width and length. Binary results get
// every pixel inside the width written; their line padding is left alone.
void GrayToBinary(const Raster& src, const Raster& dst, int32_t threshold);
void ColorToBinary(const Raster& src, const Raster& dst, int32_t threshold);
void ColorToGray(const Raster& src, const Raster& dst);
void GrayToColor(const Raster& src, const Raster& dst);
void PlanarToColor(const Raster& src, const Raster& dst);

// Every byte of the buffer, line padding included, becomes 255 minus itself.
void Invert(const Raster& r);

// Copies bytesPerPixel x dst.width bytes of each of dst.length lines, starting
// at pixel (x, y) of the source. The region lies inside the source.
void CropBytes(const Raster& src, const Raster& dst, int32_t x, int32_t y, int32_t bytesPerPixel);
// The same for 1-bit images, at any pixel position.
void CropBits(const Raster& src, const Raster& dst, int32_t x, int32_t y);

// In-place cuts. The region lies inside the image; the raster's width, length
// and sync are updated for a compact cut.
void TrimBytes(Raster& r, int32_t x, int32_t y, int32_t w, int32_t h, int32_t bytesPerPixel, bool compact);
void TrimBits(Raster& r, int32_t x, int32_t y, int32_t w, int32_t h, bool compact);
// A compact 1-bit cut from the exact pixel x (TrimBits takes whole bytes):
// line i of the result holds pixels x .. x + w - 1 of line y + i, packed to
// (w + 7) / 8 bytes, the bits past w cleared.
void CutBits(Raster& r, int32_t x, int32_t y, int32_t w, int32_t h);

// 1-bit line repacking to the smallest multiple of the alignment (at least 1)
// that holds a line; nothing happens unless that is shorter than the sync.
void PackLines(Raster& r, int32_t alignment);

// Whole lines of `src` into `dst` from line `firstLine` on: at most the lines
// left in `dst`, and min(sync) bytes each. Returns the lines copied; a first
// line at or past the end copies nothing.
int32_t AppendLines(const Raster& dst, int32_t firstLine, const Raster& src);

// The extreme dark pixels: left, bottom, right and top, each an (x, y) pair in
// `points`. A side without a dark pixel leaves its pair untouched. `scratch`
// receives the scan position of each search.
template <typename IsDark>
void ContentArea(int32_t width, int32_t length, int32_t* scratch, int32_t* points, IsDark isDark) {
    // pos is an (x, y) pair of the scratch record; the inner index runs forwards.
    auto search = [&](bool columns, bool backwards, int32_t* pos, int32_t* pair) {
        const int32_t outerCount = columns ? width : length;
        const int32_t innerCount = columns ? length : width;
        int32_t& outer = columns ? pos[0] : pos[1];
        int32_t& inner = columns ? pos[1] : pos[0];
        const int32_t step = backwards ? -1 : 1;
        for (outer = backwards ? outerCount - 1 : 0; outer >= 0 && outer < outerCount; outer += step) {
            for (inner = 0; inner < innerCount; ++inner) {
                if (isDark(pos[0], pos[1])) {
                    pair[0] = pos[0];
                    pair[1] = pos[1];
                    return;
                }
            }
        }
    };
    search(true, false, scratch, points);           // left
    search(false, true, scratch, points + 2);       // bottom
    search(true, true, scratch + 2, points + 4);    // right
    search(false, false, scratch + 2, points + 6);  // top
}

}  // namespace orv::pixels
