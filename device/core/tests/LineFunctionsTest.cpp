// The line functions on small hand-made lines.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "LineFunctions.h"

using namespace kestrel;

TEST(LineFunctions, DeviceResolutionRoundsUpToTheNativeOnes) {
    const struct {
        uint16_t asked, device;
    } cases[] = {{50, 75}, {75, 75}, {76, 150}, {200, 300}, {300, 300}, {400, 600}, {1199, 1200}, {1600, 1600}};
    for (const auto& c : cases) EXPECT_EQ(c.device, DeviceResolution(c.asked)) << c.asked;
}

TEST(LineFunctions, AdjustFor200DpiGrayScansAStepAboveOneAndAHalfTimes) {
    orv::LldScanParameter p{};
    p.PixelNum = 1700;
    p.LineNum = 2200;
    p.XRes = p.YRes = 200;
    const ScaleModes modes = AdjustToDeviceResolution(p, 8, 300, 300);
    EXPECT_EQ(2552, p.PixelNum);  // 8 x (2550 / 8 + 1)
    EXPECT_EQ(2552, p.Width);
    EXPECT_EQ(3300, p.LineNum);
    EXPECT_EQ(3300, p.Length);
    EXPECT_EQ(kScaleReduce, modes.x);
    EXPECT_EQ(kScaleReduce, modes.y);
    EXPECT_EQ(300, p.XRes);

    orv::LldScanParameter same{};
    same.PixelNum = 800;
    same.XRes = same.YRes = 300;
    const ScaleModes none = AdjustToDeviceResolution(same, 8, 300, 300);
    EXPECT_EQ(kScaleNone, none.x);
    EXPECT_EQ(kScaleNone, none.y);
    EXPECT_EQ(800, same.PixelNum);
}

TEST(LineFunctions, ScaleLinesXReducesAndEnlargesInFixedPoint) {
    // 4 -> 2: step 666666; pixel 1 takes the remaining share of source 1 over the weight so far.
    const uint8_t source[4] = {0, 30, 60, 90};
    uint8_t reduced[2] = {};
    ScaleLinesX(4, 2, source, reduced, 1, 1, kScaleReduce);
    EXPECT_EQ(0, reduced[0]);
    EXPECT_EQ(666668 * 30 / 1666668, reduced[1]);

    // 2 -> 3: halfway between the two sources.
    const uint8_t two[2] = {0, 100};
    uint8_t enlarged[3] = {};
    ScaleLinesX(2, 3, two, enlarged, 1, 1, kScaleEnlarge);
    EXPECT_EQ(0, enlarged[0]);
    // Step exactly 1000000: each further pixel is a source pixel in turn.
    EXPECT_EQ(0, enlarged[1]);
    EXPECT_EQ(100, enlarged[2]);

    // Three samples per pixel share one position; lines follow without gaps.
    const uint8_t rgb[2 * 6] = {1, 2, 3, 1, 2, 3, 4, 5, 6, 4, 5, 6};
    uint8_t out[2 * 6] = {};
    ScaleLinesX(2, 2, rgb, out, 3, 2);
    EXPECT_EQ(0, memcmp(rgb, out, sizeof(rgb)));
}

TEST(LineFunctions, AReductionByOnePixelInPlaceReadsEachPixelBeforeItIsOverwritten) {
    // 9 -> 8: the step is exactly one pixel, so target k + 1 is source k.
    const std::vector<uint8_t> want = {10, 10, 20, 30, 40, 50, 60, 70};
    std::vector<uint8_t> line = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    ScaleLinesX(9, 8, line.data(), line.data(), 1, 1, kScaleReduce);
    EXPECT_EQ(want, std::vector<uint8_t>(line.begin(), line.begin() + 8));
    // Two lines of three samples a pixel, in place: the second line lies where the first one read.
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 9; ++x)
            for (int c = 0; c < 3; ++c) rgb.push_back(static_cast<uint8_t>(10 * (x + 1) + c + 100 * y));
    ScaleLinesX(9, 8, rgb.data(), rgb.data(), 3, 2, kScaleReduce);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(want[x] + c + 100 * y, rgb[(y * 8 + x) * 3 + c]) << y << " " << x << " " << c;
    // 16-bit samples are resampled as values, not byte by byte.
    std::vector<uint16_t> wide = {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000};
    ScaleLinesX16(9, 8, wide.data(), wide.data(), 1, 1, kScaleReduce);
    EXPECT_EQ((std::vector<uint16_t>{1000, 1000, 2000, 3000, 4000, 5000, 6000, 7000}),
              std::vector<uint16_t>(wide.begin(), wide.begin() + 8));
    // 4 -> 3 with 16-bit values across a byte boundary: 0x00FF and 0x0100 average to 0x00FF, not 0x01FF.
    std::vector<uint16_t> edge = {0x00FF, 0x00FF, 0x0100, 0x0100};
    ScaleLinesX16(4, 3, edge.data(), edge.data(), 1, 1, kScaleReduce);
    EXPECT_EQ(0x00FF, edge[0]);
    EXPECT_GE(edge[1], 0x00FF);
    EXPECT_LE(edge[2], 0x0100);
}

TEST(LineFunctions, CountsBeyondTheRecordsSixteenBitsAreNotWrapped) {
    const struct {
        uint16_t pixels, lines, xres, yres;
        bool fits;
    } cases[] = {
        {50000, 100, 700, 700, false},    // 85720 pixels at 1200 dpi
        {30000, 100, 700, 700, true},     // 51432
        {800, 50000, 300, 200, false},    // 75000 lines at 300 dpi
        {800, 40000, 300, 200, true},     // 60000
    };
    for (const auto& c : cases) {
        orv::LldScanParameter p{};
        p.PixelNum = c.pixels;
        p.LineNum = c.lines;
        p.XRes = c.xres;
        p.YRes = c.yres;
        const ScaleModes modes = AdjustToDeviceResolution(p, 8, DeviceResolution(c.xres), DeviceResolution(c.yres));
        EXPECT_EQ(c.fits, modes.fits) << c.pixels << " " << c.lines;
        if (!c.fits) {
            EXPECT_EQ(c.pixels, p.PixelNum);  // left as it was
            EXPECT_EQ(c.lines, p.LineNum);
        }
    }
}

TEST(LineFunctions, NibblesAreTheTopFourBitsFirstPixelHigh) {
    const uint8_t gray[5] = {0x12, 0xF0, 0x7F, 0x80, 0xAB};
    uint8_t out[3] = {0xEE, 0xEE, 0xEE};
    PackNibbleLine(out, gray, 5);
    EXPECT_EQ(0x1F, out[0]);
    EXPECT_EQ(0x78, out[1]);
    EXPECT_EQ(0xA0, out[2]);
}

TEST(LineFunctions, ScaleLinesYReductionKeepsTheFirstLineAndCarriesOver) {
    LineScalerY scaler;
    ASSERT_TRUE(scaler.Init(3, 2, 8, 1, 1, 1));
    std::vector<uint8_t> lines = {90, 30, 60};
    uint32_t produced = scaler.Scale(lines.data(), lines.data(), 1);
    EXPECT_EQ(1u, produced);
    EXPECT_EQ(90, lines[0]);
    // S = 1000000, P = 0: every further line is produced as it is.
    produced = scaler.Scale(lines.data() + 1, lines.data() + 1, 2);
    EXPECT_EQ(2u, produced);
    EXPECT_EQ(30, lines[1]);
    scaler.Free();
    EXPECT_FALSE(scaler.active());

    // 4 -> 2: S = 666666; the second line is source 1 and two thirds of source 2.
    ASSERT_TRUE(scaler.Init(4, 2, 8, 1, 1, 1));
    std::vector<uint8_t> four = {10, 20, 40, 80};
    produced = scaler.Scale(four.data(), four.data(), 4);
    ASSERT_EQ(2u, produced);
    EXPECT_EQ(10, four[0]);
    EXPECT_EQ((1000000ull * 20 + 333334ull * 40) / 1333334, four[1]);
}

TEST(LineFunctions, BinarizeSetsABitBelowTheThresholdFirstPixelHigh) {
    const uint8_t gray[16] = {0, 126, 127, 128, 255, 10, 200, 126, 127, 127, 127, 127, 127, 127, 127, 0};
    uint8_t bits[2] = {0xEE, 0xEE};
    BinarizeLine(bits, gray, 127, 16);
    EXPECT_EQ(0xC5, bits[0]);  // 1 1 0 0 0 1 0 1
    EXPECT_EQ(0x01, bits[1]);
}

TEST(LineFunctions, GraySmoothingNeedsNeighboursCloserThanTen) {
    struct Case {
        uint8_t left, self, right, expected;
    } cases[] = {
        {100, 140, 109, static_cast<uint8_t>((100 + 109 + 6 * 140) / 8)},  // differ by 9: smoothed
        {100, 140, 110, 140},                                              // by 10: kept
        {110, 140, 100, 140},
    };
    for (const Case& c : cases) {
        uint8_t line[5] = {c.left, c.self, c.right, 0, 0};
        SmoothLines(line, 1, 5, 2);
        EXPECT_EQ(c.expected, line[1]) << int(c.left) << " " << int(c.right);
    }
    // The first byte and the last two stay; the previous byte is taken unsmoothed.
    uint8_t ramp[6] = {50, 52, 54, 56, 58, 60};
    SmoothLines(ramp, 1, 6, 2);
    EXPECT_EQ(50, ramp[0]);
    EXPECT_EQ((50 + 54 + 6 * 52) / 8, ramp[1]);
    EXPECT_EQ((52 + 56 + 6 * 54) / 8, ramp[2]);
    EXPECT_EQ((54 + 58 + 6 * 56) / 8, ramp[3]);
    EXPECT_EQ(58, ramp[4]);
    EXPECT_EQ(60, ramp[5]);
}

TEST(LineFunctions, ColourSmoothingComparesTheWeightedNeighbours) {
    // Weights 3R + 6G + B: 0 and 99 smooth, 0 and 100 do not.
    uint8_t near[12] = {0, 0, 0, 80, 80, 80, 0, 0, 99, 0, 0, 0};
    SmoothLines(near, 1, 12, 4);
    EXPECT_EQ((0 + 6 * 80 + 0) >> 3, near[3]);
    EXPECT_EQ((99 + 6 * 80 + 0) >> 3, near[5]);
    uint8_t far[12] = {0, 0, 0, 80, 80, 80, 0, 0, 100, 0, 0, 0};
    SmoothLines(far, 1, 12, 4);
    EXPECT_EQ(80, far[3]);
    EXPECT_EQ(80, far[5]);
    uint8_t lineart[6] = {0, 255, 0, 255, 0, 0};
    SmoothLines(lineart, 1, 6, 0);
    EXPECT_EQ(255, lineart[1]);
}

TEST(LineFunctions, PaddingTakesTheBackgroundByDepth) {
    const uint16_t background[3] = {0x1234, 0x0056, 0x0078};
    std::vector<uint8_t> out(12, 0xEE);
    EXPECT_EQ(2u, FillPadLines(4, 24, 6, out.data(), 12, background, 0));
    EXPECT_EQ((std::vector<uint8_t>{0x34, 0x56, 0x78, 0x34, 0x56, 0x78, 0x34, 0x56, 0x78, 0x34, 0x56, 0x78}), out);
    out.assign(12, 0xEE);
    EXPECT_EQ(1u, FillPadLines(4, 48, 12, out.data(), 12, background, 0));
    EXPECT_EQ((std::vector<uint8_t>{0x34, 0x12, 0x56, 0, 0x78, 0, 0x34, 0x12, 0x56, 0, 0x78, 0}), out);
    out.assign(5, 0xEE);
    EXPECT_EQ(2u, FillPadLines(2, 8, 2, out.data(), 5, background, 0));
    EXPECT_EQ((std::vector<uint8_t>{0x34, 0x34, 0x34, 0x34, 0xEE}), out);  // whole lines only
    out.assign(4, 0xEE);
    EXPECT_EQ(4u, FillPadLines(0, 1, 1, out.data(), 4, background, 0x00));
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0}), out);
    out.assign(4, 0xEE);
    EXPECT_EQ(0u, FillPadLines(5, 8, 1, out.data(), 4, background, 0));
    EXPECT_EQ(0xEE, out[0]);
}
