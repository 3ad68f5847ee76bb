// Shading tables from the unit's reference lines.
#include <gtest/gtest.h>

#include <vector>

#include "Calibration.h"
#include "TestBytes.h"

using namespace kestrel;
using kestreltest::ToHex;

TEST(Calibration, ReducedAverageTakesTheValuesAsTheSelectionPassLeavesThem) {
    uint16_t values[] = {5, 1, 4, 2, 6, 3};
    // After moving 1 and 2 to the front the array is 1 2 5 4 6 3: positions 2-3 hold 5 and 4.
    EXPECT_EQ(4, ReducedAverage(values, 6));
    uint16_t two[] = {9, 7};
    EXPECT_EQ(0, ReducedAverage(two, 2));
}

TEST(Calibration, InfoAndShape) {
    const auto raw = kestreltest::Hex(
        "0A 20 02 09 01 05 00 00 00 00 F0 00 E0 00 D0 00 10 00 20 00 30 00 00 00 00 00 00 00 00 00 00 00");
    const CalibrationInfo info = ParseCalibrationInfo(raw.data());
    EXPECT_EQ(2592, info.pixelCount);
    EXPECT_EQ(2, info.bytesPerSample);
    EXPECT_EQ(1, info.status);
    EXPECT_EQ(0xF0, info.whiteTarget[0]);
    EXPECT_EQ(0xD0, info.whiteTarget[2]);
    EXPECT_EQ(0x30, info.darkLimit[2]);
    const CalibrationShape colour = ShapeFor(info, 4);
    EXPECT_TRUE(colour.color);
    EXPECT_EQ(2592u * 3, colour.samples);
    EXPECT_EQ(3u, colour.lines);
    EXPECT_EQ(2u * 2592 * 3 * 3, colour.transferBytes);
    const CalibrationShape gray = ShapeFor(info, 2);
    EXPECT_FALSE(gray.color);
    EXPECT_EQ(9u, gray.lines);
}

TEST(Calibration, GainsAreAtLeastUnityAndTheTableGoesOutBigEndian) {
    CalibrationInfo info;
    info.pixelCount = 2;
    info.bytesPerSample = 2;
    info.lines = 3;
    info.whiteTarget[0] = 0x20;  // target 0x2000
    const CalibrationShape shape = ShapeFor(info, 2);
    // Two samples per line, low byte first: 0x1000 and 0x4000 on every line.
    const auto white = kestreltest::Hex("00 10 00 40 00 10 00 40 00 10 00 40");
    const std::vector<ShadingSend> sends = ComputeShading(info, shape, nullptr, white.data(), 0);
    ASSERT_EQ(1u, sends.size());
    EXPECT_EQ(2, sends[0].qualifier);
    EXPECT_EQ("80 00 40 00", ToHex(sends[0].data));  // 0x4000 x 0x2000 / 0x1000, and at least 0x4000
}

TEST(Calibration, DarkStepSendsDarkValuesAndSubtractsThem) {
    CalibrationInfo info;
    info.pixelCount = 1;
    info.bytesPerSample = 2;
    info.lines = 3;
    info.flags = kCalDarkStep;
    info.whiteTarget[0] = 0x40;  // target 0x4000
    info.darkLimit[0] = 0x01;    // 0x100
    const CalibrationShape shape = ShapeFor(info, 2);
    const auto dark = kestreltest::Hex("50 01 50 01 50 01");   // 0x150 - 0x100 -> dark value 0x50
    const auto white = kestreltest::Hex("00 20 00 20 00 20");  // 0x2000 - 0x50 = 0x1FB0
    const std::vector<ShadingSend> sends = ComputeShading(info, shape, dark.data(), white.data(), 0);
    ASSERT_EQ(2u, sends.size());
    EXPECT_EQ(5, sends[0].qualifier);
    EXPECT_EQ("00 50", ToHex(sends[0].data));
    EXPECT_EQ(2, sends[1].qualifier);
    EXPECT_EQ("81 43", ToHex(sends[1].data));  // 0x4000 x 0x4000 / 0x1FB0
}

TEST(Calibration, WhiteAverageModeSendsAveragesForTheUnitToUse) {
    CalibrationInfo info;
    info.pixelCount = 1;
    info.bytesPerSample = 1;
    info.lines = 9;
    info.flags = kCalWhiteAverage;
    const CalibrationShape shape = ShapeFor(info, 4);  // colour: three samples, three lines
    // Samples R G B: 0x8000, 0x3000 (below 0x4000), 0xFF00; the unit's target is 0xFFFF.
    const auto white = kestreltest::Hex("80 30 FF 80 30 FF 80 30 FF");
    std::vector<ShadingSend> sends = ComputeShading(info, shape, nullptr, white.data(), 0xFFFF);
    ASSERT_EQ(1u, sends.size());
    EXPECT_EQ(18, sends[0].qualifier);
    EXPECT_EQ("80 00 00 00 40 40", ToHex(sends[0].data));  // round(target x 0x4000 / average)
    // With the unit's default target 4095 every average lies above it.
    sends = ComputeShading(info, shape, nullptr, white.data(), 0);
    EXPECT_EQ("00 00 00 00 00 00", ToHex(sends[0].data));
}

TEST(Calibration, TransfersBeyondOneReadDoNotFit) {
    struct Case {
        uint16_t pixels;
        uint8_t bytesPerSample, lines, scanMode;
        bool fits;
    } cases[] = {
        {2592, 1, 12, 4, true},
        {65535, 2, 255, 4, false},   // 65535 x 3 x 85 x 2 bytes
        {65535, 255, 255, 2, false},  // would wrap 32 bits
    };
    for (const Case& c : cases) {
        uint8_t raw[kCalibrationInfoBytes] = {};
        raw[0] = static_cast<uint8_t>(c.pixels >> 8);
        raw[1] = static_cast<uint8_t>(c.pixels);
        raw[2] = c.bytesPerSample;
        raw[3] = c.lines;
        const CalibrationShape shape = ShapeFor(ParseCalibrationInfo(raw), c.scanMode);
        EXPECT_EQ(c.fits, shape.fits) << c.pixels << " " << int(c.bytesPerSample);
        if (!c.fits) { EXPECT_EQ(0u, shape.transferBytes); }
    }
}
