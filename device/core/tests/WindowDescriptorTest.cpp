// The SET WINDOW data built from the caller's scan parameters.
#include <gtest/gtest.h>

#include "TestBytes.h"
#include "WindowDescriptor.h"

using namespace kestrel;
using kestreltest::ToHex;

namespace {

// Letter page at 300 dpi colour, 0.1 inch from the left, 0.2 inch from the top.
orv::LldScanParameter ColourLetter() {
    // Fields not set below stay zero, and the tests that change their copy rely on that.
    orv::LldScanParameter p{};
    p.Left = 30;
    p.Top = 60;
    p.Width = 2550;
    p.Length = 3300;
    p.PixelNum = 2550;
    p.LineNum = 3300;
    p.ScanMode = 4;
    p.BitsPerPixel = 24;
    p.Contrast = 10;
    p.Brightness = -20;
    // At 300 dpi one pixel is four units of 1/1200 inch, so Left 30 becomes 120 (0x78) and Width
    // 2550 becomes 10200 (0x27D8).
    p.XRes = p.YRes = 300;
    p.WindowByte61 = 1;
    return p;
}

// The index counts from the start of the descriptor, behind the header, so it agrees with the byte
// numbers in the comments of these tests.
uint8_t WindowByte(const WindowData& data, int index) { return data[kWindowHeaderBytes + index]; }

}  // namespace

TEST(WindowDescriptor, GoldenColourLetterWindow) {
    // Signed settings are moved up by 128: brightness -20 becomes 108 (0x6C) and contrast 10
    // becomes 138 (0x8A). A line takes 2550 x 3 = 7650 bytes (0x1DE2).
    const WindowData data = BuildWindowData(ColourLetter(), 4, ColorPercent{});
    EXPECT_EQ(
        "00 00 00 00 00 00 00 3E "                          // header: window descriptor length 62
        "00 00 01 2C 01 2C 00 00 00 78 00 00 00 F0 "        // id, XRes, YRes, Left, Top (1/1200 inch)
        "00 00 27 D8 00 00 33 90 "                          // Width, Length
        "6C 80 8A 05 08 00 89 03 00 00 00 00 00 00 "        // brightness, threshold, contrast, colour, 8 bit
        "00 00 00 00 FF 14 60 00 00 1D E2 0C E4 00 00 "     // 42 colour, bytes per line, lines
        "00 64 00 64 00 64 00 00 00 00 01",                 // percentages 100, byte 61
        ToHex(data));
}

TEST(WindowDescriptor, HalftonePatternOutsideTheUnitsRangeTakesTheLastPlusOne) {
    orv::LldScanParameter p = ColourLetter();
    p.ScanMode = 1;
    p.BitsPerPixel = 1;
    struct Case {
        uint8_t pattern;
        uint16_t expected;
    } cases[] = {{0, 4}, {1, 0}, {4, 3}, {5, 4}};
    for (const Case& c : cases) {
        p.HalftonePattern = c.pattern;
        const WindowData data = BuildWindowData(p, 4, ColorPercent{});
        // The pattern is a 16-bit number, high byte first. With 4 as the second argument, patterns
        // 1 to 4 become 0 to 3, while 0 and 5 fall outside and both become 4.
        EXPECT_EQ(c.expected, (WindowByte(data, 27) << 8) | WindowByte(data, 28)) << int(c.pattern);
        EXPECT_EQ(1, WindowByte(data, 25));
    }
}

TEST(WindowDescriptor, ContrastAndBrightnessSpanTheWholeByte) {
    orv::LldScanParameter p = ColourLetter();
    // The two ends of the signed range: -128 + 128 gives 0 and 127 + 128 gives 255, so neither may
    // wrap.
    p.Contrast = -128;
    p.Brightness = 127;
    WindowData data = BuildWindowData(p, 4, ColorPercent{});
    EXPECT_EQ(0, WindowByte(data, 24));
    EXPECT_EQ(255, WindowByte(data, 22));
    p.Contrast = 127;
    data = BuildWindowData(p, 4, ColorPercent{});
    EXPECT_EQ(255, WindowByte(data, 24));
}

TEST(WindowDescriptor, TwoSidedBackScanAndWideLines) {
    orv::LldScanParameter p = ColourLetter();
    p.Source = 4;
    p.ScanMode = 2;
    p.BitsPerPixel = 48;
    p.PixelNum = 30000;  // 180000 bytes per line: bits 16-23 go to byte 59
    p.LineNum = 40000;   // doubled for two sides: 80000, bits 16-23 to byte 60
    p.MonoChannel = 2;
    p.BackScan = 1;
    p.BackScanDirection = 1;
    p.ExtScanParam = orv::kExtScanValid | orv::kExtScanControlOption | orv::kExtScanSkipCalibration;
    p.Negative = 1;
    const WindowData data = BuildWindowData(p, 4, ColorPercent{});
    EXPECT_EQ(12, WindowByte(data, 26));
    EXPECT_EQ(0x83, WindowByte(data, 29));
    EXPECT_EQ(0x40 | 0x80 | 0x10, WindowByte(data, 42));
    // 180000 is 0x2BF20, so BF 20 stands here and the 02 in byte 59. 80000 is 0x13880, split the
    // same way into 38 80 and the 01 in byte 60.
    EXPECT_EQ("BF 20", ToHex(&data[kWindowHeaderBytes + 45], 2));
    EXPECT_EQ("38 80", ToHex(&data[kWindowHeaderBytes + 47], 2));
    EXPECT_EQ(0x08 | 0x02 | 0x24, WindowByte(data, 49));
    EXPECT_EQ(0x10, WindowByte(data, 57));
    EXPECT_EQ(0x02, WindowByte(data, 59));
    EXPECT_EQ(0x01, WindowByte(data, 60));
}

TEST(WindowDescriptor, ColourPercentagesOnlyWhenOfferedAndAccepted) {
    orv::LldScanParameter p = ColourLetter();
    p.RedPercent = 90;
    p.GreenPercent = 95;
    p.BluePercent = 110;
    orv::LldScannerAbility ability{};
    ColorGains gains;

    ColorPercent percent = ChooseColorPercent(p, ability, gains);  // not flagged valid
    EXPECT_EQ(100, percent.red);
    p.ExtScanParam = orv::kExtScanValid;
    percent = ChooseColorPercent(p, ability, gains);  // the unit does not accept them
    EXPECT_EQ(100, percent.blue);
    // Both flags are needed, the caller's kExtScanValid and the unit's kCapColorPercent; with
    // either one missing the percentages stay at 100.
    ability.CapabilityFlags = orv::kCapColorPercent;
    percent = ChooseColorPercent(p, ability, gains);
    EXPECT_EQ(90, percent.red);
    EXPECT_EQ(95, percent.green);
    EXPECT_EQ(110, percent.blue);

    // Stored gains win once, then are spent.
    ability.AdfBits = 0x8;
    gains = ColorGains{1.25f, 1.0f, 0.875f};
    percent = ChooseColorPercent(p, ability, gains);
    EXPECT_EQ(125, percent.red);
    EXPECT_EQ(100, percent.green);
    // 0.875 gives 87.5 percent, and the fraction is cut off, not rounded.
    EXPECT_EQ(87, percent.blue);
    // ChooseColorPercent writes to the gains it is given. A red gain of zero marks them as spent,
    // so the next call falls back to the caller's 90.
    EXPECT_EQ(0.0f, gains.red);
    percent = ChooseColorPercent(p, ability, gains);
    EXPECT_EQ(90, percent.red);
}
