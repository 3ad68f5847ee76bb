// Scans through the installed driver's exports from the simulated unit: whole
// pages and windows checked by value against the unit's test page, at the
// unit's resolutions and reduced from them, toned by the colour percentages.
#include "ScanOnUnit.h"

using namespace kestreltest;

TEST_F(ScanOnUnit, WholeLetterPageAt300DpiColour) {
    const auto p = Param(4, 24, 300, 2544, 3300);
    Start(p);
    ReadWholePage(p, 2544 * 3, 8, [&](uint32_t line) { return Smoothed(DeviceLine(line), 4); });
    EXPECT_EQ(1, k().StopScan());
    const auto log = unit().commandLog();
    EXPECT_EQ(1u, Count(log, op::kReserveUnit));
    EXPECT_EQ(1u, Count(log, op::kScan));
    EXPECT_EQ(1u, Count(log, op::kReleaseUnit));
}

TEST_F(ScanOnUnit, WholeLetterPageAt600DpiGray) {
    const auto p = Param(2, 8, 600, 5096, 6600);
    Start(p);
    ReadWholePage(p, 5096, 16, [&](uint32_t line) { return Smoothed(DeviceLine(line), 2); });
    EXPECT_EQ(1, k().StopScan());
}

TEST_F(ScanOnUnit, LineartAt75DpiIsScannedAsGrayAndBinarisedAt127) {
    const auto p = Param(0, 1, 75, 632, 825);
    Start(p);
    const auto window = unit().window();
    ASSERT_TRUE(window);
    EXPECT_EQ(plt470sim::Composition::Gray, window->composition);
    EXPECT_EQ(632u, window->bytesPerLine);
    ReadWholePage(p, 632 / 8, 1, [&](uint32_t line) {
        const Bytes gray = DeviceLine(line);
        Bytes bits(632 / 8);
        for (uint32_t x = 0; x < 632; ++x)
            if (gray[x] < 127) bits[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        return bits;
    });
    EXPECT_EQ(1, k().StopScan());
}

// Resolutions the unit does not have: it scans the native resolution above,
// and the driver brings the lines to the request, converting depths that
// cannot be resampled as they come. Every expected page is the unit's lines
// put through the reference reduction of ReferenceLines.h.
TEST_F(ScanOnUnit, ResolutionsOffTheUnitsAreScannedNativeAndReducedToTheRequest) {
    enum class Form { Smoothed, Plain, Bits, Nibbles, Wide };
    // Windows over the test page's text lines (from 1 inch across and 4.5 inch down, ink 16 on
    // paper 250) or the corner of its turned colour block with its black frame.
    constexpr uint16_t kTextLeft = 1200 / 4, kTextTop = 5400 / 4, kBlockLeft = 1500 / 4, kBlockTop = 1400 / 4;  // 1/300 inch
    const struct Case {
        const char* name;
        uint8_t mode, bits;
        uint16_t dpi, pixels, lines;
        uint16_t left, top;
        uint16_t deviceDpi;
        uint32_t devicePixels, deviceLines;
        plt470sim::Composition composition;
        uint8_t windowDepth;
        Form form;
    } cases[] = {
        {"gray 200 dpi", 2, 8, 200, 400, 60, 0, kTextTop, 300, 608, 90, plt470sim::Composition::Gray, 8, Form::Smoothed},
        {"colour 200 dpi", 4, 24, 200, 400, 60, kBlockLeft, kBlockTop, 300, 608, 90, plt470sim::Composition::Colour, 8,
         Form::Smoothed},
        // One pixel wider on the unit: the reduction's step is exactly one pixel.
        {"gray 599 dpi", 2, 8, 599, 591, 40, kTextLeft, kTextTop, 600, 592, 40, plt470sim::Composition::Gray, 8,
         Form::Smoothed},
        {"lineart 200 dpi", 0, 1, 200, 400, 60, 0, kTextTop, 300, 608, 90, plt470sim::Composition::Gray, 8, Form::Bits},
        {"halftone 400 dpi", 1, 1, 400, 800, 40, 0, kTextTop, 600, 1208, 60, plt470sim::Composition::Gray, 8,
         Form::Bits},
        {"4-bit gray 200 dpi", 2, 4, 200, 400, 60, 0, kTextTop, 300, 608, 90, plt470sim::Composition::Gray, 8,
         Form::Nibbles},
        {"48-bit colour 200 dpi", 4, 48, 200, 400, 60, kBlockLeft, kBlockTop, 300, 608, 90,
         plt470sim::Composition::Colour, 12, Form::Wide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = Param(c.mode, c.bits, c.dpi, c.pixels, c.lines);
        p.Left = c.left;
        p.Top = c.top;
        Start(p);
        const auto window = unit().window();
        ASSERT_TRUE(window);
        EXPECT_EQ(c.deviceDpi, window->xResolution);
        EXPECT_EQ(c.deviceDpi, window->yResolution);
        EXPECT_EQ(c.composition, window->composition);
        EXPECT_EQ(c.windowDepth, window->bitDepth);
        EXPECT_EQ(c.devicePixels, window->pixelsPerLine());
        EXPECT_EQ(c.deviceLines, window->lineCount);

        const Bytes device = DeviceLines(0, c.deviceLines);
        const uint32_t spp = c.mode == 4 ? 3 : 1;
        const uint32_t bpl = uint32_t(c.pixels) * c.bits / 8;
        Bytes expected;
        if (c.form == Form::Wide) {
            std::vector<uint16_t> samples(device.size() / 2);
            std::memcpy(samples.data(), device.data(), device.size());
            const auto reduced = ReferenceReduce(samples, c.devicePixels, c.deviceLines, spp, c.pixels, c.lines, c.dpi, c.deviceDpi);
            expected.resize(reduced.size() * 2);
            std::memcpy(expected.data(), reduced.data(), expected.size());
        } else {
            const Bytes reduced = ReferenceReduce(device, c.devicePixels, c.deviceLines, spp, c.pixels, c.lines, c.dpi, c.deviceDpi);
            if (c.form == Form::Smoothed) expected = ReferenceSmooth(reduced, bpl, c.mode);
            if (c.form == Form::Plain) expected = reduced;
            if (c.form == Form::Bits) expected = ReferenceBits(reduced, c.pixels);
            if (c.form == Form::Nibbles) expected = ReferenceNibbles(reduced, c.pixels);
        }
        ASSERT_GE(expected.size(), size_t(c.lines - 1) * bpl);
        // A line the reduction does not produce is padding: white glass, or no ink.
        expected.resize(size_t(c.lines) * bpl, c.form == Form::Bits ? 0x00 : kGlassPadding);
        const Bytes got = ReadLines(c.lines, bpl);
        EXPECT_TRUE(expected == got) << FirstDifference(expected, got, bpl);
        EXPECT_EQ(1, k().StopScan());
    }
}

// The glass's back-side pass (lamp removal's pass, the lamp off) leaves as the
// glass lies, the window's corner first both ways: off the unit's resolutions
// it is reduced from that corner. The room's light, falling off from the
// glass's top left, is all the pass shows; taken from the other corner the
// reduction would shift it.
TEST_F(ScanOnUnit, BackSidePassOffTheUnitsResolutionsIsReducedFromItsFirstCorner) {
    unit().configure([](plt470sim::UnitConfig& c) { c.ambientLight = 200; });
    auto p = Param(4, 24, 200, 400, 60);
    p.Left = 1500 / 4;
    p.Top = 1400 / 4;
    p.BackScan = 1;
    p.BackScanDirection = 1;
    Start(p);
    const auto window = unit().window();
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->backSide());
    EXPECT_EQ(608u, window->pixelsPerLine());
    plt470sim::Tone tone;
    tone.ambientLight = 200;
    tone = plt470sim::withLamp(tone, *window, plt470sim::kFlatbedModel);
    ASSERT_TRUE(tone.lampOff);
    const Bytes device = plt470sim::deliveredLines(plt470sim::TestPage::instance(), *window, plt470sim::Side::Front, 0,
                                                   window->lineCount, &tone);
    const Bytes reduced = ReferenceReduce(device, 608, window->lineCount, 3, 400, 60, 200, 300, true);
    Bytes expected = ReferenceSmooth(reduced, 400 * 3, 4);
    expected.resize(size_t(60) * 400 * 3, kGlassPadding);
    const Bytes got = ReadLines(60, 400 * 3);
    EXPECT_TRUE(expected == got) << FirstDifference(expected, got, 400 * 3);
    EXPECT_EQ(1, k().StopScan());
}

TEST_F(ScanOnUnit, ColourPercentagesReachTheWindowAndTheUnitServesThem) {
    auto p = Param(4, 24, 300, 800, 8);
    p.ExtScanParam = orv::kExtScanValid;
    p.RedPercent = 50;
    p.GreenPercent = 100;
    p.BluePercent = 150;
    Start(p);
    const auto window = unit().window();
    ASSERT_TRUE(window);
    EXPECT_EQ(50, window->percent[0]);
    EXPECT_EQ(150, window->percent[2]);
    const Bytes got = ReadLines(8, 800 * 3);
    EXPECT_EQ(1, k().StopScan());
    // The page as the unit reads it, toned here channel by channel.
    plt470sim::ScanWindow plain = *window;
    plain.percent[0] = plain.percent[1] = plain.percent[2] = 100;
    Bytes expected = plt470sim::deliveredLines(plt470sim::TestPage::instance(), plain, plt470sim::Side::Front, 0, 8);
    for (size_t i = 0; i < expected.size(); ++i) {
        const unsigned percent[3] = {50, 100, 150};
        expected[i] = static_cast<uint8_t>(std::min(255u, expected[i] * percent[i % 3] / 100));
    }
    expected = ReferenceSmooth(expected, 800 * 3, 4);
    EXPECT_TRUE(expected == got) << FirstDifference(expected, got, 800 * 3);
}
