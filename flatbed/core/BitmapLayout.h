// An uncompressed Windows bitmap as the simulation reads it: the 14-byte file
// header and the 40-byte information header give the size and depth; the
// palette (2 or 256 entries) and the lines, bottom line first, follow at once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace glassbed::bmp {

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;
constexpr size_t kHeaderBytes = kFileHeaderBytes + kInfoHeaderBytes;
constexpr int32_t kFail = static_cast<int32_t>(0x80004005);  // E_FAIL

struct BitmapLayout {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bpp = 0;            // 1, 8 or 24
    int32_t xdpi = 0;           // pixels per metre x 254 / 10000, rounded up
    int32_t ydpi = 0;
    int32_t sync = 0;           // bytes per line, a multiple of 4
    uint32_t palette_bytes = 0; // 8, 1024 or 0
    uint32_t data_offset = 0;   // headers + palette
    uint32_t data_bytes = 0;    // sync x height
};

// 0, or kFail for a file that does not start with "BM", a depth other than 1,
// 8 or 24, a width or height of 0 or below, a data size beyond 32 bits, or
// lines that would lie beyond `fileSize`.
int32_t ParseBitmapHeaders(const uint8_t* headers, size_t size, uint64_t fileSize, BitmapLayout* out);

// Turns the lines (already top line first) into what the images hold: red,
// green, blue at 24 bits; at 1 and 8 bits inverted unless the palette's first
// entry has the blue byte the depth expects (255 at 1 bit, 0 at 8 bits).
void FinishBitmapData(uint8_t* data, const BitmapLayout& layout, uint8_t firstPaletteBlue);

// Copies the smaller of both line counts, each line the smaller of both line sizes.
void CopyBitmapLines(const uint8_t* data, const BitmapLayout& layout, uint8_t* target, int32_t targetSync,
                     int32_t targetLines);

}  // namespace glassbed::bmp
