// A page's rows as a Windows device-independent bitmap: what a native
// transfer hands over and what a BMP file holds after its file header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv::twainbridge {

struct RowImage {
    uint32_t width = 0;        // pixels
    uint32_t length = 0;       // rows
    uint16_t bitsPerPixel = 0; // 1, 8 (gray, 0 is black) or 24 (R, G, B)
    uint32_t xdpi = 0, ydpi = 0;

    size_t RowBytes() const { return (static_cast<size_t>(width) * bitsPerPixel + 7) / 8; }
};

// Whether rows a driver describes can be handed out: 1 or 8 bits a sample,
// one sample or three of 8 bits, some width, and a row and (when the length
// is known, not 0) a page of at most maxBytes. Sizes in 64 bits, so that no
// description wraps a 32-bit product.
bool PageLayoutFits(uint32_t width, uint32_t length, uint16_t bitsPerSample, uint16_t samplesPerPixel,
                    uint64_t maxBytes);

// The DIB (BITMAPINFOHEADER, palette for 1 and 8 bits, bottom-up rows padded
// to 4 bytes, BGR for 24 bits) of `length` top-down rows of RowBytes each in
// `rows`; rows the buffer lacks are white. Empty for a layout it cannot hold.
std::vector<uint8_t> BuildDib(const RowImage& image, const uint8_t* rows, size_t size);

// A BMP file: the 14-byte file header, then the DIB. Empty for an empty DIB.
std::vector<uint8_t> BmpFile(const std::vector<uint8_t>& dib);

// The other way: a DIB of 1, 8 or 24 bits as top-down rows (RGB for 24 bits;
// 1 and 8 bits as levels where 0 is black when the palette's first entry is
// darker than its last, else as they come, with `blackIsZero` false). False
// for a DIB it cannot read within `size`.
bool ReadDib(const uint8_t* dib, size_t size, RowImage* image, std::vector<uint8_t>* rows, bool* blackIsZero);

}  // namespace orv::twainbridge
