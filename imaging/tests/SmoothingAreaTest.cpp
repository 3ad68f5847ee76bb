// Background smoothing takes the paper area that DetectWidth reports through
// the same clamp as deskew and auto size: an area reaching past the page (or
// so large that x + width overflows) is cut to the page, and one off the
// page is no area, so no point handed to ColorSaturation lies off the page.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "BackgroundSmoothing.h"
#include "RecorderLibrary.h"
#include "RetouchDoubles.h"

using namespace orv;
using namespace retouchtest;

namespace {

constexpr int32_t kWidth = 50;
constexpr int32_t kLength = 40;

// A light gray page: every pixel is background.
CImg* LightPage() {
    CImg* page = NewImage(8, kWidth, kLength, 300);
    std::memset(page->get_data(), 200, static_cast<size_t>(page->get_sync()) * kLength);
    return page;
}

int ColorSaturationCalls(const RecorderLibrary& ip, SmoothingParams* last) {
    int calls = 0;
    for (int32_t i = 0; i < ip.count(); ++i) {
        const iprecorder::RecordedCall call = ip.call(i);
        if (std::strcmp(call.entry, "ColorSaturation") != 0) continue;
        ++calls;
        std::memcpy(last, call.before, sizeof *last);
    }
    return calls;
}

TEST(SmoothingArea, TheLibrarysAreaIsCutToThePage) {
    RecorderLibrary ip;
    ASSERT_TRUE(ip.loaded());
    struct Case {
        const char* what;
        int32_t x, y, width, length;
        int calls;
        int32_t left[2], top[2], bottom[2], right[2];  // x, y
    } cases[] = {
        // Cut to (2, 3, 48, 37): the right column 49, the bottom row 39.
        {"x + width overflows", 2, 3, INT32_MAX, INT32_MAX, 1, {2, 3}, {49, 3}, {2, 39}, {49, 39}},
        {"left of and above the page", -10, -20, 30, 30, 1, {0, 0}, {20, 0}, {0, 10}, {20, 10}},
        {"off the page", 60, 5, 10, 10, 0, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ip.reset(true);
        ip.area(c.x, c.y, c.width, c.length);
        ScriptedAlmanac info;
        CBackgroundSmoothing step;
        ASSERT_EQ(0, step.Init(&info));
        IOrvImage* page = LightPage();
        IOrvImage* out = nullptr;
        EXPECT_EQ(0, step.execute(page, &out, nullptr));
        EXPECT_EQ(page, out);
        SmoothingParams passed{};
        ASSERT_EQ(c.calls, ColorSaturationCalls(ip, &passed));
        if (c.calls) {
            EXPECT_EQ(c.left[0], passed.left_x);
            EXPECT_EQ(c.left[1], passed.left_y);
            EXPECT_EQ(c.top[0], passed.top_x);
            EXPECT_EQ(c.top[1], passed.top_y);
            EXPECT_EQ(c.bottom[0], passed.bottom_x);
            EXPECT_EQ(c.bottom[1], passed.bottom_y);
            EXPECT_EQ(c.right[0], passed.right_x);
            EXPECT_EQ(c.right[1], passed.right_y);
        }
        page->Release();
    }
}

}  // namespace
