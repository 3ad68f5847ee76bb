// The image view's arithmetic: fitting zooms, the visible part, the centre
// kept inside, and the view image in each format.
#include <gtest/gtest.h>

#include <vector>

#include "ViewImage.h"

namespace {

using namespace orv::ui;

// Follows the view from zoom to pixels: a zoom factor is fitted and limited, the factor and a
// centre give the visible part of the image, and MakeViewImage turns such a part into rows padded
// to 4 bytes. Small images with hand-computed results pin down averaging, sampling, padding and
// refusal. The sources only point at vectors the tests own, and the result rows are compared with
// their padding included.
TEST(ViewImage, ZoomFitsAndLimits) {
    struct Case {
        int32_t mode;
        double factor;
    } cases[] = {{2, 0.2}, {3, 0.1}, {4, 0.1}, {7, 1.5}, {0, 1.5}};
    // Mode 2 gives the width's ratio, 200 / 1000 = 0.2. Modes 3 and 4 give 200 / 2000 = 0.1, the
    // height's ratio and also the smaller of the two. Modes 7 and 0 return the factor passed in.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.factor, FitZoom(1.5, 1000, 2000, c.mode, 200, 200)) << c.mode;
    EXPECT_DOUBLE_EQ(1024.0, ClampZoom(5000));
    // A factor of 0 is raised to a small positive one, so that window sizes can be divided by the
    // result.
    EXPECT_DOUBLE_EQ(0.00001, ClampZoom(0));
    EXPECT_DOUBLE_EQ(0.5, ClampZoom(0.5));
}

TEST(ViewImage, VisiblePartAndCentre) {
    struct Case {
        const char* what;
        double factor;
        int32_t windowWidth, windowHeight;
        double cx, cy;
        ViewRect r;
    } cases[] = {
        {"around the centre", 1, 200, 100, 500, 1000, {400, 950, 600, 1050}},
        {"pushed back from the right edge", 1, 200, 100, 990, 1000, {800, 950, 1000, 1050}},
        {"held at the left and top", 1, 200, 100, 10, 10, {0, 0, 200, 100}},
        {"a window larger than the image", 0.1, 200, 400, 500, 1000, {0, 0, 1000, 2000}},
        {"twice as large", 2, 200, 100, 500, 1000, {450, 975, 550, 1025}},
    };
    // The window's size divided by the factor is the part's size in image pixels: at factor 2 a
    // width of 200 shows 100 pixels, 450 to 550 around 500. A part over an edge is moved, not cut:
    // 890 to 1090 becomes 800 to 1000. At 0.1 the window would show 2000 by 4000 pixels, more than
    // there are, so the whole image is the part.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ViewRect r = VisibleRect(c.factor, 1000, 2000, c.windowWidth, c.windowHeight, c.cx, c.cy);
        EXPECT_EQ(c.r.left, r.left);
        EXPECT_EQ(c.r.top, r.top);
        EXPECT_EQ(c.r.right, r.right);
        EXPECT_EQ(c.r.bottom, r.bottom);
    }
    // The centre must stay half a view from each edge: 200 / 2 = 100 is the least x, and 2000 -
    // 100 / 2 = 1950 the greatest y. Both values are changed in place.
    double cx = 50, cy = 1990;
    ClampCentre(1000, 2000, 200, 100, &cx, &cy);
    EXPECT_DOUBLE_EQ(100, cx);
    EXPECT_DOUBLE_EQ(1950, cy);
}

// A source over bytes the test keeps.
ViewSource Source(const std::vector<uint8_t>& bytes, int32_t width, int32_t length, int32_t bytesPerLine,
                  int32_t bits, int32_t samples, int32_t layout = 0) {
    ViewSource s;
    // Only the address is taken, so the vector must outlive the ViewSource and must not be resized
    // meanwhile.
    s.pixels = bytes.data();
    s.width = width;
    s.length = length;
    s.bytesPerLine = bytesPerLine;
    s.bitsPerSample = bits;
    s.samplesPerPixel = samples;
    s.colourLayout = layout;
    return s;
}

// Returns the whole stored row, so expected rows must list the padding bytes too. The caller keeps
// y below the image's height, as nothing here checks it.
std::vector<uint8_t> Row(const ViewImage& v, int y) {
    return {v.pixels.begin() + y * v.bytesPerLine, v.pixels.begin() + (y + 1) * v.bytesPerLine};
}

TEST(ViewImage, ColourPackedAndPlanar) {
    // Two pixels (10,20,30) and (30,40,50): packed, then as three planes.
    const std::vector<uint8_t> packed = {10, 20, 30, 30, 40, 50, 0, 0};
    // All three planes share one 8-byte line, 2 bytes each, with the padding after the last.
    const std::vector<uint8_t> planar = {10, 30, 20, 40, 30, 50, 0, 0};
    struct Case {
        const char* what;
        const std::vector<uint8_t>* bytes;
        int32_t layout;
        bool smoothing;
        std::vector<uint8_t> row;
    } cases[] = {
        {"packed, averaged", &packed, 0, true, {20, 30, 40, 0}},
        {"planar, averaged", &planar, 1, true, {20, 30, 40, 0}},
        {"packed, the box's first pixel", &packed, 0, false, {10, 20, 30, 0}},
        {"planar, the box's first pixel", &planar, 1, false, {10, 20, 30, 0}},
    };
    // Both source pixels fall into the single target pixel: averaged, (10 + 30) / 2 = 20, then 30
    // and 40 for the other samples.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewImage v;
        ASSERT_EQ(kViewOk, MakeViewImage(Source(*c.bytes, 2, 1, 8, 8, 3, c.layout), {0, 0, 2, 1}, 1, 1, c.smoothing, &v));
        EXPECT_EQ(24, v.bitsPerSample * v.samplesPerPixel);
        EXPECT_EQ(4, v.bytesPerLine) << "rows padded to 4 bytes";
        EXPECT_EQ(c.row, Row(v, 0));
    }
}

TEST(ViewImage, GreyReducedEnlargedAndEmpty) {
    const std::vector<uint8_t> grey = {0, 100, 200, 250};
    struct Case {
        const char* what;
        ViewRect from;
        int32_t width;
        bool smoothing;
        std::vector<uint8_t> row;
    } cases[] = {
        {"halved, averaged", {0, 0, 4, 1}, 2, true, {50, 225, 0, 0}},
        {"halved, sampled", {0, 0, 4, 1}, 2, false, {0, 200, 0, 0}},
        {"a part of it", {1, 0, 3, 1}, 1, true, {150, 0, 0, 0}},
        // Doubled, target columns 0..3 cover source columns [0,0) [0,1) [1,1) [1,2):
        // averaged, the empty boxes are white; sampled, each takes the pixel at its start.
        {"doubled, averaged", {0, 0, 2, 1}, 4, true, {255, 0, 255, 100}},
        {"doubled, sampled", {0, 0, 2, 1}, 4, false, {0, 0, 100, 100}},
        // An empty part has no pixel at all: white.
        {"an empty part", {2, 0, 2, 1}, 3, true, {255, 255, 255, 0}},
    };
    // Halving averages two columns at a time: (0 + 100) / 2 = 50 and (200 + 250) / 2 = 225. The
    // part from column 1 to 3 gives (100 + 200) / 2 = 150.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewImage v;
        ASSERT_EQ(kViewOk, MakeViewImage(Source(grey, 4, 1, 4, 8, 1), c.from, c.width, 1, c.smoothing, &v));
        EXPECT_EQ(8, v.bitsPerSample);
        EXPECT_EQ(c.row, Row(v, 0));
    }
}

TEST(ViewImage, BilevelToGreyOrBits) {
    // 8 by 2 bits: the left half of row 0 set (black).
    const std::vector<uint8_t> bits = {0xF0, 0, 0, 0, 0x00, 0, 0, 0};
    ViewImage v;
    // Each target pixel covers 4 by 2 bits. In whole numbers 4 * 255 / 8 is 127, so the left one
    // is 128; the right one has no bit set and is white.
    ASSERT_EQ(kViewOk, MakeViewImage(Source(bits, 8, 2, 4, 1, 1), {0, 0, 8, 2}, 2, 1, true, &v));
    EXPECT_EQ(8, v.bitsPerSample) << "reduced both ways with smoothing: grey";
    EXPECT_EQ((std::vector<uint8_t>{128, 255, 0, 0}), Row(v, 0)) << "4 of 8 bits set: 255 - 4*255/8";

    // 10100000 sampled every second bit: 1100.
    const std::vector<uint8_t> alternate = {0xA0, 0, 0, 0};
    // The same v still holds the grey image, so the call must replace its format as well as its
    // pixels. Source columns 0, 2, 4 and 6 are read, and the results are packed from the high bit
    // down: 1100 is 0xC0.
    ASSERT_EQ(kViewOk, MakeViewImage(Source(alternate, 8, 1, 4, 1, 1), {0, 0, 8, 1}, 4, 1, false, &v));
    EXPECT_EQ(1, v.bitsPerSample);
    EXPECT_EQ((std::vector<uint8_t>{0xC0, 0, 0, 0}), Row(v, 0));
    // With smoothing but reduced in one direction only: still bits.
    ASSERT_EQ(kViewOk, MakeViewImage(Source(alternate, 8, 1, 4, 1, 1), {0, 0, 8, 1}, 4, 1, true, &v));
    EXPECT_EQ(1, v.bitsPerSample);

    // Enlarged: 10 becomes 1100 in both rows, rows of (4 + 31) / 32 * 4 bytes.
    const std::vector<uint8_t> two = {0x80, 0, 0, 0};
    ASSERT_EQ(kViewOk, MakeViewImage(Source(two, 2, 1, 4, 1, 1), {0, 0, 2, 1}, 4, 2, true, &v));
    EXPECT_EQ(1, v.bitsPerSample);
    EXPECT_EQ(4, v.bytesPerLine);
    EXPECT_EQ((std::vector<uint8_t>{0xC0, 0, 0, 0}), Row(v, 0));
    EXPECT_EQ((std::vector<uint8_t>{0xC0, 0, 0, 0}), Row(v, 1));
}

TEST(ViewImage, UnsupportedFormatsAndPartsOutsideAre87) {
    // Four lines of 16 bytes are enough for each format below at 4 pixels a line (the widest needs
    // 8), so a refusal comes from the format or the part, not from short lines.
    const std::vector<uint8_t> bytes(64, 0);
    struct Case {
        int32_t bits, samples;
        ViewRect from;
    } cases[] = {
        {1, 3, {0, 0, 2, 2}}, {16, 1, {0, 0, 2, 2}}, {8, 2, {0, 0, 2, 2}}, {4, 1, {0, 0, 2, 2}},
        {8, 1, {0, 0, 5, 2}},   // wider than the image
        {8, 1, {-1, 0, 2, 2}},  {8, 1, {0, 0, 2, 9}},
    };
    for (const Case& c : cases) {
        ViewImage v;
        EXPECT_EQ(kViewBadFormat, MakeViewImage(Source(bytes, 4, 4, 16, c.bits, c.samples), c.from, 2, 2, true, &v))
            << c.bits << "x" << c.samples << " " << c.from.right;
    }
    // Format and part are both acceptable here; only the line is too short, 2 bytes for 4 pixels
    // of 8 bits.
    ViewImage v;
    EXPECT_EQ(kViewBadFormat, MakeViewImage(Source(bytes, 4, 4, 2, 8, 1), {0, 0, 4, 4}, 2, 2, true, &v))
        << "lines shorter than the width";
}

TEST(ViewImage, LargeWhiteBoxAveragesWhite) {
    // 5000 × 5000 × 255 passes 32 bits: the sum is 64-bit.
    const std::vector<uint8_t> white(5000u * 5000u, 255);
    ViewImage v;
    // The sum is 25,000,000 * 255 = 6,375,000,000. Wrapped at 32 bits it would be 2,080,032,704,
    // and the average 83 instead of 255.
    ASSERT_EQ(kViewOk, MakeViewImage(Source(white, 5000, 5000, 5000, 8, 1), {0, 0, 5000, 5000}, 1, 1, true, &v));
    EXPECT_EQ(255, v.pixels[0]);
}

}  // namespace
