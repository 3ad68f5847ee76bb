// The unit delivers its sensor's raw levels for gray and colour: linear in
// light, white paper near 105, where the driver's default tone reaches 255.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "PageCheck.h"
#include "PageRenderer.h"
#include "TestPage.h"

using namespace plt470sim;

TEST(SensorLevels, TheTestPagesLevelsAsTheSensorReadsThem)
{
    // round(105 × (level / 255)^2.2), worked out by hand.
    struct Case {
        const char* what;
        std::uint8_t designed, raw;
    } cases[] = {
        {"black", 0, 0},      {"ink", 16, 0},          {"lid", 72, 7},       {"ramp middle", 128, 23},
        {"block low", 40, 2}, {"block high", 220, 76}, {"paper", 250, 101}, {"white", 255, 105},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.raw, sensorLevel(c.designed)) << c.what;
    for (int d = 1; d < 256; ++d)
        EXPECT_LE(sensorLevel(std::uint8_t(d - 1)), sensorLevel(std::uint8_t(d))) << "monotonic at " << d;
}

TEST(SensorLevels, GrayAndColourScansDeliverThemLineartDoesNot)
{
    ScanWindow window;
    window.xResolution = window.yResolution = 300;
    window.top = 1200;  // an inch down: paper
    window.left = 1200;
    window.lineCount = 1;
    window.composition = Composition::Gray;
    window.bitDepth = 8;
    window.bytesPerLine = 8;
    EXPECT_EQ(Bytes(8, 101), renderLines(TestPage::instance(), window, Side::Front, 0, 1));
    window.composition = Composition::Colour;
    window.bytesPerLine = 24;
    EXPECT_EQ(Bytes(24, 101), renderLines(TestPage::instance(), window, Side::Front, 0, 1));
    window.composition = Composition::Lineart;
    window.bitDepth = 1;
    window.bytesPerLine = 1;
    window.threshold = 128;
    EXPECT_EQ(Bytes(1, 0), renderLines(TestPage::instance(), window, Side::Front, 0, 1)) << "paper is not dark";
}

// The colour response: the driver turns the levels the unit delivers into
// sRGB by its default matrix (1015 14 -6 / -80 1098 4 / 119 -473 1377 in
// 1/1024, rounded) and then applies its tone curve, here the sensor's curve undone.
// The whole colour page, block included, then comes back at its designed
// levels within the check's tolerance.
TEST(SensorLevels, TheColourPageThroughTheDriversMatrixAndCurveIsTheDesignedPage)
{
    constexpr std::uint32_t kDpi = 75, kWidth = 638, kLength = 825;  // the whole paper
    ScanWindow window;
    window.xResolution = window.yResolution = kDpi;
    window.composition = Composition::Colour;
    window.bitDepth = 8;
    window.bytesPerLine = kWidth * 3;
    window.lineCount = kLength;
    Bytes pixels = renderLines(TestPage::instance(), window, Side::Front, 0, kLength);
    const int m[9] = {1015, 14, -6, -80, 1098, 4, 119, -473, 1377};
    std::uint8_t curve[256];
    for (int v = 0; v < 256; ++v)
        curve[v] = std::uint8_t(std::min(255.0, std::round(255 * std::pow(v / 105.0, 1 / 2.2))));
    for (std::size_t i = 0; i < pixels.size(); i += 3) {
        const int in[3] = {pixels[i], pixels[i + 1], pixels[i + 2]};
        for (int c = 0; c < 3; ++c) {
            const int v = (m[3 * c] * in[0] + m[3 * c + 1] * in[1] + m[3 * c + 2] * in[2] + 512) / 1024;
            pixels[i + c] = curve[std::clamp(v, 0, 255)];
        }
    }
    pagecheck::Page page;
    page.width = kWidth;
    page.length = kLength;
    page.samples = 3;
    page.bits = 8;
    page.photometric = 2;
    page.xResolution = page.yResolution = kDpi;
    page.pixels = std::move(pixels);
    pagecheck::Request request;
    request.xResolution = request.yResolution = kDpi;
    request.width = kWidth;
    request.length = kLength;
    const pagecheck::Verdict verdict = pagecheck::checkPage(page, request);
    EXPECT_TRUE(verdict.right) << verdict.summary();
}
