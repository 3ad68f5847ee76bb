// The slider icons' geometry from their window sizes.
#include <gtest/gtest.h>

#include "IconGeometry.h"

namespace {

using namespace orv::ui;

// The shorter side, 20, governs the figure: (20 * 15 + 15) / 16 = 19, already odd, so one pixel is
// the exact middle.
TEST(IconGeometry, BrightSunIn21By19Window) {
    // The icon rectangle is the window plus one: 22 by 20.
    const SunGeometry g = MakeSun(22, 20, true);
    EXPECT_EQ(20, g.side);
    EXPECT_EQ(19, g.size);
    EXPECT_EQ(0, g.offset);
    EXPECT_EQ(9, g.centre);
    EXPECT_EQ(19, g.edge);
    EXPECT_EQ(1, g.penWidth);
    EXPECT_EQ(4, g.radius);
    // The disc spans centre - radius to centre + radius + 1, 9 - 4 = 5 to 9 + 4 + 1 = 14, so it is
    // 9 pixels across with the centre pixel in the middle.
    EXPECT_EQ(5, g.discLeft);
    EXPECT_EQ(5, g.discTop);
    EXPECT_EQ(14, g.discRight);
    EXPECT_EQ(14, g.discBottom);
    // g = s / 5 = 3, f = s / 6 = 3
    const IconRay rays[8] = {{{9, 0}, {0, 3}},   {{9, 18}, {0, -3}},   {{0, 9}, {3, 0}},   {{18, 9}, {-3, 0}},
                             {{15, 3}, {-3, 3}}, {{15, 15}, {-3, -3}}, {{3, 15}, {3, -3}}, {{3, 3}, {3, 3}}};
    // Rays start at the rim and step inward, so a start and its step point toward the centre: (18,
    // 9) with (-3, 0) leads to (15, 9). The diagonal ones begin 3 pixels in from both sides.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(rays[i].start, g.rays[i].start) << i;
        EXPECT_EQ(rays[i].step, g.rays[i].step) << i;
    }
}

// The bright and dark rows at 33 differ only in the flag, which shows the dark sun coming out
// smaller in the same window.
TEST(IconGeometry, SunSizesAreOdd) {
    const struct {
        int width, height;
        bool bright;
        int size, offset, radius;
    } cases[] = {
        {22, 20, false, 19, 0, 3},   // dark: (20 + 1) * 14 / 16 = 18, made odd
        {33, 33, true, 31, 1, 7},    // (33 * 15 + 15) / 16 = 31
        {33, 33, false, 29, 2, 4},   // 34 * 14 / 16 = 29
        {1, 1, true, 1, 0, 0},
        {0, 0, false, 1, 0, 0},      // no room: the smallest odd size
    };
    for (const auto& c : cases) {
        const SunGeometry g = MakeSun(c.width, c.height, c.bright);
        EXPECT_EQ(c.size, g.size) << c.width;
        EXPECT_EQ(c.offset, g.offset) << c.width;
        EXPECT_EQ(c.radius, g.radius) << c.width;
    }
}

// The disc takes three quarters of the shorter side, truncated: 40 gives 30, offset 5 and split 5
// + 15 = 20. A side of 0 expects a pen of 0 too, with no minimum of 1.
TEST(IconGeometry, DiscSplitsAtTheRoundedUpHalf) {
    const struct {
        int width, height;
        int size, offset, split, pen;
    } cases[] = {
        {21, 19, 14, 2, 9, 1},    // a = 19: d = 14, o = 2, split 2 + 7
        {20, 20, 15, 2, 10, 1},   // d = 15 (odd): 2 + (15 + 1) / 2
        {64, 40, 30, 5, 20, 1},
        {200, 200, 150, 25, 100, 5},
        {0, 10, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const DiscGeometry g = MakeDisc(c.width, c.height);
        EXPECT_EQ(c.size, g.size) << c.width;
        EXPECT_EQ(c.offset, g.offset) << c.width;
        EXPECT_EQ(c.split, g.split) << c.width;
        EXPECT_EQ(c.pen, g.penWidth) << c.width;
    }
}

}  // namespace
