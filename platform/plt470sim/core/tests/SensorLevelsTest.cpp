// The unit delivers its sensor's raw levels for gray and colour: linear in
// light, white paper near 105, where the driver's default tone reaches 255.
#include <gtest/gtest.h>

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
