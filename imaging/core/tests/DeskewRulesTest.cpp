// Slice levels and the paper area of the deskew and auto-size steps.
#include <gtest/gtest.h>

#include "DeskewRules.h"

namespace {

using namespace orv::deskew;

TEST(DeskewRules, SliceLevels) {
    const std::pair<int32_t, int32_t> cases[] = {{300, 255}, {256, 255}, {255, 255}, {-5, 0}, {0, 0}, {128, 128}};
    for (auto [value, slice] : cases) EXPECT_EQ(slice, ClampSlice(value)) << value;
}

TEST(DeskewRules, AreaIsCutToTheImage) {
    struct Case {
        Area in;
        bool inside;
        Area out;
    };
    const Case cases[] = {
        {{10, 20, 30, 40}, true, {10, 20, 30, 40}},
        {{90, 80, 50, 50}, true, {90, 80, 10, 20}},       // reaches past the right and bottom
        {{-5, -7, 20, 20}, true, {0, 0, 15, 13}},         // starts before the image
        {{100, 0, 10, 10}, false, {}},                    // right of the image
        {{0, 0, 0, 10}, false, {}},                       // no width
        {{0, 0, -4, 10}, false, {}},
        {{2147483000, 0, 2147483000, 5}, false, {}},      // x + width past 32 bits
        {{0, 0, 2147483647, 2147483647}, true, {0, 0, 100, 100}},
    };
    for (const Case& c : cases) {
        Area area = c.in;
        ASSERT_EQ(c.inside, ClampArea(100, 100, &area)) << c.in.x << "," << c.in.y << "," << c.in.width;
        if (!c.inside) continue;
        EXPECT_EQ(c.out.x, area.x);
        EXPECT_EQ(c.out.y, area.y);
        EXPECT_EQ(c.out.width, area.width);
        EXPECT_EQ(c.out.length, area.length);
    }
}

}  // namespace
