// The layout of a Windows BMP file as the image dumps write it. Portable: no
// Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv::bmp {

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;

// False for a bits-per-pixel value other than 1, 8 or 24.
bool Supported(int32_t bpp);
// Offset of the pixel rows: 62 for 1 bit, 1078 for 8, 54 for 24.
uint32_t PixelOffset(int32_t bpp);
// Bytes of one stored row: the line's pixel bytes padded to a multiple of 4.
size_t RowBytes(int32_t width, int32_t bpp);
// Pixels per metre from dots per inch, rounded: (dpi x 10000 + 253) / 254.
int32_t PixelsPerMetre(int32_t dpi);

// File header, info header and palette (white-is-0 for 1 bit, a gray ramp for 8).
std::vector<uint8_t> Headers(int32_t width, int32_t length, int32_t bpp, int32_t xres, int32_t yres);
// One stored row from one image line: 24-bit pixels are written blue first.
void Row(const uint8_t* line, int32_t width, int32_t bpp, uint8_t* row);

}  // namespace orv::bmp
