// The skew core on small generated pages turned by known angles: the skew
// left is measured by the exhaustive meter of the samples (written apart
// from the core's finder), which is first held to the known angles itself.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "PageTurner.h"
#include "SkewMeter.h"
#include "Straighten.h"
#include "TextPage.h"

namespace {

using skew::InkRule;
using skew::Outcome;
using skew::PageLayout;
using skew::samples::GrayPage;

constexpr double kMostLeft = 0.06;     // degrees of skew a straightened page may keep
// With the meter's default step this is 121 angles, far fewer than a search over the full range of
// turns would need.
constexpr double kMeterReach = 0.3;    // degrees either side of straight the meter looks at an output
// Differs from the 0x5A that destinations are filled with beforehand, so padding that was never
// written can be told from padding copied from the source.
constexpr uint8_t kPadding = 0xA5;     // what the padding bytes of a source hold

// A small page: 600 x 480 pixels of 10-point text at 200 dpi.
skew::samples::TextPageShape SmallShape(uint32_t seed = 7) {
    skew::samples::TextPageShape shape;
    shape.widthInches = 3.0;
    shape.lengthInches = 2.4;
    shape.dpi = 200;
    shape.seed = seed;
    return shape;
}

// The gray page as lines of the given depth with padding after each line.
struct Lines {
    PageLayout layout;
    InkRule rule;
    std::vector<uint8_t> bytes;
};

// Packs the page with the samples' own converters, then overwrites what they left after the
// pixels. Depths other than 1 and 24 are packed as 8 bits.
Lines LinesOf(const GrayPage& page, int32_t bpp, bool oneIsInk = true) {
    Lines lines;
    // The four extra bytes guarantee padding even where the aligned sync has none: 600 pixels of 8
    // bits align to 600 bytes and get a sync of 604.
    lines.layout = {page.width, page.length, skew::samples::AlignedSync(page.width, bpp) + 4, bpp};
    lines.rule.oneIsInk = oneIsInk;
    if (bpp == 1)
        lines.bytes = skew::samples::ToOneBit(page, lines.layout.sync, oneIsInk);
    else if (bpp == 24)
        lines.bytes = skew::samples::ToColour(page, lines.layout.sync);
    else
        lines.bytes = skew::samples::ToEightBit(page, lines.layout.sync);
    const size_t pixelBytes = skew::PixelBytes(page.width, bpp);
    for (int32_t y = 0; y < page.length; ++y)
        std::memset(lines.bytes.data() + size_t(y) * size_t(lines.layout.sync) + pixelBytes, kPadding,
                    size_t(lines.layout.sync) - pixelBytes);
    return lines;
}

// The bytes are passed apart from the lines so that a destination can be measured with the layout
// and ink polarity of its source.
double SkewOf(const Lines& lines, const uint8_t* bytes, double low, double high) {
    const auto ink = skew::samples::InkOf(bytes, lines.layout.width, lines.layout.length, lines.layout.sync,
                                          lines.layout.bpp, lines.rule.oneIsInk);
    return skew::samples::MeasureSkew(ink, low, high);
}

struct TurnedCase {
    double degrees;
    int32_t bpp;
    bool oneIsInk;
};

class TurnedPage : public testing::TestWithParam<TurnedCase> {};

// Three checks in order: the meter agrees with the angle drawn, the core reports that angle, and
// the meter finds almost no skew in the output. The first is an ASSERT because a meter that
// misreads the source could not judge the result.
TEST_P(TurnedPage, IsStraightenedToWithinASmallShareOfADegree) {
    const TurnedCase c = GetParam();
    const Lines source = LinesOf(skew::samples::TextPage(SmallShape(), c.degrees), c.bpp, c.oneIsInk);
    // The meter reads the known angle off the turned page before it judges the core.
    ASSERT_NEAR(c.degrees, SkewOf(source, source.bytes.data(), c.degrees - 1, c.degrees + 1), 0.02);

    std::vector<uint8_t> destination(source.bytes.size(), 0x5A);
    const skew::Result result = skew::Straighten(source.bytes.data(), destination.data(), source.layout, source.rule);
    ASSERT_EQ(Outcome::Straightened, result.outcome);
    // The reported angle has the sign of the page's own turn, not of the correction: a page turned
    // by -7 is expected to report about -7.
    EXPECT_NEAR(c.degrees, result.degrees, kMostLeft);
    const double left = SkewOf(source, destination.data(), -kMeterReach, kMeterReach);
    EXPECT_LT(std::fabs(left), kMostLeft) << "skew left " << left;
}

// Both signs, and each depth on both sides of zero; 1 bit also runs with 0 as ink, at -0.4 and
// 6.3. The page at 0.0 must still come back as Straightened, since it has lines to measure.
INSTANTIATE_TEST_SUITE_P(Angles, TurnedPage,
                         testing::Values(TurnedCase{-7.0, 8, true}, TurnedCase{-5.5, 1, true},
                                         TurnedCase{-3.0, 24, true}, TurnedCase{-1.2, 8, true},
                                         TurnedCase{-0.4, 1, false}, TurnedCase{0.0, 8, true},
                                         TurnedCase{0.7, 24, true}, TurnedCase{2.0, 1, true},
                                         TurnedCase{4.5, 8, true}, TurnedCase{6.3, 1, false},
                                         TurnedCase{7.0, 24, true}, TurnedCase{7.0, 1, true}));

// What the turn uncovers is white, and what lies past the pixels is the source's.
TEST(Straighten, UncoveredCornersAreWhiteAndPaddingIsKept) {
    // A turn of 5 degrees about the centre of a 600 x 480 page puts each corner about 20 to 25
    // pixels beyond the source's edge, so all four have to be filled and cannot be sampled.
    const GrayPage page = skew::samples::TextPage(SmallShape(), 5.0);
    // 1 bit needs both polarities because white is bit 0 in one and bit 1 in the other; a fill
    // with one fixed value would pass only half of this.
    for (const auto& [bpp, oneIsInk] : {std::pair{8, true}, {24, true}, {1, true}, {1, false}}) {
        SCOPED_TRACE(bpp);
        const Lines source = LinesOf(page, bpp, oneIsInk);
        std::vector<uint8_t> destination(source.bytes.size(), 0x5A);
        ASSERT_EQ(Outcome::Straightened,
                  skew::Straighten(source.bytes.data(), destination.data(), source.layout, source.rule).outcome);
        const int32_t sync = source.layout.sync, width = source.layout.width, length = source.layout.length;
        const size_t pixelBytes = skew::PixelBytes(width, bpp);
        for (const auto& [x, y] : {std::pair{0, 0}, {width - 1, 0}, {0, length - 1}, {width - 1, length - 1}}) {
            const uint8_t* line = destination.data() + size_t(y) * size_t(sync);
            if (bpp == 1) {
                EXPECT_EQ(oneIsInk ? 0 : 1, (line[x / 8] >> (7 - x % 8)) & 1) << x << "," << y;
            } else {
                // The page's own paper is darker than white: 255 shows the corner came from outside it.
                for (int k = 0; k < bpp / 8; ++k) EXPECT_EQ(255, line[size_t(x) * size_t(bpp / 8) + size_t(k)]);
            }
        }
        // Runs over all lines, not just those with corners, and stops at the first wrong byte to
        // keep a failure from flooding the log.
        for (int32_t y = 0; y < length; ++y)
            for (size_t i = pixelBytes; i < size_t(sync); ++i)
                ASSERT_EQ(kPadding, destination[size_t(y) * size_t(sync) + i]) << y;
    }
}

TEST(Straighten, OneBufferForBothGivesTheSamePage) {
    const Lines source = LinesOf(skew::samples::TextPage(SmallShape(), -2.5), 8);
    std::vector<uint8_t> apart(source.bytes.size());
    // A copy, so that turning it in place leaves the source intact for the run with two buffers.
    std::vector<uint8_t> inPlace = source.bytes;
    ASSERT_EQ(Outcome::Straightened,
              skew::Straighten(source.bytes.data(), apart.data(), source.layout, source.rule).outcome);
    ASSERT_EQ(Outcome::Straightened,
              skew::Straighten(inPlace.data(), inPlace.data(), source.layout, source.rule).outcome);
    // Whole buffers are compared, padding included. A turn that read pixels it had already
    // overwritten would show up here.
    EXPECT_EQ(apart, inPlace);
}

// Pages without lines keep their pixels: the destination is a copy.
TEST(Straighten, PagesWithNothingToMeasureAreCopied) {
    struct Case {
        const char* name;
        int32_t bpp;
        uint8_t fill;
        InkRule rule;
    };
    // Blank pages and wholly inked ones both belong here, as neither has lines set off from gaps.
    // In the last case the threshold is 0, and no unsigned sample is below 0, so even a fill of 20
    // is not ink.
    const Case cases[] = {
        {"white 8 bits", 8, 0xFF, {}},
        {"white 24 bits", 24, 0xFF, {}},
        {"white 1 bit, 1 is ink", 1, 0x00, {true, 128}},
        {"white 1 bit, 0 is ink", 1, 0xFF, {false, 128}},
        {"even dark tint", 8, 60, {}},
        {"black 1 bit", 1, 0xFF, {true, 128}},
        {"slice 0: nothing is darker", 8, 20, {true, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Padding follows each line here too, with the same fill as the pixels: 300 pixels of 1
        // bit align to 40 bytes and get a sync of 44.
        const PageLayout layout{300, 200, skew::samples::AlignedSync(300, c.bpp) + 4, c.bpp};
        const std::vector<uint8_t> source(size_t(layout.sync) * size_t(layout.length), c.fill);
        std::vector<uint8_t> destination(source.size(), 0x5A);
        EXPECT_EQ(Outcome::NothingToMeasure,
                  skew::Straighten(source.data(), destination.data(), layout, c.rule).outcome);
        EXPECT_EQ(source, destination);
    }
    // A few specks are no line of text either.
    const PageLayout layout{300, 200, 300, 8};
    std::vector<uint8_t> specks(size_t(300) * 200, 0xFF);
    for (int i = 0; i < 40; ++i) specks[size_t(i) * 1499 % specks.size()] = 0;
    std::vector<uint8_t> destination(specks.size());
    EXPECT_EQ(Outcome::NothingToMeasure, skew::Straighten(specks.data(), destination.data(), layout, {}).outcome);
    EXPECT_EQ(specks, destination);
}

// The cases expect a copy wherever both buffers are given and sync and length are positive, since
// those two alone tell how many bytes a page has. Otherwise the destination must stay as it was.
TEST(Straighten, BadArgumentsAreRefusedWithACopyWhereOneMakesSense) {
    struct Case {
        const char* name;
        PageLayout layout;
        bool nullSource, nullDestination;
        Outcome outcome;
        bool copied;
    };
    // Each copied case has a sync of 64 and a length of 16, matching the 1024-byte buffers. The
    // short syncs miss by little: 22 pixels of 24 bits need 66 bytes and 513 of 1 bit need 65. The
    // 16 and 4 bit rows do fit, which leaves the depth as the only thing wrong.
    const Case cases[] = {
        {"null source", {64, 16, 64, 8}, true, false, Outcome::BadBuffer, false},
        {"null destination", {64, 16, 64, 8}, false, true, Outcome::BadBuffer, false},
        {"16 bits", {32, 16, 64, 16}, false, false, Outcome::BadDepth, true},
        {"4 bits", {64, 16, 64, 4}, false, false, Outcome::BadDepth, true},
        {"width 0", {0, 16, 64, 8}, false, false, Outcome::BadGeometry, true},
        {"negative width", {-5, 16, 64, 8}, false, false, Outcome::BadGeometry, true},
        {"sync short of the width", {65, 16, 64, 8}, false, false, Outcome::BadGeometry, true},
        {"sync short of 24-bit pixels", {22, 16, 64, 24}, false, false, Outcome::BadGeometry, true},
        {"sync short of 1-bit pixels", {513, 16, 64, 1}, false, false, Outcome::BadGeometry, true},
        {"length 0", {64, 0, 64, 8}, false, false, Outcome::BadGeometry, false},
        {"negative sync", {64, 16, -64, 8}, false, false, Outcome::BadGeometry, false},
    };
    std::vector<uint8_t> source(64 * 16);
    // 7 is odd, so the bytes run through all 256 values before they repeat, and a shifted or
    // partial copy would not compare equal.
    for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> destination(source.size(), 0x5A);
        const skew::Result result = skew::Straighten(c.nullSource ? nullptr : source.data(),
                                                     c.nullDestination ? nullptr : destination.data(), c.layout, {});
        EXPECT_EQ(c.outcome, result.outcome);
        if (c.copied) {
            EXPECT_EQ(source, destination);
        } else if (!c.nullDestination) {
            // A refusal without a copy must not have written even one byte of the fill.
            EXPECT_EQ(std::vector<uint8_t>(source.size(), 0x5A), destination);
        }
    }
}

// Quarter turns move every pixel onto a pixel, so the turned page is known
// exactly: pixel (x, y) of the result is the source's pixel at the place below.
TEST(TurnPage, QuarterTurnsMovePixelsExactly) {
    constexpr int32_t kSide = 13;  // odd, so that bit packing leaves bits past the width
    struct Case {
        double degrees;
        int32_t bpp;
        // Where pixel (x, y) of the result comes from in the source. Plain function pointers are
        // enough because the lambdas capture nothing; kSide is a constant.
        int32_t (*fromX)(int32_t x, int32_t y);
        int32_t (*fromY)(int32_t x, int32_t y);
    };
    // Positive degrees turn the opposite way to TextPage's, which is what undoes a skew of that
    // size: at 90, the result's (0, 0) is the source's (12, 0), its top right corner. The middle
    // pixel (6, 6) stays in place in each case.
    const Case cases[] = {
        {0, 8, [](int32_t x, int32_t) { return x; }, [](int32_t, int32_t y) { return y; }},
        {180, 8, [](int32_t x, int32_t) { return kSide - 1 - x; }, [](int32_t, int32_t y) { return kSide - 1 - y; }},
        {90, 8, [](int32_t, int32_t y) { return kSide - 1 - y; }, [](int32_t x, int32_t) { return x; }},
        {-90, 24, [](int32_t, int32_t y) { return y; }, [](int32_t x, int32_t) { return kSide - 1 - x; }},
        {90, 1, [](int32_t, int32_t y) { return kSide - 1 - y; }, [](int32_t x, int32_t) { return x; }},
        {180, 1, [](int32_t x, int32_t) { return kSide - 1 - x; }, [](int32_t, int32_t y) { return kSide - 1 - y; }},
    };
    // A fixed seed makes the noise the same on each run, so a failing pixel can be found again.
    std::mt19937 random(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees, " << c.bpp << " bits");
        const PageLayout layout{kSide, kSide, skew::samples::AlignedSync(kSide, c.bpp), c.bpp};
        std::vector<uint8_t> source(size_t(layout.sync) * kSide);
        // Noise also fills the bits and bytes past the width, so the comparison below goes pixel
        // by pixel and leaves them out.
        for (uint8_t& byte : source) byte = uint8_t(random());
        std::vector<uint8_t> turned(source.size());
        skew::TurnPage(source.data(), turned.data(), layout, {}, c.degrees);
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) {
                const int32_t sx = c.fromX(x, y), sy = c.fromY(x, y);
                if (c.bpp == 1) {
                    // Reads one pixel with the leftmost in the highest bit: px = 10 is byte 1
                    // shifted right by 5.
                    const auto bit = [&](const std::vector<uint8_t>& b, int32_t px, int32_t py) {
                        return (b[size_t(py) * size_t(layout.sync) + size_t(px / 8)] >> (7 - px % 8)) & 1;
                    };
                    ASSERT_EQ(bit(source, sx, sy), bit(turned, x, y)) << x << "," << y;
                } else {
                    const int n = c.bpp / 8;
                    for (int k = 0; k < n; ++k)
                        ASSERT_EQ(source[size_t(sy) * size_t(layout.sync) + size_t(sx * n + k)],
                                  turned[size_t(y) * size_t(layout.sync) + size_t(x * n + k)])
                            << x << "," << y;
                }
            }
    }
}

}  // namespace
