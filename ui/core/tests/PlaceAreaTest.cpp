// A document place's area kept in inches and put back in pixels.
#include <gtest/gtest.h>

#include "PlaceArea.h"

namespace {

using orv::ui::Rational;

TEST(PlaceArea, PixelsToInchesAndBack) {
    struct Case {
        int32_t pixels;
        Rational resolution;
        Rational inches;      // reduced
        Rational back;        // the resolution of the return
        int32_t backPixels;   // truncated
    } cases[] = {
        {2480, {300, 1}, {124, 15}, {300, 1}, 2480},
        {2480, {300, 1}, {124, 15}, {200, 1}, 1653},  // 1653.33 truncated
        {0, {300, 1}, {0, 1}, {600, 1}, 0},
        {150, {600, 2}, {1, 2}, {150, 1}, 75},          // an unreduced resolution
        {100, {0, 1}, {100, 1}, {300, 1}, 30000},       // a zero resolution counts as a denominator of 1
    };
    for (const auto& c : cases) {
        const Rational inches = orv::ui::PixelsToInches(c.pixels, c.resolution);
        EXPECT_EQ(c.inches.numerator, inches.numerator) << c.pixels;
        EXPECT_EQ(c.inches.denominator, inches.denominator) << c.pixels;
        EXPECT_EQ(c.backPixels, orv::ui::InchesToPixels(inches, c.back)) << c.pixels;
    }
}

}  // namespace
