// The other models' line work on hand-made lines; every expected value is
// worked out by hand from the averaging weights or read off the layout.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "LineResampling.h"

using namespace kestrel;

namespace {

constexpr uint8_t kGuard = 0xA5;

// Lines followed by guard bytes that no operation may touch.
struct Guarded {
    explicit Guarded(size_t bytes, uint8_t fill = 0) : data(bytes + 16, kGuard) { std::memset(data.data(), fill, bytes); }
    uint8_t* get() { return data.data(); }
    bool guardsIntact(size_t bytes) const {
        for (size_t i = bytes; i < data.size(); ++i)
            if (data[i] != kGuard) return false;
        return true;
    }
    std::vector<uint8_t> data;
};

// The stagger tests' ring: 2 slots of 3 lines of 4 gray pixels, guard bytes
// after it. Stream line s is s * 10 + pixel; the device refills slots as
// lines are taken.
struct StreamRing {
    static constexpr uint32_t kLines = 6, kBytes = 4;
    Guarded ring{kLines * kBytes};
    StaggerGeometry geometry{ring.get(), kLines, kBytes, 4, 1};

    uint8_t* line(uint32_t ringLine) { return ring.get() + ringLine * kBytes; }
    void fill(uint32_t ringLine, uint32_t stream) {
        for (uint32_t j = 0; j < kBytes; ++j) line(ringLine)[j] = uint8_t(stream * 10 + j);
    }
    // Stream line `stream` repaired at the distance 2: its odd pixels from two lines on.
    void expectRepaired(uint32_t ringLine, uint32_t stream) {
        const std::vector<uint8_t> want = {uint8_t(stream * 10), uint8_t((stream + 2) * 10 + 1),
                                           uint8_t(stream * 10 + 2), uint8_t((stream + 2) * 10 + 3)};
        EXPECT_EQ(want, std::vector<uint8_t>(line(ringLine), line(ringLine) + kBytes)) << stream;
    }
    bool guardsIntact() const { return ring.guardsIntact(kLines * kBytes); }
};

std::vector<int> AverageAll(AverageYState& state, const std::vector<uint8_t>& lines, uint32_t samples) {
    std::vector<int> out;
    std::vector<uint8_t> line(samples);
    for (size_t i = 0; i < lines.size(); i += samples)
        if (AverageLineY(state, &lines[i], line.data())) out.push_back(line[0]);
    return out;
}

}  // namespace

TEST(AverageLineY, FiveLinesToThreeSplitTheCrossingLinesByWeight) {
    AverageYState state;
    ASSERT_TRUE(InitAverageY(state, 5, 3, 8, 1, 1));
    EXPECT_EQ(1000000u, state.Unit);
    EXPECT_EQ(750000u, state.Step);
    EXPECT_EQ(250000u, state.Remainder);
    // The first line passes unchanged; the exact case gives one line more than asked.
    EXPECT_EQ((std::vector<int>{10, 22, 35, 47}), AverageAll(state, {10, 20, 30, 40, 50}, 1));
}

TEST(AverageLineY, SixteenBitSamplesUseTheSmallerUnit) {
    AverageYState state;
    ASSERT_TRUE(InitAverageY(state, 5, 3, 16, 1, 1));
    EXPECT_EQ(10000u, state.Unit);
    EXPECT_EQ(7500u, state.Step);
    const uint16_t in[5] = {1000, 2000, 3000, 4000, 5000};
    std::vector<int> out;
    for (uint16_t value : in) {
        uint16_t line = 0;
        if (AverageLineY16(state, &value, &line)) out.push_back(line);
    }
    EXPECT_EQ((std::vector<int>{1000, 2200, 3500, 4750}), out);
}

TEST(AverageLineY, OneSourceLineOrNoneKeepsEveryLineInsteadOfDividingByZero) {
    for (uint32_t sourceLines : {0u, 1u}) {
        AverageYState state;
        ASSERT_TRUE(InitAverageY(state, sourceLines, 1, 8, 1, 1));
        EXPECT_EQ(state.Unit, state.Step);
        EXPECT_EQ((std::vector<int>{7, 9, 200}), AverageAll(state, {7, 9, 200}, 1)) << sourceLines;
    }
}

TEST(AverageLineY, NoTargetLinesNeverDividesByAZeroWeight) {
    AverageYState state;
    ASSERT_TRUE(InitAverageY(state, 10, 0, 8, 1, 1));
    EXPECT_EQ(0u, state.Step);
    // The first line crosses with no weight at all: it stands for itself; the
    // rest never reach another output line.
    EXPECT_EQ((std::vector<int>{5}), AverageAll(state, {5, 6, 7}, 1));
}

TEST(AverageLineY, ConstantWhiteThroughAFortyToTwoReductionStaysWhite) {
    // About twenty lines of 255 x 1000000 each: past 32 bits, which would wrap.
    AverageYState state;
    ASSERT_TRUE(InitAverageY(state, 40, 2, 8, 3, 3));
    const std::vector<uint8_t> white(40 * 3, 255);
    std::vector<int> out;
    std::vector<uint8_t> line(3);
    for (size_t i = 0; i < white.size(); i += 3)
        if (AverageLineY(state, &white[i], line.data())) {
            EXPECT_EQ((std::vector<uint8_t>{255, 255, 255}), line);
            out.push_back(line[0]);
        }
    // The first line, then one: 39 steps of 51282 fall just short of a second crossing.
    EXPECT_EQ(2u, out.size());
}

TEST(AverageLinesX, ThePartsGrayAndColourExamples) {
    const uint8_t gray[5] = {10, 20, 30, 40, 50};
    Guarded out(3);
    ASSERT_TRUE(AverageLinesX(out.get(), gray, 1, 1, 3, 5));
    EXPECT_EQ((std::vector<uint8_t>{10, 13, 26}), std::vector<uint8_t>(out.get(), out.get() + 3));
    EXPECT_TRUE(out.guardsIntact(3));

    // Colour sums start with the second pixel.
    const uint8_t colour[15] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150};
    Guarded rgb(9);
    ASSERT_TRUE(AverageLinesX(rgb.get(), colour, 3, 1, 3, 5));
    EXPECT_EQ((std::vector<uint8_t>{10, 20, 30, 50, 60, 70, 88, 98, 108}),
              std::vector<uint8_t>(rgb.get(), rgb.get() + 9));
    EXPECT_TRUE(rgb.guardsIntact(9));
}

TEST(AverageLinesX, LinesFollowEachOtherAndEqualCountsCopy) {
    const uint8_t two[10] = {10, 20, 30, 40, 50, 10, 20, 30, 40, 50};
    Guarded out(6);
    ASSERT_TRUE(AverageLinesX(out.get(), two, 1, 2, 3, 5));
    EXPECT_EQ((std::vector<uint8_t>{10, 13, 26, 10, 13, 26}), std::vector<uint8_t>(out.get(), out.get() + 6));
    EXPECT_TRUE(out.guardsIntact(6));

    const uint8_t colour[6] = {1, 2, 3, 4, 5, 6};
    Guarded same(6);
    ASSERT_TRUE(AverageLinesX(same.get(), colour, 3, 1, 2, 2));
    EXPECT_EQ(0, std::memcmp(colour, same.get(), 6));
    EXPECT_TRUE(same.guardsIntact(6));
}

TEST(AverageLinesX, FortyWhitePixelsToTwoStayWhite) {
    const std::vector<uint8_t> white(40, 255);
    Guarded out(2);
    ASSERT_TRUE(AverageLinesX(out.get(), white.data(), 1, 1, 2, 40));
    EXPECT_EQ(255, out.get()[0]);
    EXPECT_EQ(255, out.get()[1]);
}

TEST(AverageLinesX, SizesThatAreNoReductionWriteNothing) {
    const uint8_t in[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const struct {
        uint16_t out, in;
    } cases[] = {{1, 1}, {1, 0}, {0, 4}, {5, 4}};
    for (const auto& c : cases) {
        Guarded out(0);
        EXPECT_FALSE(AverageLinesX(out.get(), in, 1, 1, c.out, c.in)) << c.out << " of " << c.in;
        EXPECT_TRUE(out.guardsIntact(0));
    }
}

TEST(ConvertLineOrder, PlanesBecomePixelsAndOneBitLinesInvert) {
    // Two lines of two pixels, planes R R G G B B.
    std::vector<uint8_t> planes = {1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16};
    ASSERT_TRUE(ConvertLineOrder(planes.data(), 12, 6, 2, 3, 8));
    EXPECT_EQ((std::vector<uint8_t>{1, 3, 5, 2, 4, 6, 11, 13, 15, 12, 14, 16}), planes);

    std::vector<uint8_t> gray = {9, 8, 7, 6};
    ASSERT_TRUE(ConvertLineOrder(gray.data(), 4, 2, 2, 1, 8));
    EXPECT_EQ((std::vector<uint8_t>{9, 8, 7, 6}), gray);

    std::vector<uint8_t> bits = {0x00, 0xF0, 0xA5};
    ASSERT_TRUE(ConvertLineOrder(bits.data(), 3, 3, 24, 1, 1));
    EXPECT_EQ((std::vector<uint8_t>{0xFF, 0x0F, 0x5A}), bits);

    std::vector<uint8_t> nibbles = {0x12, 0x34};
    ASSERT_TRUE(ConvertLineOrder(nibbles.data(), 2, 2, 4, 1, 4));
    EXPECT_EQ((std::vector<uint8_t>{0x12, 0x34}), nibbles);
}

TEST(ConvertLineOrder, LinesShorterThanTheirPlanesAreNotReadPast) {
    // A line of 4 bytes cannot hold three planes of 2: only whole plane sets move.
    Guarded data(8);
    for (int i = 0; i < 8; ++i) data.get()[i] = uint8_t(i + 1);
    ASSERT_TRUE(ConvertLineOrder(data.get(), 8, 4, 2, 3, 8));
    EXPECT_EQ((std::vector<uint8_t>{1, 3, 5, 2, 4, 6, 7, 8}), std::vector<uint8_t>(data.get(), data.get() + 8));
    EXPECT_TRUE(data.guardsIntact(8));
}

TEST(CorrectPixelStagger, OddPixelsComeFromTwoLinesOnAcrossTheRingsWrap) {
    StreamRing r;
    for (uint32_t s = 0; s < StreamRing::kLines; ++s) r.fill(s, s);
    StaggerState state;
    ASSERT_TRUE(CorrectPixelStagger(state, r.geometry, r.line(0), 4, 2, 0, 1));
    for (uint32_t s = 0; s < 4; ++s) r.expectRepaired(s, s);
    r.fill(0, 6);
    r.fill(1, 7);
    ASSERT_TRUE(CorrectPixelStagger(state, r.geometry, r.line(4), 2, 2, 0, 1));
    r.expectRepaired(4, 4);  // the lead line wrapped to the ring's start
    r.expectRepaired(5, 5);
    r.fill(2, 8);
    r.fill(3, 9);
    ASSERT_TRUE(CorrectPixelStagger(state, r.geometry, r.line(0), 2, 2, 0, 1));
    r.expectRepaired(0, 6);  // and the trail line after it
    r.expectRepaired(1, 7);
    EXPECT_EQ(2u, state.Counter);
    EXPECT_TRUE(r.guardsIntact());
}

TEST(CorrectPixelStagger, APageFromTheRingsSecondSlotWrapsWhereTheRingEnds) {
    // The page's first line lies in the second slot (a page after another in
    // the same ring): its lines wrap at the ring's end, not a ring's length on.
    StreamRing r;
    for (uint32_t s = 0; s < StreamRing::kLines; ++s) r.fill((3 + s) % StreamRing::kLines, s);
    StaggerState state;
    // Stream lines 0 to 2 (ring lines 3 to 5) from 2 to 4 (ring lines 5, 0, 1).
    ASSERT_TRUE(CorrectPixelStagger(state, r.geometry, r.line(3), 3, 2, 0, 1));
    for (uint32_t s = 0; s < 3; ++s) r.expectRepaired(3 + s, s);
    // The second slot refilled: stream lines 3 to 5 (ring lines 0 to 2) from 5 to 7.
    for (uint32_t s = 6; s < 9; ++s) r.fill(s - 3, s);
    ASSERT_TRUE(CorrectPixelStagger(state, r.geometry, r.line(0), 3, 2, 0, 1));
    for (uint32_t s = 3; s < 6; ++s) r.expectRepaired(s - 3, s);
    EXPECT_TRUE(r.guardsIntact());
    // A first line outside the ring, or between two of its lines, is refused untouched.
    StaggerState outside;
    EXPECT_FALSE(CorrectPixelStagger(outside, r.geometry, r.line(StreamRing::kLines), 1, 2, 0, 1));
    EXPECT_FALSE(CorrectPixelStagger(outside, r.geometry, r.line(0) + 1, 1, 2, 0, 1));
    EXPECT_EQ(nullptr, outside.Lead);
}

TEST(CorrectPixelStagger, ColourMovesWholePixelsFromTheFirstColourPixel) {
    std::vector<uint8_t> ring(4 * 6);
    for (size_t i = 0; i < ring.size(); ++i) ring[i] = uint8_t(i);
    StaggerGeometry geometry{ring.data(), 4, 6, 2, 3};
    StaggerState state;
    ASSERT_TRUE(CorrectPixelStagger(state, geometry, ring.data(), 1, 1, 0, 1));
    // Pixel 0 of line 0 from line 1, pixel 1 kept.
    EXPECT_EQ((std::vector<uint8_t>{6, 7, 8, 3, 4, 5}), std::vector<uint8_t>(ring.begin(), ring.begin() + 6));
}

TEST(CorrectPixelStagger, ADistanceOutsideTheRingTouchesNothing) {
    std::vector<uint8_t> ring(4 * 2, 1);
    StaggerGeometry geometry{ring.data(), 4, 2, 2, 1};
    StaggerState state;
    EXPECT_FALSE(CorrectPixelStagger(state, geometry, ring.data(), 1, 4, 0, 1));
    EXPECT_EQ(nullptr, state.Lead);
}

TEST(EnlargeLines, AreaFourDoublesPixelsAndLinesTheRemainderTakesTheNextPixel) {
    // Colour: 5 output pixels from 3 input pixels A B C: A A B B C.
    const uint8_t colour[9 + 2] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EnlargeGeometry g{3, 3, 8, 9};
    Guarded out(30);
    ASSERT_TRUE(EnlargeLines(out.get(), colour, 1, 5, 4, g));
    const std::vector<uint8_t> line = {1, 2, 3, 1, 2, 3, 4, 5, 6, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(line, std::vector<uint8_t>(out.get(), out.get() + 15));
    EXPECT_EQ(line, std::vector<uint8_t>(out.get() + 15, out.get() + 30));
    EXPECT_TRUE(out.guardsIntact(30));

    // Gray takes byte j + 1 for group j.
    const uint8_t gray[5] = {9, 1, 2, 3, 7};
    EnlargeGeometry g8{2, 1, 8, 5};
    Guarded grayOut(10);
    ASSERT_TRUE(EnlargeLines(grayOut.get(), gray, 1, 5, 4, g8));
    EXPECT_EQ((std::vector<uint8_t>{1, 1, 2, 2, 3, 1, 1, 2, 2, 3}),
              std::vector<uint8_t>(grayOut.get(), grayOut.get() + 10));
    EXPECT_TRUE(grayOut.guardsIntact(10));
}

TEST(EnlargeLines, LargerAreaFactorsRepeatByTheirRoot) {
    const struct {
        uint8_t area, n;
    } cases[] = {{16, 4}, {36, 6}, {64, 8}, {100, 10}, {196, 14}};
    for (const auto& c : cases) {
        // Two input lines of two gray pixels (bytes 1 and 2 used), each n x n.
        const uint8_t in[2 * 4] = {0, 10, 20, 0, 0, 30, 40, 0};
        EnlargeGeometry g{2, 1, 8, 4};
        const size_t ob = 2u * c.n;
        Guarded out(ob * c.n * 2);
        ASSERT_TRUE(EnlargeLines(out.get(), in, 2, uint16_t(2 * c.n), c.area, g)) << int(c.area);
        for (uint32_t line = 0; line < 2u * c.n; ++line)
            for (uint32_t x = 0; x < ob; ++x)
                EXPECT_EQ((line < c.n ? 10 : 30) + (x < c.n ? 0 : 10), out.get()[line * ob + x]) << int(c.area);
        EXPECT_TRUE(out.guardsIntact(ob * c.n * 2));
    }
}

// Across only: each line once, its pixels as EnlargeLines repeats them, the
// lines as far apart as EnlargeLines' (two colour lines A B C and D E F to
// five pixels: A A B B C, D D E E F).
TEST(EnlargeAcross, EachLineOnceWidenedAsEnlargeLinesWidensIt) {
    const uint8_t colour[2 * 9 + 2] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    EnlargeGeometry g{3, 3, 8, 9};
    Guarded out(30);
    ASSERT_TRUE(EnlargeAcross(out.get(), colour, 2, 5, 4, g));
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 1, 2, 3, 4, 5, 6, 4, 5, 6, 7, 8, 9, 11, 12, 13, 11, 12, 13, 14, 15, 16, 14,
                                    15, 16, 17, 18, 19}),
              std::vector<uint8_t>(out.get(), out.get() + 30));
    EXPECT_TRUE(out.guardsIntact(30));
    EXPECT_FALSE(EnlargeAcross(out.get(), colour, 2, 5, 9, g));
}

TEST(EnlargeLines, NoOrAnOddRootWritesNothing) {
    const uint8_t in[8] = {};
    EnlargeGeometry g{2, 1, 8, 4};
    for (uint8_t area : {0, 1, 3, 9, 15, 25}) {
        Guarded out(0);
        EXPECT_FALSE(EnlargeLines(out.get(), in, 1, 4, area, g)) << int(area);
        EXPECT_TRUE(out.guardsIntact(0));
    }
    EXPECT_EQ(2, EnlargeFactor(8));
    EXPECT_EQ(4, EnlargeFactor(24));
}

TEST(BackgroundRaster, BytesByModeLinesAndSides) {
    const struct {
        uint16_t width, xres;
        uint8_t mode, source, lines;
        uint32_t bytes;
        uint8_t linesAfter;
    } cases[] = {
        {2550, 300, 0, 0, 1, 0, 1},       // lineart reads nothing
        {2550, 300, 1, 4, 0, 0, 0},       // halftone neither, and leaves the count
        {2550, 300, 2, 0, 0, 2550, 1},    // 0 lines read as one
        {2550, 150, 4, 0, 2, 7650, 2},    // colour: three bytes a pixel
        {2550, 600, 3, 4, 1, 30600, 1},   // both sides
        {2550, 100, 2, 1, 3, 2550, 3},
    };
    for (const auto& c : cases) {
        uint8_t lines = c.lines;
        EXPECT_EQ(c.bytes, BackgroundRasterBytes(c.width, c.xres, c.mode, c.source, lines)) << int(c.mode);
        EXPECT_EQ(c.linesAfter, lines);
    }
}
