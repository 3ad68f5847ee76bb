// Rational tag values: reduction, wide construction, products.
#include <gtest/gtest.h>

#include <cstdint>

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

}  // namespace
