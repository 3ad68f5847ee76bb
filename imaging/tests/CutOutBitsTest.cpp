// The window cut out of a 1-bit band starts at its exact pixel: a left edge
// inside a byte once moved the window left by up to 7 pixels.
#include <gtest/gtest.h>

#include <vector>

#include "CutOut.h"
#include "RetouchDoubles.h"

using namespace orv;
using namespace retouchtest;

namespace {

constexpr int32_t kPageWidth = 40;
constexpr int32_t kLines = 3;

// Line y is black at the columns where (x + y) % 3 == 0 or x == 11 + y.
bool Black(int32_t x, int32_t y) { return (x + y) % 3 == 0 || x == 11 + y; }

CImg* MarkedPage() {
    CImg* page = NewImage(1, kPageWidth, kLines, 1200);
    std::fill(page->get_data(), page->get_data() + page->get_sync() * kLines, 0);
    for (int32_t y = 0; y < kLines; ++y)
        for (int32_t x = 0; x < kPageWidth; ++x)
            if (Black(x, y)) page->get_data()[y * page->get_sync() + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return page;
}

bool BitAt(IOrvImage* image, int32_t x, int32_t y) {
    return (image->get_data()[y * image->get_sync() + x / 8] >> (7 - x % 8)) & 1;
}

TEST(CutOutBits, WindowStartsAtItsExactPixel) {
    constexpr int32_t kWindowWidth = 17;
    for (int32_t left = 0; left <= 9; ++left) {
        SCOPED_TRACE(testing::Message() << "left " << left);
        // One pixel per unit: the scanner side at 1200 dpi.
        ScriptedAlmanac info;
        info.depth(ALMANAC_SCANNER, 1).depth(ALMANAC_APP, 1);
        info.sides[0].xres = info.sides[0].yres = 1200;
        info.sides[0].width = kPageWidth;
        info.sides[0].length = kLines;
        info.sides[1].left = left;
        info.sides[1].width = kWindowWidth;
        info.sides[1].length = kLines;
        CCutOut cut;
        ASSERT_EQ(0, cut.Init(&info));
        IOrvImage* in = MarkedPage();
        IOrvImage* out = nullptr;
        ASSERT_EQ(0, cut.execute(in, &out, nullptr));
        ASSERT_NE(nullptr, out);
        EXPECT_EQ(kWindowWidth, out->get_width());
        EXPECT_EQ(kLines, out->get_length());
        EXPECT_EQ((kWindowWidth + 7) / 8, out->get_sync());
        for (int32_t y = 0; y < kLines; ++y) {
            std::vector<int> got, want;
            for (int32_t x = 0; x < kWindowWidth; ++x) {
                got.push_back(BitAt(out, x, y));
                want.push_back(Black(left + x, y));
            }
            EXPECT_EQ(want, got) << "line " << y;
            // The bits past the window in the last byte are white.
            for (int32_t x = kWindowWidth; x < out->get_sync() * 8; ++x) EXPECT_FALSE(BitAt(out, x, y)) << x;
        }
        if (out != in) out->Release();
        in->Release();
        cut.UnInit();
    }
}

}  // namespace
