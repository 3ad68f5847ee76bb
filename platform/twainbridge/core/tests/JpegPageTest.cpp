// A page of JPEG data decoded for a native transfer. The fixtures are encoded
// with orvjpeg's encoder from known pixels; the decoded rows are held against
// those pixels (JPEG loses a little: compared within a tolerance).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "JpegPage.h"
#include "JpegWriter.h"
#include "orv/OrvJpegApi.h"

using orv::twainbridge::DecodeJpeg;
using orv::twainbridge::JpegResult;
using orv::twainbridge::ReadJpegHeader;
using orv::twainbridge::RowImage;

namespace {

constexpr size_t kBound = 64u << 20;

// colour: orv::jpeg::kGray, or kColourBgr with the pixels given as B, G, R.
std::vector<uint8_t> Encode(const std::vector<uint8_t>& pixels, int32_t width, int32_t length, int32_t colour,
                            int32_t dpi = 200) {
    const int32_t sync = width * (colour == orv::jpeg::kColourBgr ? 3 : 1);
    orv::jpegcore::JpegStream stream;
    const orv::jpegcore::JpegLines lines{pixels.data(), width, length, sync, colour};
    EXPECT_EQ(orv::jpegcore::EncodeLines(lines, dpi, 95, stream), orv::jpeg::kOk);
    return std::vector<uint8_t>(stream.data(), stream.data() + stream.size());
}

// A gray page of noise, so that its entropy data is long.
std::vector<uint8_t> NoisePage(int32_t width, int32_t length) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * length);
    uint32_t seed = 12345;
    for (uint8_t& p : pixels) {
        seed = seed * 1103515245u + 12345u;
        p = static_cast<uint8_t>(seed >> 24);
    }
    return Encode(pixels, width, length, orv::jpeg::kGray);
}

// Where a marker's segment starts (the byte after FF xx), or 0.
size_t Segment(const std::vector<uint8_t>& stream, uint8_t marker) {
    for (size_t i = 0; i + 1 < stream.size(); ++i)
        if (stream[i] == 0xFF && stream[i + 1] == marker) return i + 2;
    return 0;
}

void PutBigEndian16(std::vector<uint8_t>& stream, size_t at, uint16_t v) {
    stream[at] = static_cast<uint8_t>(v >> 8);
    stream[at + 1] = static_cast<uint8_t>(v);
}

int Difference(uint8_t a, uint8_t b) { return std::abs(static_cast<int>(a) - static_cast<int>(b)); }

// Gray pages, top row first: a 1 x 1 page and a 17 x 9 gradient (sizes
// that are no multiple of the 8 x 8 blocks).
TEST(JpegPage, GrayPagesDecodeToTheirPixelsTopRowFirst) {
    const struct {
        int32_t width, length;
    } sizes[] = {{1, 1}, {17, 9}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.length));
        std::vector<uint8_t> pixels;
        for (int32_t y = 0; y < s.length; ++y)
            for (int32_t x = 0; x < s.width; ++x) pixels.push_back(static_cast<uint8_t>(40 + 20 * y + x));
        const std::vector<uint8_t> stream = Encode(pixels, s.width, s.length, orv::jpeg::kGray);
        RowImage image;
        std::vector<uint8_t> rows;
        std::string error;
        ASSERT_EQ(DecodeJpeg(stream.data(), stream.size(), kBound, &image, &rows, &error), JpegResult::kOk) << error;
        EXPECT_EQ(image.width, static_cast<uint32_t>(s.width));
        EXPECT_EQ(image.length, static_cast<uint32_t>(s.length));
        EXPECT_EQ(image.bitsPerPixel, 8);
        ASSERT_EQ(rows.size(), pixels.size());
        for (size_t i = 0; i < rows.size(); ++i) EXPECT_LE(Difference(rows[i], pixels[i]), 4) << "pixel " << i;
    }
}

// A colour page of four 8 x 8 squares: red, green (top), blue, white
// (bottom). The rows come out R, G, B with the top squares first.
TEST(JpegPage, ColourPagesDecodeToRgbRowsTopRowFirst) {
    const uint8_t kRgb[4][3] = {{220, 20, 20}, {20, 220, 20}, {20, 20, 220}, {250, 250, 250}};
    constexpr int32_t kSide = 16;
    std::vector<uint8_t> bgr;
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            const uint8_t* c = kRgb[(y / 8) * 2 + x / 8];
            bgr.insert(bgr.end(), {c[2], c[1], c[0]});
        }
    const std::vector<uint8_t> stream = Encode(bgr, kSide, kSide, orv::jpeg::kColourBgr);
    RowImage image;
    std::vector<uint8_t> rows;
    ASSERT_EQ(DecodeJpeg(stream.data(), stream.size(), kBound, &image, &rows, nullptr), JpegResult::kOk);
    EXPECT_EQ(image.bitsPerPixel, 24);
    EXPECT_EQ(image.RowBytes(), 48u);
    ASSERT_EQ(rows.size(), 48u * kSide);
    // Each square's middle, away from the edges the halved chroma blurs.
    for (int square = 0; square < 4; ++square) {
        const int32_t x = (square % 2) * 8 + 4, y = (square / 2) * 8 + 4;
        const uint8_t* p = rows.data() + y * 48 + x * 3;
        for (int c = 0; c < 3; ++c) EXPECT_LE(Difference(p[c], kRgb[square][c]), 12) << "square " << square << " sample " << c;
    }
}

// The header alone: size, kind and the resolution of JFIF's density, in
// dots per inch, per centimetre, or none.
TEST(JpegPage, HeaderGivesSizeKindAndResolution) {
    const std::vector<uint8_t> gray = Encode(std::vector<uint8_t>(24 * 10, 128), 24, 10, orv::jpeg::kGray, 300);
    const std::vector<uint8_t> colour = Encode(std::vector<uint8_t>(5 * 3 * 3, 90), 5, 3, orv::jpeg::kColourBgr, 150);
    const size_t jfif = Segment(gray, 0xE0);
    ASSERT_GT(jfif, 0u);
    ASSERT_EQ(std::memcmp(gray.data() + jfif + 2, "JFIF", 5), 0);
    const size_t unit = jfif + 2 + 5 + 2;  // after the identifier and the version
    const struct {
        const char* what;
        std::vector<uint8_t> stream;
        uint8_t unit;  // 0xFF: as encoded
        uint16_t x, y;
        RowImage expected;
    } cases[] = {
        {"gray, dots per inch", gray, 0xFF, 0, 0, {24, 10, 8, 300, 300}},
        {"colour, dots per inch", colour, 0xFF, 0, 0, {5, 3, 24, 150, 150}},
        {"dots per centimetre", gray, 2, 118, 79, {24, 10, 8, 300, 201}},
        {"no unit", gray, 0, 1, 1, {24, 10, 8, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> stream = c.stream;
        if (c.unit != 0xFF) {
            stream[unit] = c.unit;
            PutBigEndian16(stream, unit + 1, c.x);
            PutBigEndian16(stream, unit + 3, c.y);
        }
        RowImage image;
        ASSERT_TRUE(ReadJpegHeader(stream.data(), stream.size(), &image));
        EXPECT_EQ(image.width, c.expected.width);
        EXPECT_EQ(image.length, c.expected.length);
        EXPECT_EQ(image.bitsPerPixel, c.expected.bitsPerPixel);
        EXPECT_EQ(image.xdpi, c.expected.xdpi);
        EXPECT_EQ(image.ydpi, c.expected.ydpi);
    }
}

// Fault guarded: the library fills a page whose data is cut short or hits a
// marker with gray and only warns; such a page would reach the application
// as whole. It is refused, as streams the library cannot decode are.
TEST(JpegPage, StreamsThatLackOrCorruptImageDataAreRefused) {
    const std::vector<uint8_t> page = NoisePage(64, 64);
    const size_t scan = Segment(page, 0xDA);
    ASSERT_GT(scan, 0u);
    ASSERT_GT(page.size(), scan + 400);
    std::vector<uint8_t> cut(page.begin(), page.begin() + static_cast<long>(scan + 300));
    std::vector<uint8_t> marker = page;
    marker[scan + 300] = 0xFF;
    marker[scan + 301] = 0xD9;  // an end of image amid the entropy data
    const std::vector<uint8_t> noImage = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 'T', 'D', 0xFF, 0xD9};
    std::vector<uint8_t> noWidth = page;
    PutBigEndian16(noWidth, Segment(noWidth, 0xC0) + 5, 0);
    const struct {
        const char* what;
        std::vector<uint8_t> stream;
    } cases[] = {
        {"cut amid the entropy data", cut},
        {"a marker amid the entropy data", marker},
        {"start and end markers only", noImage},
        {"width 0", noWidth},
        {"not JPEG", std::vector<uint8_t>{'I', 'I', 42, 0, 8, 0, 0, 0}},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        RowImage image{7, 7, 8, 1, 1};
        std::vector<uint8_t> rows(3, 1);
        std::string error;
        EXPECT_EQ(DecodeJpeg(c.stream.data(), c.stream.size(), kBound, &image, &rows, &error), JpegResult::kBadData)
            << c.what;
        EXPECT_TRUE(rows.empty()) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(image.width, 7u) << c.what << ": the image is left alone";
    }
    RowImage image;
    std::vector<uint8_t> rows;
    EXPECT_EQ(DecodeJpeg(page.data(), page.size(), kBound, &image, &rows, nullptr), JpegResult::kOk) << "the uncut page";
}

// The caller's bound on the rows: a header that claims 60000 x 60000 is
// refused before any row is allocated; a page of exactly the bound decodes.
TEST(JpegPage, RowsBeyondTheBoundAreRefusedBeforeAllocation) {
    const std::vector<uint8_t> page = Encode(std::vector<uint8_t>(16 * 16 * 3, 77), 16, 16, orv::jpeg::kColourBgr);
    RowImage image;
    std::vector<uint8_t> rows;
    EXPECT_EQ(DecodeJpeg(page.data(), page.size(), 16 * 16 * 3, &image, &rows, nullptr), JpegResult::kOk);
    EXPECT_EQ(rows.size(), 16u * 16u * 3u);
    std::string error;
    EXPECT_EQ(DecodeJpeg(page.data(), page.size(), 16 * 16 * 3 - 1, &image, &rows, &error), JpegResult::kTooLarge);
    EXPECT_TRUE(rows.empty());
    EXPECT_FALSE(error.empty());

    std::vector<uint8_t> huge = page;
    const size_t frame = Segment(huge, 0xC0);
    PutBigEndian16(huge, frame + 3, 60000);  // lines
    PutBigEndian16(huge, frame + 5, 60000);  // samples a line
    ASSERT_TRUE(ReadJpegHeader(huge.data(), huge.size(), &image));
    EXPECT_EQ(image.width, 60000u);
    EXPECT_EQ(DecodeJpeg(huge.data(), huge.size(), kBound, &image, &rows, nullptr), JpegResult::kTooLarge);
}

}  // namespace
