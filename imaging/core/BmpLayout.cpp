/*
 * Builds the headers and the stored rows of an uncompressed BMP in memory; it opens no file. The
 * output of Headers goes first, then one block of RowBytes per line, filled by Row. Because the
 * height is written as positive, the last image line has to be stored first. Depths other than 1
 * and 8 are sized as 24 bits, so Supported has to be asked beforehand.
 */
#include "BmpLayout.h"

#include <cstring>

namespace orv::bmp {

namespace {

constexpr uint16_t kMagic = 0x4D42;  // "BM"
constexpr int kGrayEntries = 256;

// Low byte first whatever the host's byte order; bits above the lower 16 are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

size_t LineBytes(int32_t width, int32_t bpp) {
    const size_t w = static_cast<size_t>(width < 0 ? 0 : width);
    if (bpp == 1) return (w + 7) / 8;
    return bpp == 8 ? w : 3 * w;
}

}  // namespace

bool Supported(int32_t bpp) { return bpp == 1 || bpp == 8 || bpp == 24; }

uint32_t PixelOffset(int32_t bpp) {
    // 14 + 40 header bytes plus 4 per palette entry: two entries give 62, 256 give 1078, none
    // gives 54.
    if (bpp == 1) return 62;
    return bpp == 8 ? 1078 : 54;
}

// A 1-bit line of 33 pixels has 5 bytes and is stored in 8.
size_t RowBytes(int32_t width, int32_t bpp) { return (LineBytes(width, bpp) + 3) / 4 * 4; }

// Adding 253 rounds up: 200 dpi is 7874.02 and becomes 7875. The product is 64-bit, so it cannot
// overflow.
int32_t PixelsPerMetre(int32_t dpi) { return static_cast<int32_t>((static_cast<int64_t>(dpi) * 10000 + 253) / 254); }

std::vector<uint8_t> Headers(int32_t width, int32_t length, int32_t bpp, int32_t xres, int32_t yres) {
    std::vector<uint8_t> out;
    out.reserve(PixelOffset(bpp));
    Put16(out, kMagic);
    Put32(out, 0);  // file size: left 0
    Put32(out, 0);  // reserved
    Put32(out, PixelOffset(bpp));
    Put32(out, kInfoHeaderBytes);
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(length));  // positive: rows bottom-up
    Put16(out, 1);                               // planes
    Put16(out, static_cast<uint32_t>(bpp));
    Put32(out, 0);  // no compression
    Put32(out, 0);  // image size
    Put32(out, static_cast<uint32_t>(PixelsPerMetre(xres)));
    Put32(out, static_cast<uint32_t>(PixelsPerMetre(yres)));
    Put32(out, 0);  // colours used
    Put32(out, 0);  // important colours
    if (bpp == 1) {
        Put32(out, 0x00FFFFFF);  // index 0 white
        Put32(out, 0x00000000);  // index 1 black
    } else if (bpp == 8) {
        for (uint32_t i = 0; i < kGrayEntries; ++i) Put32(out, i | i << 8 | i << 16);
    }
    return out;
}

void Row(const uint8_t* line, int32_t width, int32_t bpp, uint8_t* row) {
    const size_t bytes = LineBytes(width, bpp);
    if (bytes == 0) return;  // an image without columns has empty rows (and may have no buffers)
    // Clears the padding too, which the copies below do not reach.
    std::memset(row, 0, RowBytes(width, bpp));
    if (bpp != 24) {
        std::memcpy(row, line, bytes);
        return;
    }
    for (size_t i = 0; i < bytes; i += 3) {
        row[i] = line[i + 2];
        row[i + 1] = line[i + 1];
        row[i + 2] = line[i];
    }
}

}  // namespace orv::bmp
