// The auto-size area's three lengths and the choice a read value stands for.
#include <gtest/gtest.h>

#include "AutoSizeArea.h"

namespace {

using orv::isis::Rational;
using namespace orv::ui;

// The fractions come from 4200, 3507 and 1748 pixels over 300, with common factors 300, 3 and 4
// taken out. Numerator and denominator are compared separately, so an equal but unreduced fraction
// fails.
TEST(AutoSizeArea, LengthsAreThePixelCountsAt300DpiReduced) {
    const struct {
        int choice;
        Rational length;
    } cases[] = {{kAutoSizeAll, {14, 1}}, {kAutoSizeA4, {1169, 100}}, {kAutoSizeA5R, {437, 75}}};
    for (const auto& c : cases) {
        const Rational r = AutoSizeLength(c.choice);
        EXPECT_EQ(c.length.numerator, r.numerator) << c.choice;
        EXPECT_EQ(c.length.denominator, r.denominator) << c.choice;
    }
}

// Each paper length is an inclusive upper limit: up to 437/75 expects A5R, above it up to 1169/100
// expects A4, anything longer the whole glass. The near misses need exact arithmetic: 116901/10000
// against 1169/100 cross-multiplies to 11690100 against 11690000. Ambient light turns the
// whole-glass answer into A4 and leaves the others alone. A zero denominator expects the whole
// glass.
TEST(AutoSizeArea, PreselectionComparesExactly) {
    const struct {
        Rational value;
        bool ambient;
        AutoSizeChoice expected;
        const char* why;
    } cases[] = {
        {{3507, 300}, false, kAutoSizeA4, "A4's pixels at 300 dpi, unreduced"},
        {{1169, 100}, false, kAutoSizeA4, "exactly A4"},
        {{116901, 10000}, false, kAutoSizeAll, "a hair above A4"},
        {{437, 75}, false, kAutoSizeA5R, "exactly A5R"},
        {{1748, 300}, false, kAutoSizeA5R, "A5R unreduced"},
        {{43701, 7500}, false, kAutoSizeA4, "a hair above A5R"},
        {{1, 1}, false, kAutoSizeA5R, "below A5R"},
        {{14, 1}, false, kAutoSizeAll, "the whole glass"},
        {{0, 0}, false, kAutoSizeAll, "unset: the whole glass"},
        {{1, 0}, false, kAutoSizeAll, "a failed read's {1, 0}"},
        {{-14, -1}, false, kAutoSizeAll, "both terms negative"},
        {{14, 1}, true, kAutoSizeA4, "ambient light: no whole glass"},
        {{437, 75}, true, kAutoSizeA5R, "ambient light at A5R"},
        {{1169, 100}, true, kAutoSizeA4, "ambient light at A4"},
        {{2147483647, 1}, false, kAutoSizeAll, "products beyond 32 bits"},
        {{2147483647, 2147483647}, false, kAutoSizeA5R, "one inch in large terms"},
    };
    // The reason is printed on failure, because the choice alone would not tell which row broke.
    for (const auto& c : cases) EXPECT_EQ(c.expected, PreselectAutoSize(c.value, c.ambient)) << c.why;
}

}  // namespace
