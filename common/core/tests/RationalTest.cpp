// Rational tag values: reduction, wide construction, products.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Rational.h"

namespace {

using orv::rational::Rational;

TEST(Rational, ReducesAsTheSystemDoes) {
    struct Case {
        Rational in, out;
    } cases[] = {
        {{600, 2}, {300, 1}},      {{0, 7}, {0, 1}},        {{5, 0}, {5, 1}},
        {{3, -6}, {-1, 2}},        {{-4, -8}, {1, 2}},      {{1653, 300}, {551, 100}},
        {{0, 0}, {0, 1}},          {{7, 1}, {7, 1}},
    };
    for (const Case& c : cases) {
        const Rational r = orv::rational::Reduce(c.in);
        EXPECT_EQ(c.out.numerator, r.numerator) << c.in.numerator << "/" << c.in.denominator;
        EXPECT_EQ(c.out.denominator, r.denominator) << c.in.numerator << "/" << c.in.denominator;
    }
}

TEST(Rational, WideTermsAreHalvedUntilTheyFit) {
    // 2^33 / 3: halved three times to 2^30 / 0 -> denominator 1 after reduction.
    const Rational a = orv::rational::FromWide(int64_t{1} << 33, 3);
    EXPECT_EQ(int64_t{1} << 30, a.numerator);
    EXPECT_EQ(1, a.denominator);
    // 6e9 / 4e9 -> halved twice: 1500000000 / 1000000000 = 3/2.
    const Rational b = orv::rational::FromWide(6000000000LL, 4000000000LL);
    EXPECT_EQ(3, b.numerator);
    EXPECT_EQ(2, b.denominator);
    const Rational c = orv::rational::FromWide(2480LL * 1, 300);
    EXPECT_EQ(124, c.numerator);
    EXPECT_EQ(15, c.denominator);
}

TEST(Rational, ProductsAndTruncation) {
    // 124/15 inch at 200 dpi: 24800/15 = 4960/3 -> 1653 pixels.
    const Rational p = orv::rational::Multiply({124, 15}, {200, 1});
    EXPECT_EQ(4960, p.numerator);
    EXPECT_EQ(3, p.denominator);
    EXPECT_EQ(1653, orv::rational::Truncate(p));
    EXPECT_EQ(-1, orv::rational::Truncate({-3, 2})) << "toward zero";
    EXPECT_EQ(0, orv::rational::Truncate({5, 0}));
}

TEST(Rational, WideNumeratorReducedByItsWideDivisor) {
    // 85000/10000 = 17/2: what a drag stores for 8.5 inches.
    Rational r = Rational::ReduceWide(85000, 10000);
    EXPECT_EQ(17, r.numerator);
    EXPECT_EQ(2, r.denominator);
    // 3e10 / 10000 = 3000000: only the wide divisor brings it into 32 bits.
    r = Rational::ReduceWide(30000000000LL, 10000);
    EXPECT_EQ(3000000, r.numerator);
    EXPECT_EQ(1, r.denominator);
    r = Rational::ReduceWide(0, 10000);
    EXPECT_EQ(0, r.numerator);
    EXPECT_EQ(1, r.denominator);
}

TEST(Rational, SumsDifferencesAndComparisonsWithoutOverflow) {
    using orv::rational::Add;
    using orv::rational::Compare;
    using orv::rational::Subtract;
    struct Case {
        Rational a, b, sum, difference;
        int order;
    } cases[] = {
        {{1, 3}, {1, 6}, {1, 2}, {1, 6}, 1},
        {{17, 2}, {17, 2}, {17, 1}, {0, 1}, 0},
        {{-1, 2}, {1, 3}, {-1, 6}, {-5, 6}, -1},
        // Denominators whose product passes 32 bits.
        {{1, 65536}, {1, 65537}, {0, 0}, {0, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a.numerator) + "/" + std::to_string(c.a.denominator) + " " +
                     std::to_string(c.b.numerator) + "/" + std::to_string(c.b.denominator));
        EXPECT_EQ(c.order, Compare(c.a, c.b));
        EXPECT_EQ(-c.order, Compare(c.b, c.a));
        if (c.sum.denominator == 0) continue;  // the wide row checks only the order
        const Rational s = Add(c.a, c.b), d = Subtract(c.a, c.b);
        EXPECT_EQ(c.sum.numerator, s.numerator);
        EXPECT_EQ(c.sum.denominator, s.denominator);
        EXPECT_EQ(c.difference.numerator, d.numerator);
        EXPECT_EQ(c.difference.denominator, d.denominator);
    }
    // Terms near the 32-bit ends compare right where a 32-bit cross product wraps.
    EXPECT_EQ(1, Compare({2147483647, 2}, {2147483646, 2}));
    EXPECT_EQ(-1, Compare({-2147483647, 3}, {2147483647, 3}));
    // 1/65536 - 1/65537 = 1/4295032832: the denominator does not fit, both
    // terms are halved once, and the numerator truncates to 0.
    const Rational tiny = Subtract({1, 65536}, {1, 65537});
    EXPECT_EQ(0, tiny.numerator);
    EXPECT_EQ(1, tiny.denominator);
    // 3/65536 + 1/65537 = 262147/4295032832: halved twice (truncating) to
    // 65536/1073758208, reduced to 4/65537.
    const Rational sum = Add({3, 65536}, {1, 65537});
    EXPECT_EQ(4, sum.numerator);
    EXPECT_EQ(65537, sum.denominator);
}

TEST(Rational, TruncatedProductIsWide) {
    EXPECT_EQ(2550, orv::rational::TruncatedProduct({17, 2}, 300));
    EXPECT_EQ(1653, orv::rational::TruncatedProduct({124, 15}, 200));
    EXPECT_EQ(-1, orv::rational::TruncatedProduct({-3, 4}, 2)) << "toward zero";
    // 2^31-1 inches at 2^31-1 dpi does not wrap.
    EXPECT_EQ(int64_t{2147483647} * 2147483647, orv::rational::TruncatedProduct({2147483647, 1}, 2147483647));
}

}  // namespace
