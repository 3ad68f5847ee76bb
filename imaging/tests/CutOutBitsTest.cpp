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

// One pixel per unit: the scanner side at 1200 dpi, `width` x `lines`, and
// the window in it.
void PageAndWindow(ScriptedAlmanac& info, int32_t bpp, int32_t width, int32_t lines, int32_t left, int32_t top,
                   int32_t windowWidth, int32_t windowLines) {
    info.depth(ALMANAC_SCANNER, bpp).depth(ALMANAC_APP, bpp);
    info.sides[0].xres = info.sides[0].yres = 1200;
    info.sides[0].width = width;
    info.sides[0].length = lines;
    info.sides[1].left = left;
    info.sides[1].top = top;
    info.sides[1].width = windowWidth;
    info.sides[1].length = windowLines;
}

TEST(CutOutBits, WindowStartsAtItsExactPixel) {
    constexpr int32_t kWindowWidth = 17;
    for (int32_t left = 0; left <= 9; ++left) {
        SCOPED_TRACE(testing::Message() << "left " << left);
        ScriptedAlmanac info;
        PageAndWindow(info, 1, kPageWidth, kLines, left, 0, kWindowWidth, kLines);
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

// The flatbed reads the unit's turned lines back upright, so the window lies
// at its plain offset from the scanned area's left and top, also where the
// area reaches further right of the window (the unit's whole blocks of
// columns) and below it (a further window of the page): 5 columns and 2 lines
// in, 18 columns and 4 lines to spare.
TEST(CutOutBits, APageGivesTheWindowAtItsPlainOffset) {
    constexpr int32_t kWidth = 40, kPageLines = 10;
    constexpr int32_t kLeft = 5, kTop = 2, kWindowWidth = 17, kWindowLines = 4;
    auto level = [](int32_t x, int32_t y) { return static_cast<uint8_t>(y * kWidth + x); };
    ScriptedAlmanac info;
    PageAndWindow(info, 8, kWidth, kPageLines, kLeft, kTop, kWindowWidth, kWindowLines);
    CCutOut cut;
    ASSERT_EQ(0, cut.Init(&info));
    CImg* page = NewImage(8, kWidth, kPageLines, 1200);
    for (int32_t y = 0; y < kPageLines; ++y)
        for (int32_t x = 0; x < kWidth; ++x) page->get_data()[y * page->get_sync() + x] = level(x, y);
    IOrvImage* in = page;
    IOrvImage* out = nullptr;
    ASSERT_EQ(0, cut.execute(in, &out, nullptr));
    ASSERT_NE(nullptr, out);
    ASSERT_EQ(kWindowWidth, out->get_width());
    ASSERT_EQ(kWindowLines, out->get_length());
    int wrong = 0;
    for (int32_t y = 0; y < kWindowLines; ++y)
        for (int32_t x = 0; x < kWindowWidth; ++x)
            wrong += out->get_data()[y * out->get_sync() + x] != level(kLeft + x, kTop + y);
    EXPECT_EQ(0, wrong);
    if (out != in) out->Release();
    in->Release();
    cut.UnInit();
}

}  // namespace
