// The scan stage's block cutting and the simulation's bitmap reading, on plain
// buffers: block lines by resolution and page length, and which bitmap
// headers are believed.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "BitmapLayout.h"
#include "BlockGeometry.h"

using namespace glassbed;

namespace {

TEST(BlockGeometry, BlocksHoldAtMostOneHundredMillimetresInHundredsOfLines) {
    struct Case {
        int32_t lines, yres;
        bool round;
        int32_t expected;
    } cases[] = {
        {1400, 300, true, 1100},  // 300 dpi: 1181 lines in 100 mm, cut to 1100
        {900, 300, true, 900},    // the page is shorter than 100 mm: not rounded
        {3000, 100, true, 300},   // 100 dpi: 393 lines become 300
        {100, 254, true, 100},    // exactly 100 stays
        {3000, 300, false, 1181}, // the simulation does not round
        {0, 300, true, 0},
    };
    // At 254 dpi, 100 mm is exactly 1000 lines, so the 100-line page decides the block there; 100
    // is not above the rounding limit and passes unchanged.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, BlockLines(c.lines, c.yres, c.round)) << c.lines << " lines at " << c.yres;
    // 1400 lines at 300 dpi: 1100, then the 300 left.
    EXPECT_EQ(300, 1400 - BlockLines(1400, 300, true));
}

TEST(BlockGeometry, LineBytesAndTheBackSide) {
    EXPECT_EQ(7500, ScanLineBytes(2500, 24));
    EXPECT_EQ(2500, ScanLineBytes(2500, 8));
    // 10200 x 150 / 1200 = 1275.
    EXPECT_EQ(1275, At150Dpi(10200, 1200));  // A4 width in 1/1200 inch
    // A unit of 0 is answered before the division is reached.
    EXPECT_EQ(0, At150Dpi(10200, 0));
}

// A bitmap file's bytes: headers, palette, lines (bottom line first).
std::vector<uint8_t> Bitmap(int32_t width, int32_t height, int16_t bpp, int32_t ppm, size_t lineBytes,
                            size_t dataLines, uint8_t paletteBlue = 0) {
    // Palette entries take four bytes: 2 entries at 1 bit, 256 at 8 bits. Other depths get none,
    // including the unsupported 16 and 32.
    const size_t palette = bpp == 1 ? 8 : bpp == 8 ? 1024 : 0;
    std::vector<uint8_t> file(bmp::kHeaderBytes + palette + lineBytes * dataLines, 0);
    file[0] = 'B';
    file[1] = 'M';
    // Offsets count from the information header: width at 4, height at 8, depth at 14, the two
    // resolutions at 24 and 28. The fields are copied bytewise because the header starts at byte
    // 14, which leaves the 32-bit ones unaligned. Header fields not written here stay 0.
    uint8_t* info = file.data() + bmp::kFileHeaderBytes;
    std::memcpy(info + 4, &width, 4);
    std::memcpy(info + 8, &height, 4);
    std::memcpy(info + 14, &bpp, 2);
    std::memcpy(info + 24, &ppm, 4);
    std::memcpy(info + 28, &ppm, 4);
    // A palette entry stores blue first, so the byte right after the headers is the first entry's
    // blue.
    if (palette) file[bmp::kHeaderBytes] = paletteBlue;
    return file;
}

TEST(BitmapLayout, TheHeadersGiveSizeDepthResolutionAndLineBytes) {
    struct Case {
        int32_t width;
        int16_t bpp;
        int32_t sync;
        uint32_t palette;
    } cases[] = {{10, 1, 4, 8}, {33, 1, 8, 8}, {5, 8, 8, 1024}, {5, 24, 16, 0}, {4, 24, 12, 0}};
    // Line sizes round up to a multiple of 4: 33 pixels at 1 bit need 5 bytes and take 8; 5 pixels
    // at 24 bits need 15 and take 16.
    for (const Case& c : cases) {
        // The file ends exactly with its third line, so this also checks that lines reaching right
        // up to the end are accepted.
        const auto file = Bitmap(c.width, 3, c.bpp, 11811, c.sync, 3);
        bmp::BitmapLayout layout;
        ASSERT_EQ(0, bmp::ParseBitmapHeaders(file.data(), file.size(), file.size(), &layout)) << c.width;
        EXPECT_EQ(c.sync, layout.sync) << c.width << " at " << c.bpp;
        EXPECT_EQ(c.palette, layout.palette_bytes);
        EXPECT_EQ(bmp::kHeaderBytes + c.palette, layout.data_offset);
        // 11811 x 254 / 10000 is 299.9994, which truncation would turn into 299.
        EXPECT_EQ(300, layout.xdpi) << "11811 pixels per metre, rounded up";
        EXPECT_EQ(3u * c.sync, layout.data_bytes);
    }
}

TEST(BitmapLayout, HeadersTheFileCannotBackAreRefused) {
    struct Case {
        const char* name;
        int32_t width, height;
        int16_t bpp;
        size_t lineBytes, dataLines;
    } cases[] = {
        {"width 0", 0, 3, 24, 0, 3},
        {"negative width", -4, 3, 24, 12, 3},
        {"height 0", 4, 0, 24, 12, 0},
        {"negative height (top-down)", 4, -3, 24, 12, 3},
        {"size beyond 32 bits", 0x40000000, 0x10, 24, 12, 1},
        {"lines beyond the file", 4, 100, 24, 12, 3},
        {"depth 16", 4, 3, 16, 8, 3},
        {"depth 32", 4, 3, 32, 16, 3},
    };
    // The headers claim width x height, while the file really holds lineBytes x dataLines. For 4 x
    // 100 at 24 bits, 1200 bytes are claimed and 36 are there. At width 0x40000000 one line is 3 x
    // 2^30 bytes, which still fits 32 unsigned bits; 16 such lines do not.
    for (const Case& c : cases) {
        const auto file = Bitmap(c.width, c.height, c.bpp, 0, c.lineBytes, c.dataLines);
        bmp::BitmapLayout layout;
        EXPECT_EQ(bmp::kFail, bmp::ParseBitmapHeaders(file.data(), file.size(), file.size(), &layout)) << c.name;
    }
    // Apart from the signature this is a well-formed 4 x 3 bitmap, so the changed second byte
    // alone must cause the refusal.
    auto notBitmap = Bitmap(4, 3, 24, 0, 12, 3);
    notBitmap[1] = 'A';
    bmp::BitmapLayout layout;
    EXPECT_EQ(bmp::kFail, bmp::ParseBitmapHeaders(notBitmap.data(), notBitmap.size(), notBitmap.size(), &layout));
    EXPECT_EQ(bmp::kFail, bmp::ParseBitmapHeaders(notBitmap.data(), 20, notBitmap.size(), &layout)) << "short";
}

TEST(BitmapLayout, ColourTurnsToRedGreenBlueAndDarkPalettesAreInverted) {
    // The layout is filled by hand, without parsing: two pixels take 6 bytes and 2 bytes of
    // padding complete the line of 8.
    bmp::BitmapLayout colour;
    colour.width = 2;
    colour.height = 1;
    colour.bpp = 24;
    colour.sync = 8;
    colour.data_bytes = 8;
    uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 9, 9};  // blue, green, red; padding stays
    bmp::FinishBitmapData(pixels, colour, 0);
    const uint8_t rgb[8] = {3, 2, 1, 6, 5, 4, 9, 9};
    EXPECT_EQ(0, std::memcmp(rgb, pixels, 8));

    struct Case {
        int32_t bpp;
        uint8_t blue;
        uint8_t expected;
    } cases[] = {{8, 0, 0x10}, {8, 255, 0xEF}, {1, 255, 0x10}, {1, 0, 0xEF}};
    // Width, height and sync stay 0, so the inversion has to go by data_bytes alone. Inverting
    // 0x10 gives 0xEF, expected where the blue byte is not the one for the depth: 255 at 8 bits, 0
    // at 1 bit.
    for (const Case& c : cases) {
        bmp::BitmapLayout layout;
        layout.bpp = c.bpp;
        layout.data_bytes = 1;
        uint8_t byte = 0x10;
        bmp::FinishBitmapData(&byte, layout, c.blue);
        EXPECT_EQ(c.expected, byte) << "bpp " << c.bpp << ", palette blue " << int(c.blue);
    }
}

TEST(BitmapLayout, CopiesTheSmallerOfBothLineCountsAndLineSizes) {
    bmp::BitmapLayout layout;
    layout.height = 2;
    layout.sync = 4;
    const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t target[9];
    // The fill value makes bytes that the copy must leave alone visible.
    std::memset(target, 0xAA, sizeof(target));
    // Two lines of 3 bytes are copied. The source advances by 4 and the target by 3, so 4 and 8
    // are dropped and the target's third line keeps its fill.
    bmp::CopyBitmapLines(data, layout, target, 3, 3);  // narrower lines, one more line
    const uint8_t expected[9] = {1, 2, 3, 5, 6, 7, 0xAA, 0xAA, 0xAA};
    EXPECT_EQ(0, std::memcmp(expected, target, sizeof(target)));
}

}  // namespace
