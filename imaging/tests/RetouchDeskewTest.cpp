// Retouch.dll as installed, with the installed orvip.dll and quillet.dll: a
// gray window with deskew and auto size on straightens a generated sheet
// lying turned by 4 degrees on a dark backing and cuts it out, through
// quillet.dll's rm_slant (deskew 1) and through orvip.dll's RotateImage
// (deskew 2). The skew left is measured by the skew samples' exhaustive
// meter, written apart from the finder.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

#include "RetouchDoubles.h"
#include "SkewMeter.h"
#include "TextPage.h"
#include "orv/OrvRetouch.h"

using namespace orv;
using retouchtest::CountedImage;
using retouchtest::MemoryStore;
using retouchtest::ScriptedAlmanac;

namespace {

constexpr char kRetouch[] = "C:\\Program Files\\Norvi Electronics\\PLT470\\Retouch.dll";
constexpr int32_t kDpi = 150;
constexpr double kTurn = 4.0;
constexpr int32_t kSheetWidth = 390;   // 2.6 inches
constexpr int32_t kSheetLength = 300;  // 2.0 inches
constexpr uint8_t kBacking = 10;
constexpr double kPi = 3.14159265358979323846;

// Text over the whole frame turned by kTurn about its centre, then the dark
// backing painted outside the sheet, which is turned the same way.
skew::samples::GrayPage TurnedSheet() {
    skew::samples::TextPageShape shape;
    shape.widthInches = 3.4;
    shape.lengthInches = 2.8;
    shape.dpi = kDpi;
    skew::samples::GrayPage page = skew::samples::TextPage(shape, kTurn);
    const double cx = page.width / 2.0, cy = page.length / 2.0;
    const double c = std::cos(kTurn * kPi / 180), s = std::sin(kTurn * kPi / 180);
    for (int32_t y = 0; y < page.length; ++y)
        for (int32_t x = 0; x < page.width; ++x) {
            // The point in the sheet's own (straight) frame.
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double u = c * dx + s * dy, v = -s * dx + c * dy;
            if (std::fabs(u) > kSheetWidth / 2.0 || std::fabs(v) > kSheetLength / 2.0)
                page.pixels[static_cast<size_t>(y) * page.width + x] = kBacking;
        }
    return page;
}

class RetouchDeskew : public ::testing::TestWithParam<int32_t> {};

TEST_P(RetouchDeskew, StraightensAndCutsATurnedSheet) {
    HMODULE retouchDll = LoadLibraryA(kRetouch);
    ASSERT_NE(nullptr, retouchDll);
    auto create = reinterpret_cast<CreateRetouchFn>(reinterpret_cast<void*>(GetProcAddress(retouchDll, "CreateRetouch")));
    ASSERT_NE(nullptr, create);

    const skew::samples::GrayPage sheet = TurnedSheet();
    ScriptedAlmanac info;
    info.depth(ALMANAC_SCANNER, 8).depth(ALMANAC_APP, 8);
    for (auto& side : info.sides) {
        side.width = sheet.width;
        side.length = sheet.length;
        side.xres = side.yres = kDpi;
    }
    info.brightness = 60;  // keeps the gamma step's ink and backing dark
    info.value(AV_DESKEW, GetParam()).value(AV_AUTO_SIZE, 1);
    IOrvRetouch* retouch = nullptr;
    ASSERT_EQ(S_OK, create(&retouch));
    ASSERT_EQ(0, retouch->Init(&info));

    auto* page = new CountedImage("sheet", 8, sheet.width, sheet.length);
    for (int32_t y = 0; y < sheet.length; ++y)
        memcpy(page->get_data() + y * page->get_sync(), sheet.pixels.data() + static_cast<size_t>(y) * sheet.width,
               sheet.width);
    IOrvImage* in = page;
    IOrvImage* out = nullptr;
    MemoryStore store;
    ASSERT_EQ(0, retouch->execute(&in, &out, &store));
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(8, out->get_bpp());
    // Cut to the sheet, give or take the corners the turn leaves.
    EXPECT_NEAR(kSheetWidth, out->get_width(), 8);
    EXPECT_NEAR(kSheetLength, out->get_length(), 8);
    const auto ink = skew::samples::InkOf(out->get_data(), out->get_width(), out->get_length(), out->get_sync(), 8,
                                          true, 100);
    EXPECT_GT(ink.x.size(), 1000u) << "the text is still there";
    EXPECT_LT(std::fabs(skew::samples::MeasureSkew(ink, -1.0, 1.0)), 0.1);
    out->Release();
    retouch->UnInit();
    retouch->Release();
    EXPECT_EQ(0, CountedImage::alive);
}

INSTANTIATE_TEST_SUITE_P(Deskew, RetouchDeskew, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? "Quillet" : "RotateImage"; });

}  // namespace
