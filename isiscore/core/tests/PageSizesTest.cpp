// The flatbed's size tables, the packed page size values and the rational
// arithmetic of the page size, resolution and area tags.
#include <gtest/gtest.h>

#include "PageSizes.h"

using namespace orv::core;

namespace {

// Points into the vector that FlatbedPageSizes returns by reference. An unknown code gives null,
// so callers check before they dereference.
const FlatbedPageSize* Find(bool tableB, const std::string& code) {
    for (const FlatbedPageSize& size : FlatbedPageSizes(tableB)) {
        if (code == size.code) return &size;
    }
    return nullptr;
}

TEST(PageSizes, TablesHoldTheSixteenSizesReducedInOrder) {
    const char* order[] = {"A3", "A4", "A4R", "A5", "A5R", "A6", "A6R", "B4",
                           "B5", "B5R", "B6", "B6R", "DOUBLE LETTER", "LEGAL", "LETTER", "LETTERR"};
    for (bool tableB : {false, true}) {
        // ASSERT stops the test here on a wrong count, since the loop below indexes sixteen
        // entries.
        ASSERT_EQ(16u, FlatbedPageSizes(tableB).size());
        for (size_t i = 0; i < 16; ++i) EXPECT_STREQ(order[i], FlatbedPageSizes(tableB)[i].code);
    }
    struct Case {
        bool tableB;
        const char* code;
        // Expected packed values, denominator in the high half: 0x000F007C is 15 and 124, that is
        // 124/15 inches.
        uint32_t width, length;
    } cases[] = {
        {false, "A4", 0x000F007C, 0x00640491},  // 124/15, 3507/300 = 1169/100
        {false, "LETTER", 0x00020011, 0x0001000B},  // 17/2, 11/1
        {false, "LETTERR", 0x0001000B, 0x00020011},
        {true, "A4", 0x007F041A, 0x007F05CD},   // 1050/127, 2970/254 = 1485/127
        {true, "LEGAL", 0x00020011, 0x0001000E},  // 85/10 = 17/2, 140/10 = 14/1
        {true, "A4R", 0x007F05CD, 0x007F041A},
    };
    for (const Case& c : cases) {
        const FlatbedPageSize* size = Find(c.tableB, c.code);
        ASSERT_NE(nullptr, size) << c.code;
        EXPECT_EQ(c.width, static_cast<uint32_t>(size->width)) << c.code << (c.tableB ? " B" : " A");
        EXPECT_EQ(c.length, static_cast<uint32_t>(size->length)) << c.code << (c.tableB ? " B" : " A");
    }
}

TEST(PageSizes, DisplayNamesOnlyForExactCodes) {
    EXPECT_EQ("A4 - 210 x 297 mm", PageSizeDisplayName("A4"));
    EXPECT_EQ("Letter (Rotated) - 11 x 8.5 in", PageSizeDisplayName("LETTERR"));
    EXPECT_EQ("a4", PageSizeDisplayName("a4"));
    EXPECT_EQ("Custom", PageSizeDisplayName("Custom"));
}

TEST(PageSizes, FractionsReduceWithZeroAndNegativeTerms) {
    struct Case {
        // Input terms n/d and the expected reduced terms rn/rd. 2480/300 shares the divisor 20 and
        // gives 124/15; for 6/-4 the sign moves to the numerator, giving -3/2.
        int64_t n, d, rn, rd;
    } cases[] = {{2480, 300, 124, 15}, {0, 300, 0, 1}, {6, -4, -3, 2}, {600, 0, 600, 1}, {-5, 0, -5, 1}};
    for (const Case& c : cases) {
        Fraction f = ReduceFraction(c.n, c.d);
        EXPECT_EQ(c.rn, f.numerator) << c.n << "/" << c.d;
        EXPECT_EQ(c.rd, f.denominator) << c.n << "/" << c.d;
    }
}

TEST(PageSizes, RationalsCompareWithoutOverflow) {
    EXPECT_TRUE(RationalsEqual(2, 4, 1, 2));
    EXPECT_TRUE(RationalsEqual(600, 2, 300, 1));
    // 25400000 x 100 and 127 x 20000001 both leave 32 bits; they differ.
    EXPECT_FALSE(RationalsEqual(25400000, 20000001, 127, 100));
    // With a denominator one smaller than above both products are 2,540,000,000. In the case above
    // they differ by just 127, so the comparison has to be exact.
    EXPECT_TRUE(RationalsEqual(25400000, 20000000, 127, 100));
    EXPECT_TRUE(RationalsEqual(300, 0, 300, 1));  // a zero denominator counts as 1
}

TEST(PageSizes, MeasuredSidesKeepTheirSizeBeyondSixteenBits) {
    // 5040 is 0x13B0 and 600 is 0x0258. The count fits 16 bits, so the pair stays as it is
    // although it would reduce to 42/5.
    EXPECT_EQ(0x025813B0u, static_cast<uint32_t>(PackMeasuredSide(5040)));  // 5040/600, unreduced
    // 150 in at 600 dpi = 90000 pixels: 90000/600 = 150/1.
    const int32_t big = PackMeasuredSide(90000);
    EXPECT_EQ(150u, PackedNumerator(big));
    EXPECT_EQ(1u, PackedDenominator(big));
    // 65537/600 cannot be reduced: halved until it fits, about the same size.
    const int32_t odd = PackMeasuredSide(65537);
    // Halving drops the remainder: 65537 becomes 32768 and 600 becomes 300, so the side stays at
    // about 109.23 inches.
    EXPECT_EQ(32768u, PackedNumerator(odd));
    EXPECT_EQ(300u, PackedDenominator(odd));
}

TEST(PageSizes, PackedLimitsAndPixelMaxima) {
    const int32_t legalLength = PackFraction(8400, 600);   // 14 in
    const int32_t tallWidth = PackFraction(7140, 600);     // 11.9 in
    // 14 inches is within 20400/1200 = 17 inches.
    EXPECT_TRUE(PackedAtMost(legalLength, 20400, 1200));
    // 14176/1200 is about 11.81 inches, so a width of 11.9 is just too large.
    EXPECT_FALSE(PackedAtMost(tallWidth, 14176, 1200));
    EXPECT_TRUE(PackedAtMost(PackFraction(60000, 600), 100, 0));   // 100 in against "100": whole inches
    // 60600/600 is 101 inches, one over the limit; the exactly equal 100 inches above still
    // passes.
    EXPECT_FALSE(PackedAtMost(PackFraction(60600, 600), 100, 0));
    // 0x04B0 is 1200 and 0x3760 is 14176; PackFraction leaves the common divisor 16 in place.
    EXPECT_EQ(0x04B03760u, static_cast<uint32_t>(PackFraction(14176, 1200)));

    // 14176/1200 x 300 = 14176/4 = 3544 with no remainder. The next line reaches the same value
    // because 600/2 is also 300 dpi.
    EXPECT_EQ(3544, InchesAtResolution(14176, 1200, 300, 1));
    EXPECT_EQ(3544, InchesAtResolution(14176, 1200, 600, 2));
    EXPECT_EQ(14176, InchesAtResolution(14176, 1200, 1200, 0));  // x/0 counts as x/1
    EXPECT_EQ(600, RationalAsInteger(600, 0));
    EXPECT_EQ(150, RationalAsInteger(300, 2));
}

}  // namespace
