/*
 * Checks a bitmap file's headers, computes where its pixel data lies, and converts and copies that
 * data. ParseBitmapHeaders has to succeed first, because the other two functions take their loop
 * bounds from its layout and cannot check the buffers. FinishBitmapData works in place and must
 * run once per buffer: a second run would undo the first.
 */
#include "BitmapLayout.h"

#include <algorithm>
#include <cstring>

namespace glassbed::bmp {

namespace {

// Put together byte by byte, so the little-endian file value is read correctly at any alignment.
int32_t Int32At(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// An inch is 0.0254 m, and the division rounds up to recover the dpi lost in the stored whole
// number: 11811 gives (2999994 + 9999) / 10000 = 300. The 64-bit product cannot overflow.
int32_t DpiOf(int32_t pixelsPerMetre) {
    return static_cast<int32_t>((static_cast<int64_t>(pixelsPerMetre) * 254 + 9999) / 10000);
}

}  // namespace

int32_t ParseBitmapHeaders(const uint8_t* headers, size_t size, uint64_t fileSize, BitmapLayout* out) {
    if (headers == nullptr || out == nullptr || size < kHeaderBytes) return kFail;
    if (headers[0] != 0x42 || headers[1] != 0x4D) return kFail;
    const uint8_t* info = headers + kFileHeaderBytes;
    BitmapLayout layout;
    layout.width = Int32At(info + 4);
    layout.height = Int32At(info + 8);
    layout.bpp = info[14] | info[15] << 8;
    layout.xdpi = DpiOf(Int32At(info + 24));
    // A negative height, which marks a top-down bitmap, is refused too.
    layout.ydpi = DpiOf(Int32At(info + 28));
    // The header values size the buffer: nothing the file cannot back is believed.
    if (layout.width <= 0 || layout.height <= 0) return kFail;
    int64_t sync = 0;
    switch (layout.bpp) {
    case 1:
        layout.palette_bytes = 8;
        // Lines are padded to whole groups of 4 bytes: 10 pixels at 1 bit need 2 bytes and take up
        // 4.
        sync = ((static_cast<int64_t>(layout.width) + 7) / 8 + 3) & ~int64_t{3};
        break;
    case 8:
        layout.palette_bytes = 1024;
        sync = (static_cast<int64_t>(layout.width) + 3) & ~int64_t{3};
        break;
    case 24:
        layout.palette_bytes = 0;
        sync = (static_cast<int64_t>(layout.width) * 3 + 3) & ~int64_t{3};
        break;
    default:
        return kFail;
    }
    // The line size first: a product of two numbers near 2^32 would not fit 64 bits.
    if (sync > INT32_MAX) return kFail;
    const int64_t dataBytes = sync * layout.height;
    if (dataBytes > INT32_MAX) return kFail;
    layout.sync = static_cast<int32_t>(sync);
    // Computed from the header and palette sizes; the offset stored in the file is not read.
    layout.data_offset = static_cast<uint32_t>(kHeaderBytes + layout.palette_bytes);
    layout.data_bytes = static_cast<uint32_t>(dataBytes);
    // Added in 64 bits, so the sum cannot wrap and slip under the file size.
    if (static_cast<uint64_t>(layout.data_offset) + layout.data_bytes > fileSize) return kFail;
    *out = layout;
    return 0;
}

// Turns 24-bit pixels from blue-green-red into red-green-blue, leaving the line padding alone. At
// 1 and 8 bits it may invert every byte, padding included.
void FinishBitmapData(uint8_t* data, const BitmapLayout& layout, uint8_t firstPaletteBlue) {
    const size_t total = layout.data_bytes;
    if (layout.bpp == 24) {
        for (int32_t y = 0; y < layout.height; ++y) {
            uint8_t* line = data + static_cast<size_t>(y) * layout.sync;
            for (int32_t x = 0; x < layout.width; ++x) std::swap(line[x * 3], line[x * 3 + 2]);
        }
        return;
    }
    // 1 is black at 1 bit, 0 is black at 8 bits.
    const bool invert = layout.bpp == 1 ? firstPaletteBlue != 255 : firstPaletteBlue != 0;
    if (invert)
        for (size_t i = 0; i < total; ++i) data[i] = static_cast<uint8_t>(~data[i]);
}

// Copies the part both sides have room for, in the same line order; target bytes beyond it stay as
// they were.
void CopyBitmapLines(const uint8_t* data, const BitmapLayout& layout, uint8_t* target, int32_t targetSync,
                     int32_t targetLines) {
    const int32_t lines = std::min(layout.height, targetLines);
    const int32_t bytes = std::min(layout.sync, targetSync);
    // A negative count would turn into a huge size in memcpy.
    if (bytes <= 0) return;
    for (int32_t y = 0; y < lines; ++y)
        std::memcpy(target + static_cast<size_t>(y) * targetSync, data + static_cast<size_t>(y) * layout.sync, bytes);
}

}  // namespace glassbed::bmp
