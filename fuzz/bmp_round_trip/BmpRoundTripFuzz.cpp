// The BMP files the image library writes (write_bmp_file: orv::bmp's headers
// and rows, bottom row first), read back by an independent header reader and,
// for 24-bit pages, by the simulated unit's BMP reader.
//
// Input: width and length (up to 63 each, so that one input stays fast), the
// depth (1, 8 or 24), the resolutions, then the pixel bytes (repeated).
// Properties: the headers say
// what the image is (magic, offsets, sizes, depth, no compression, the
// palette of the depth); every stored row is the image's line (24-bit pixels
// blue first) with zero padding to four bytes; a 24-bit file read back gives
// the image's resolution and pixels (a grid of them, up to 1200 dpi).
#include <string>

#include "BmpLayout.h"
#include "BmpPage.h"
#include "FuzzInput.h"

namespace {

uint32_t Le32(const std::vector<uint8_t>& d, size_t at) {
    return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}
uint16_t Le16(const std::vector<uint8_t>& d, size_t at) { return uint16_t(d[at] | d[at + 1] << 8); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::FuzzInput in(data, size);
    const int32_t width = in.U8() % 64;
    const int32_t length = in.U8() % 64;
    static const int32_t kDepths[] = {1, 8, 24};
    const int32_t bpp = kDepths[in.U8() % 3];
    const int32_t xres = in.U16();
    const int32_t yres = in.U16();
    const std::vector<uint8_t> pattern = in.Rest();

    // The image: lines of the kind's bytes, no padding.
    const size_t lineBytes = bpp == 1 ? (size_t(width) + 7) / 8 : size_t(width) * (bpp / 8);
    std::vector<uint8_t> image(lineBytes * length);
    for (size_t i = 0; i < image.size(); ++i) image[i] = pattern.empty() ? uint8_t(i) : pattern[i % pattern.size()];

    // What write_bmp_file writes.
    std::vector<uint8_t> file = orv::bmp::Headers(width, length, bpp, xres, yres);
    const size_t headerBytes = file.size();
    std::vector<uint8_t> row(orv::bmp::RowBytes(width, bpp));
    for (int32_t y = length - 1; y >= 0; --y) {
        orv::bmp::Row(image.data() + size_t(y) * lineBytes, width, bpp, row.data());
        file.insert(file.end(), row.begin(), row.end());
    }

    const size_t paletteBytes = bpp == 1 ? 8 : bpp == 8 ? 1024 : 0;
    FUZZ_CHECK(headerBytes == 54 + paletteBytes && Le32(file, 10) == headerBytes);
    FUZZ_CHECK(file[0] == 'B' && file[1] == 'M' && Le32(file, 14) == 40);
    FUZZ_CHECK(int32_t(Le32(file, 18)) == width && int32_t(Le32(file, 22)) == length);
    FUZZ_CHECK(Le16(file, 26) == 1 && Le16(file, 28) == bpp && Le32(file, 30) == 0);
    for (size_t i = 0; i < paletteBytes / 4; ++i) {
        const uint32_t entry = Le32(file, 54 + 4 * i);
        if (bpp == 1)
            FUZZ_CHECK(entry == (i == 0 ? 0x00FFFFFFu : 0u));  // white is 0
        else
            FUZZ_CHECK(entry == (i | i << 8 | i << 16));
    }
    const size_t stride = (lineBytes + 3) / 4 * 4;
    FUZZ_CHECK(row.size() == stride && file.size() == headerBytes + stride * length);
    for (int32_t y = 0; y < length; ++y) {
        const uint8_t* stored = file.data() + headerBytes + stride * size_t(length - 1 - y);
        const uint8_t* line = image.data() + lineBytes * y;
        for (size_t i = 0; i < lineBytes; ++i) {
            const size_t from = bpp == 24 ? i / 3 * 3 + (2 - i % 3) : i;  // blue first
            FUZZ_CHECK(stored[i] == line[from]);
        }
        for (size_t i = lineBytes; i < stride; ++i) FUZZ_CHECK(stored[i] == 0);
    }

    if (bpp != 24 || width == 0 || length == 0) return 0;
    std::string error;
    const auto page = plt470sim::BmpPage::decode(file, error);
    FUZZ_CHECK(page != nullptr);
    FUZZ_CHECK(page->width() == width && page->height() == length);
    if (xres > 0) FUZZ_CHECK(page->dpi() == unsigned(xres));
    if (page->dpi() > 1200) return 0;
    // A grid of pixels, corners included.
    for (int32_t gy = 0; gy < 5; ++gy)
        for (int32_t gx = 0; gx < 5; ++gx) {
            const int32_t x = gx * (width - 1) / 4, y = gy * (length - 1) / 4;
            const int32_t ux = (x * 1200 + int32_t(page->dpi()) - 1) / int32_t(page->dpi());
            const int32_t uy = (y * 1200 + int32_t(page->dpi()) - 1) / int32_t(page->dpi());
            const uint8_t* p = &image[lineBytes * y + 3 * size_t(x)];
            FUZZ_CHECK(page->at(plt470sim::Side::Front, ux, uy) == (plt470sim::Rgb{p[0], p[1], p[2]}));
        }
    return 0;
}
