#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "DibImage.h"

using orv::twainbridge::BmpFile;
using orv::twainbridge::BuildDib;
using orv::twainbridge::RowImage;

namespace {
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
}  // namespace

// Two RGB rows of two pixels: BGR, bottom row first, each row padded to 8 bytes.
TEST(DibImage, RgbRowsTurnBottomUpInBgrOrderPaddedToFourBytes) {
    const std::vector<uint8_t> rows = {1, 2, 3, 4, 5, 6,  // top row
                                       7, 8, 9, 10, 11, 12};
    const std::vector<uint8_t> dib = BuildDib({2, 2, 24, 300, 200}, rows.data(), rows.size());
    ASSERT_EQ(dib.size(), 40u + 16u);
    EXPECT_EQ(Le32(dib, 0), 40u);
    EXPECT_EQ(Le32(dib, 4), 2u);
    EXPECT_EQ(Le32(dib, 8), 2u);
    EXPECT_EQ(dib[14], 24);
    EXPECT_EQ(Le32(dib, 20), 16u);
    EXPECT_EQ(Le32(dib, 24), 11811u);  // 300 dpi
    EXPECT_EQ(Le32(dib, 28), 7874u);   // 200 dpi
    EXPECT_EQ(Le32(dib, 32), 0u);
    const std::vector<uint8_t> pixels(dib.begin() + 40, dib.end());
    EXPECT_EQ(pixels, (std::vector<uint8_t>{9, 8, 7, 12, 11, 10, 0, 0, 3, 2, 1, 6, 5, 4, 0, 0}));
}

// Bilevel and gray get a black-to-white palette; rows the page lacks are white.
TEST(DibImage, PaletteRunsFromBlackToWhiteAndMissingRowsAreWhite) {
    const std::vector<uint8_t> bw = {0xAA, 0x80};  // one 9-pixel row of two
    const std::vector<uint8_t> dib = BuildDib({9, 2, 1, 0, 0}, bw.data(), bw.size());
    ASSERT_EQ(dib.size(), 40u + 8u + 8u);
    EXPECT_EQ(Le32(dib, 32), 2u);
    EXPECT_EQ(Le32(dib, 40), 0x000000u);
    EXPECT_EQ(Le32(dib, 44), 0xFFFFFFu);
    const std::vector<uint8_t> pixels(dib.begin() + 48, dib.end());
    EXPECT_EQ(pixels, (std::vector<uint8_t>{0xFF, 0xFF, 0, 0, 0xAA, 0x80, 0, 0}));

    const std::vector<uint8_t> gray = {0, 128, 255};
    const std::vector<uint8_t> g = BuildDib({3, 1, 8, 0, 0}, gray.data(), gray.size());
    ASSERT_EQ(g.size(), 40u + 1024u + 4u);
    EXPECT_EQ(Le32(g, 40 + 4 * 128), 0x808080u);
    EXPECT_EQ(Le32(g, 40 + 4 * 255), 0xFFFFFFu);
    EXPECT_EQ(std::vector<uint8_t>(g.end() - 4, g.end()), (std::vector<uint8_t>{0, 128, 255, 0}));
}

TEST(DibImage, LayoutsItCannotHoldGiveNothing) {
    const uint8_t row[4] = {};
    for (const RowImage& bad : {RowImage{0, 1, 8, 0, 0}, RowImage{1, 0, 8, 0, 0}, RowImage{4, 1, 4, 0, 0},
                                RowImage{0xFFFFFFFFu, 0xFFFFFFFFu, 24, 0, 0}})
        EXPECT_TRUE(BuildDib(bad, row, sizeof row).empty()) << bad.width << "x" << bad.length << "x" << bad.bitsPerPixel;
    EXPECT_TRUE(BmpFile({}).empty());
}

// The file header's size and the pixels' offset, past the palette.
TEST(DibImage, BmpFileHeaderPointsPastThePalette) {
    const uint8_t gray[2] = {10, 20};
    const std::vector<uint8_t> dib = BuildDib({2, 1, 8, 0, 0}, gray, sizeof gray);
    const std::vector<uint8_t> file = BmpFile(dib);
    ASSERT_EQ(file.size(), 14u + dib.size());
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(Le32(file, 2), file.size());
    EXPECT_EQ(Le32(file, 10), 14u + 40u + 1024u);
    EXPECT_EQ(file[Le32(file, 10)], 10);
}

// A DIB read back gives the rows it was built from; a top-down DIB reads too.
TEST(DibImage, ReadDibGivesTheRowsBack) {
    const std::vector<uint8_t> rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    const RowImage image{3, 2, 24, 300, 300};
    const std::vector<uint8_t> dib = BuildDib(image, rgb.data(), rgb.size());
    RowImage read;
    std::vector<uint8_t> rows;
    bool blackIsZero = false;
    ASSERT_TRUE(orv::twainbridge::ReadDib(dib.data(), dib.size(), &read, &rows, &blackIsZero));
    EXPECT_EQ(rows, rgb);
    EXPECT_EQ(read.width, 3u);
    EXPECT_EQ(read.length, 2u);
    EXPECT_EQ(read.xdpi, 300u);

    // Top-down, 8 bits, a white-to-black palette.
    std::vector<uint8_t> top(40 + 2 * 4 + 2 * 4, 0);
    top[0] = 40; top[4] = 2;
    top[8] = 0xFE; top[9] = top[10] = top[11] = 0xFF;  // height -2
    top[12] = 1; top[14] = 8; top[32] = 2;
    top[40] = top[41] = top[42] = 255;  // entry 0 white
    top[48] = 1; top[49] = 0; top[52] = 0; top[53] = 1;
    ASSERT_TRUE(orv::twainbridge::ReadDib(top.data(), top.size(), &read, &rows, &blackIsZero));
    EXPECT_FALSE(blackIsZero);
    EXPECT_EQ(rows, (std::vector<uint8_t>{1, 0, 0, 1}));
}

// Headers that lie about their size or layout are refused, never read past.
TEST(DibImage, ReadDibRefusesWhatItCannotReadWithinTheBuffer) {
    const uint8_t gray[4] = {1, 2, 3, 4};
    const std::vector<uint8_t> good = BuildDib({2, 2, 8, 0, 0}, gray, sizeof gray);
    struct Case { const char* what; size_t at; uint8_t value; size_t cut; };
    const Case cases[] = {
        {"cut short", 0, 40, 1},          {"header too big", 0, 0xF0, 0}, {"4 bits", 14, 4, 0},
        {"compressed", 16, 1, 0},         {"zero width", 4, 0, 0},        {"too many colours", 33, 2, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> dib = good;
        dib[c.at] = c.value;
        if (c.what == std::string("zero width")) dib[4] = dib[5] = 0;
        dib.resize(dib.size() - c.cut);
        RowImage image;
        std::vector<uint8_t> rows;
        bool blackIsZero = false;
        EXPECT_FALSE(orv::twainbridge::ReadDib(dib.data(), dib.size(), &image, &rows, &blackIsZero)) << c.what;
    }
}

// A driver's description of its rows: only layouts a transfer can hand out,
// sized in 64 bits. The wrapping cases give a small 32-bit product
// ((2^29 + 1) x 8 bits = 2^32 + 8, 8 in 32 bits: a 1-byte row).
TEST(DibImage, PageLayoutsAreCheckedWithoutWrapping) {
    constexpr uint64_t kLimit = 256u << 20;
    const struct {
        const char* what;
        uint32_t width, length;
        uint16_t bits, samples;
        bool fits;
    } cases[] = {
        {"A4 colour at 300 dpi", 2480, 3508, 8, 3, true},
        {"bilevel, length not known", 2480, 0, 1, 1, true},
        {"gray at the limit", 16384, 16384, 8, 1, true},
        {"gray one row past the limit", 16384, 16385, 8, 1, false},
        {"a row that wraps 32 bits", (1u << 29) + 1, 1, 8, 1, false},
        {"colour rows that wrap 32 bits", 0x0AAAAAAB, 1, 8, 3, false},  // x 24 bits = 2^32 + 8
        {"a page that wraps 32 bits", 65536, 65537, 8, 1, false},
        {"no width", 0, 10, 8, 1, false},
        {"16 bits a sample", 64, 40, 16, 1, false},
        {"bilevel colour", 64, 40, 1, 3, false},
        {"two samples", 64, 40, 8, 2, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(orv::twainbridge::PageLayoutFits(c.width, c.length, c.bits, c.samples, kLimit), c.fits) << c.what;
    }
}
