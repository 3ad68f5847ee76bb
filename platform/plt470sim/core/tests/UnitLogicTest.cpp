// The unit's logic on its own: windows, the image stream, the test page and
// the commands, without the device file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "BigEndian.h"
#include "BmpPage.h"
#include "Code39.h"
#include "CommandRecord.h"
#include "Fault.h"
#include "FirmwareImage.h"
#include "ImageStream.h"
#include "PageRenderer.h"
#include "TestPage.h"
#include "TurnedPage.h"
#include "UnitCore.h"
#include "UnitHarness.h"

using namespace plt470sim;

namespace {
// Gray at depth 8 has one byte per pixel, so bytesPerLine is the pixel count as well. Whoever
// changes the composition or depth afterwards must set bytesPerLine anew, or the line holds
// another number of pixels. The remaining fields keep the defaults of ScanWindow.
ScanWindow grayWindow(std::uint32_t bytesPerLine, std::uint32_t lines, std::uint16_t dpi = 300)
{
    ScanWindow window;
    window.xResolution = window.yResolution = dpi;
    window.composition = Composition::Gray;
    window.bitDepth = 8;
    window.bytesPerLine = bytesPerLine;
    window.lineCount = lines;
    return window;
}

// Takes the first part by value and grows that copy, so the caller's pieces stay as they were and
// can be compared again.
Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST(Sense, EncodesTheFixedFormat)
{
    // The information value lies big-endian in bytes 3 to 6, and byte 7 counts what follows it: 22
    // bytes in all less the first 8 gives 14. The code and its qualifier land in bytes 12 and 13,
    // where other tests look for them.
    Bytes data = Sense{4, 0x15, 0x04, 0x01020304}.encode();
    Bytes expected = {0x70, 0, 4, 1, 2, 3, 4, 14, 0, 0, 0, 0, 0x15, 0x04, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(data, expected);
}

TEST(ScanWindow, DecodesWhatItEncodes)
{
    // Both counts need more than 16 bits, so a codec that kept just the low word would return
    // 0x2345 and 0x3456 here.
    ScanWindow window = grayWindow(0x12345, 0x23456, 600);
    window.left = 1200;
    window.top = 2400;
    window.width = 4800;
    window.length = 9600;
    window.channel = MonoChannel::Blue;
    window.negative = true;
    window.flags = kWindowBackSide | kWindowBackDirection1 | kWindowSkipCalibration;
    window.source = kWindowTwoSided;
    window.threshold = 99;
    window.bitDepth = 12;  // 16-bit samples: 37282 pixels per line
    window.feeder = true;  // far longer and wider than the glass
    WindowError error{};
    // The result is dereferenced below, so a refusal has to end the test at this point.
    auto decoded = decodeWindow(window.encode(), error);
    ASSERT_TRUE(decoded);
    // Comparing the two encodings covers the encoded fields together, but a field that encode left
    // out would go unnoticed; the checks after it read single fields from the decoded window
    // itself.
    EXPECT_EQ(decoded->encode(), window.encode());
    EXPECT_EQ(decoded->bytesPerLine, 0x12345u);
    EXPECT_EQ(decoded->lineCount, 0x23456u);
    // The line count of a two-sided window covers both sides: 0x23456 is 144470 lines, 72235 for
    // each.
    EXPECT_EQ(decoded->linesPerSide(), 0x23456u / 2);
    EXPECT_EQ(decoded->channel, MonoChannel::Blue);
    EXPECT_TRUE(decoded->negative && decoded->backSide() && decoded->skipCalibration());
}

TEST(ScanWindow, RefusesWhatTheUnitCannotScan)
{
    // One way to spoil an encoded window. The data begins with 8 bytes of header, whose byte 7
    // holds the descriptor length, so d[8 + n] is byte n of the descriptor.
    struct Case {
        const char* what;
        void (*spoil)(Bytes&);
        std::uint8_t asc;
    };
    // At 300 dpi a pixel is 4 units of 1/1200 inch. 2593 pixels make 10372 units against 10368 and
    // 3509 lines make 14036 against 14032. With an offset, 13700 + 100 x 4 = 14100 and 2400 + 2000
    // x 4 = 10400 run over as well, though both sizes would fit from the corner. A window off the
    // glass answers with the parameter code, an impossible resolution or line with the field code.
    const Case cases[] = {
        {"composition 3", [](Bytes& d) { d[8 + 25] = 3; }, sense::kAscInvalidParameter},
        {"gray depth 7", [](Bytes& d) { d[8 + 26] = 7; }, sense::kAscInvalidParameter},
        {"descriptor length 10", [](Bytes& d) { d[7] = 10; }, sense::kAscInvalidParameter},
        {"short data", [](Bytes& d) { d.resize(40); }, sense::kAscInvalidParameter},
        {"no bytes per line", [](Bytes& d) { d[8 + 45] = d[8 + 46] = d[8 + 59] = 0; }, sense::kAscInvalidField},
        {"x resolution 0", [](Bytes& d) { d[8 + 2] = d[8 + 3] = 0; }, sense::kAscInvalidField},
        {"a line of 8 million pixels", [](Bytes& d) { d[8 + 59] = 0xFF; }, sense::kAscInvalidField},
        // Resolutions the unit does not have: 75, 150, 300, 600, 1200 and those above 1200 only.
        {"x resolution 200", [](Bytes& d) { d[8 + 3] = 200; }, sense::kAscInvalidField},
        {"y resolution 599", [](Bytes& d) { writeBe16(&d[8 + 4], 599); }, sense::kAscInvalidField},
        {"x resolution 1199", [](Bytes& d) { writeBe16(&d[8 + 2], 1199); }, sense::kAscInvalidField},
        {"y resolution 4801", [](Bytes& d) { writeBe16(&d[8 + 4], 4801); }, sense::kAscInvalidField},
        // The glass is 10368 x 14032 (1/1200 inch): 2592 x 3508 at 300 dpi.
        {"2593 pixels at 300 dpi", [](Bytes& d) { writeBe16(&d[8 + 45], 2593); }, sense::kAscInvalidParameter},
        {"3509 lines at 300 dpi", [](Bytes& d) { writeBe16(&d[8 + 47], 3509); }, sense::kAscInvalidParameter},
        {"100 lines from 13700", [](Bytes& d) { writeBe32(&d[8 + 10], 13700); d[8 + 48] = 100; }, sense::kAscInvalidParameter},
        {"2000 pixels from 2400", [](Bytes& d) { writeBe32(&d[8 + 6], 2400); writeBe16(&d[8 + 45], 2000); }, sense::kAscInvalidParameter},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh window of 300 pixels by 10 lines that the unit accepts, so
        // the refusal can come from nothing but the spoiled bytes.
        Bytes data = grayWindow(300, 10).encode();
        c.spoil(data);
        WindowError error{};
        EXPECT_FALSE(decodeWindow(data, error)) << c.what;
        EXPECT_EQ(error.asc, c.asc) << c.what;
    }
}

// The whole glass at 300 dpi, its last line and column, and a feeder's
// window longer than the glass.
TEST(ScanWindow, TakesTheWholeGlassAndLongerFeederPages)
{
    // 2592 x 4 = 10368 and 3508 x 4 = 14032: the window ends exactly on both edges, which must
    // still count as inside.
    ScanWindow glass = grayWindow(2592, 3508);
    WindowError error{};
    EXPECT_TRUE(decodeWindow(glass.encode(), error));
    ScanWindow corner = grayWindow(8, 1);
    // Eight pixels take 32 units and one line takes 4, so this window touches the far corner; a
    // limit one unit too strict would refuse it.
    corner.left = 10368 - 32;
    corner.top = 14032 - 4;
    EXPECT_TRUE(decodeWindow(corner.encode(), error));
    // 5000 lines x 4 = 20000 units, well past the 14032 of the glass. The feeder flag is what
    // lifts the limit on length.
    ScanWindow feeder = grayWindow(2592, 5000);
    feeder.feeder = true;
    EXPECT_TRUE(decodeWindow(feeder.encode(), error));
}

TEST(ScanWindow, TakesTheUnitsResolutions)
{
    // Between 75 and 1200 dpi the unit takes fixed steps, above 1200 whatever value up to 4800,
    // hence 1201 and 1600. Even at 75 dpi the window spans just 300 x 16 = 4800 units, so the
    // glass limits play no part.
    for (std::uint16_t dpi : {75, 150, 300, 600, 1200, 1201, 1600, 2400, 4800}) {
        Bytes data = grayWindow(300, 10, dpi).encode();
        WindowError error{};
        EXPECT_TRUE(decodeWindow(data, error)) << dpi;
    }
}

TEST(ImageStream, EndOfPageCountsTheReadOrTheSegment)
{
    // A 10-line document in a 20-line window; a 12-line segment read in the
    // driver's two pieces (598 + 602 bytes).
    struct Case {
        // Chooses whether the information field counts the valid bytes of the last READ or those
        // of the whole segment.
        EndOfPageCount count;
        std::uint32_t information;
    };
    // Ten lines of 100 bytes make 1000 valid bytes. The first READ takes 598, so the second finds
    // 402 and is padded to 602. Counting by READ reports 402, by segment 598 + 402 = 1000.
    for (Case c : {Case{EndOfPageCount::Read, 402}, Case{EndOfPageCount::Segment, 1000}}) {
        ScanWindow window = grayWindow(100, 20);
        // The third argument ends the document after 10 lines although the window has 20; the
        // other tests pass 0 and get all the lines of their window.
        ImageStream stream(TestPage::instance(), window, 10, false, c.count);
        auto first = stream.read(598);
        EXPECT_FALSE(first.endOfPage);
        auto second = stream.read(602);
        EXPECT_EQ(second.data.size(), 602u);
        EXPECT_EQ(second.valid, 402u);
        EXPECT_TRUE(second.endOfPage);
        EXPECT_EQ(second.information, c.information);
        Bytes expected = deliveredLines(TestPage::instance(), window, Side::Front, 0, 10);
        Bytes got = concat(first.data, Bytes(second.data.begin(), second.data.begin() + 402));
        EXPECT_EQ(got, expected);
        // The padding behind the valid bytes must be zeros, 200 of them, so that the data phase
        // keeps the length that was asked for.
        EXPECT_TRUE(std::all_of(second.data.begin() + 402, second.data.end(), [](auto b) { return b == 0; }));
        EXPECT_TRUE(stream.read(100).endOfPage);  // and every READ after it
    }
}

// The end shows itself on the READ that asks for more than is left, not on the one that takes the
// last byte. Here 4 x 100 bytes are taken without notice, and the next READ reports the end with
// no valid byte.
TEST(ImageStream, ReadExactlyToTheEndIsNoEndOfPage)
{
    ImageStream stream(TestPage::instance(), grayWindow(100, 4), 0, false, EndOfPageCount::Read);
    EXPECT_FALSE(stream.read(400).endOfPage);
    auto after = stream.read(100);
    EXPECT_TRUE(after.endOfPage);
    EXPECT_EQ(after.information, 0u);
}

// A two-sided window without interleaving gives the whole front and then the whole rear. The
// expected lines come from renderLines and not deliveredLines, so such a window is held to come as
// it lies, neither mirrored nor last line first.
TEST(ImageStream, TwoSidedDeliversFrontThenRear)
{
    ScanWindow window = grayWindow(2550, 8);  // 4 lines per side
    window.left = 0;
    window.top = TestPage::kBlockCentreY;  // through the block, which differs between the sides
    window.source = kWindowTwoSided;
    ImageStream stream(TestPage::instance(), window, 0, false, EndOfPageCount::Read);
    Bytes front = renderLines(TestPage::instance(), window, Side::Front, 0, 4);
    Bytes rear = renderLines(TestPage::instance(), window, Side::Rear, 0, 4);
    // Equal sides would let a stream that never changes sides pass, so the test stops here if the
    // chosen lines don't differ.
    ASSERT_NE(front, rear);
    // The front is taken as three lines and then one, which shows that a READ ending inside a side
    // doesn't move the stream to the other.
    EXPECT_EQ(stream.read(2550 * 3).data, Bytes(front.begin(), front.begin() + 2550 * 3));
    EXPECT_EQ(stream.read(2550).data, Bytes(front.begin() + 2550 * 3, front.end()));
    EXPECT_EQ(stream.read(2550 * 4).data, rear);
    EXPECT_TRUE(stream.read(1).endOfPage);
}

TEST(ImageStream, InterleavingUnitTurnsSidesAfterEachSegment)
{
    ScanWindow window = grayWindow(2550, 8);
    window.top = TestPage::kBlockCentreY;  // through the block, which differs between the sides
    window.source = kWindowTwoSided;
    ImageStream stream(TestPage::instance(), window, 0, true, EndOfPageCount::Read);
    Bytes front = renderLines(TestPage::instance(), window, Side::Front, 0, 4);
    Bytes rear = renderLines(TestPage::instance(), window, Side::Rear, 0, 4);
    const std::size_t segment = 2550 * 2;
    // A segment split in two READs does not turn in the middle.
    Bytes firstPiece = stream.read(2548).data;
    // 2548 bytes end 2 short of a line; with the next 2552 they make 5100, two whole lines. The
    // stream has to stay on the front for both pieces and turn after the second.
    EXPECT_EQ(concat(firstPiece, stream.read(2552).data), Bytes(front.begin(), front.begin() + segment));
    EXPECT_EQ(stream.read(segment).data, Bytes(rear.begin(), rear.begin() + segment));
    EXPECT_EQ(stream.read(segment).data, Bytes(front.begin() + segment, front.end()));
    EXPECT_EQ(stream.read(segment).data, Bytes(rear.begin() + segment, rear.end()));
}

TEST(TestPage, PageEdgeLiesAgainstTheLid)
{
    const TestPage& page = TestPage::instance();
    // Paper positions run from 0 to the width less one, so the point at kPaperWidth itself is the
    // first of the lid; the length follows the same rule.
    EXPECT_EQ(page.at(Side::Front, TestPage::kPaperWidth - 1, 100), TestPage::kPaper);
    EXPECT_EQ(page.at(Side::Front, TestPage::kPaperWidth, 100), TestPage::kLid);
    EXPECT_EQ(page.at(Side::Front, 100, TestPage::kPaperLength - 1), TestPage::kPaper);
    EXPECT_EQ(page.at(Side::Front, 100, TestPage::kPaperLength), TestPage::kLid);
    EXPECT_EQ(page.at(Side::Front, kGlassWidth - 1, kGlassLength - 1), TestPage::kLid);
}

TEST(TestPage, BarcodeRowReadsAsTheCode39Symbol)
{
    // Walks one row through the middle of the bars, measures each stretch of ink and of no ink,
    // and divides it by the narrow width to get modules that can be compared with what
    // code39Modules gives for the same text.
    for (auto [side, text] : {std::pair{Side::Front, TestPage::kFrontBarcodeText},
                              std::pair{Side::Rear, TestPage::kRearBarcodeText}}) {
        std::vector<int> runs;
        // The walk starts on the left edge of the first bar. If that point were not ink, a run of
        // length 0 would be pushed first and shift all the others.
        bool ink = true;
        int run = 0;
        std::int32_t y = (TestPage::kBarcodeTop + TestPage::kBarcodeBottom) / 2;
        for (std::int32_t x = TestPage::kBarcodeLeft; x < TestPage::kPaperWidth; ++x) {
            bool dark = TestPage::instance().at(side, x, y) == TestPage::kInk;
            // A run is stored when the colour changes, so the blank stretch right of the last bar
            // is still open when the loop ends and stays out of the comparison.
            if (dark != ink) {
                runs.push_back(run / TestPage::kBarcodeNarrow);
                ink = dark;
                run = 0;
            }
            ++run;
        }
        EXPECT_EQ(runs, code39Modules(text, TestPage::kBarcodeWideRatio)) << text;
    }
}

TEST(TestPage, Code39StartCharacterHasItsKnownWidths)
{
    // A character has nine elements, bars and spaces in turn, three of them wide. The second
    // argument is the width of a wide one in modules.
    EXPECT_EQ(code39Modules("*", 3), (std::vector<int>{1, 3, 1, 1, 3, 1, 3, 1, 1}));
    // Two start or stop characters of 9 elements with one narrow gap between them make 19; a third
    // character would have brought it to 29.
    EXPECT_EQ(code39Modules("*a*", 2).size(), 19u);  // characters outside the set are skipped
}

TEST(TestPage, BlockIsTurnedByItsSkew)
{
    // The top frame edge rises or falls by tan(skew) across the block.
    auto topEdge = [](Side side, std::int32_t x) {
        // Searches the column from the top of the page for its first ink, and answers -1 if the
        // column has none.
        for (std::int32_t y = 0; y < TestPage::kPaperLength; ++y)
            if (TestPage::instance().at(side, x, y) == TestPage::kInk)
                return y;
        return -1;
    };
    const std::int32_t span = 4000;
    const std::int32_t left = TestPage::kBlockCentreX - span / 2, right = TestPage::kBlockCentreX + span / 2;
    // y grows downward, so a positive difference means that the edge sinks to the right. 4000 x
    // tan 1.5° is 104.7 and 4000 x tan 1° is 69.8; the tolerance of 2 takes up the rounding to
    // whole points.
    EXPECT_NEAR(topEdge(Side::Front, right) - topEdge(Side::Front, left), 105, 2);  // 4000 × tan 1.5°
    EXPECT_NEAR(topEdge(Side::Rear, right) - topEdge(Side::Rear, left), -70, 2);    // 4000 × tan −1°
}

TEST(TestPage, RowsAgreeWithSinglePoints)
{
    // The columns start left of the glass and run past its right edge, and the rows start above
    // it, so row has to agree with at outside the page too.
    std::vector<std::int32_t> xs;
    for (std::int32_t x = -50; x < kGlassWidth + 50; x += 7)
        xs.push_back(x);
    // row writes through a bare pointer, one colour per position, so the buffer needs its full
    // size beforehand.
    std::vector<Rgb> row(xs.size());
    for (Side side : {Side::Front, Side::Rear}) {
        for (std::int32_t y = -10; y < kGlassLength; y += 97) {
            TestPage::instance().row(side, y, xs, row.data());
            for (std::size_t i = 0; i < xs.size(); ++i)
                ASSERT_EQ(row[i], TestPage::instance().at(side, xs[i], y)) << xs[i] << "," << y;
        }
    }
}

TEST(PageRenderer, ConvertsToEachComposition)
{
    // One line through the gray ramp: level = (x − left) × 256 / width.
    ScanWindow base = grayWindow(0, 1, 1200);
    // At 1200 dpi a pixel is one unit of the page, so with the window on the ramp's left edge the
    // pixel number is the distance into the ramp.
    base.top = TestPage::kRampTop;
    base.left = TestPage::kRampLeft;
    auto line = [&](ScanWindow window, unsigned pixels) {
        // Rounds up to whole bytes: 6001 pixels of 4 bits are 24004 bits, hence 3001 bytes. This
        // replaces the 0 that base was made with, and renderLine needs a buffer of that size
        // because it gets a bare pointer.
        window.bytesPerLine = (pixels * window.bitsPerPixel() + 7) / 8;
        Bytes out(window.bytesPerLine);
        renderLine(TestPage::instance(), window, Side::Front, 0, out.data());
        return out;
    };
    // Pixel 6000 lies at level 6000 × 256 / 7800 = 196, which the sensor reads
    // as round(105 × (196 / 255)^2.2) = 59 (0x3B); pixel 6001 too.
    ScanWindow gray = base;
    EXPECT_EQ(line(gray, 6001)[6000], 59);
    ScanWindow negative = base;
    negative.negative = true;
    // The negative is taken from the sensor's reading, not from the page's level: 255 - 59 = 196.
    EXPECT_EQ(line(negative, 6001)[6000], 255 - 59);
    ScanWindow wide = base;
    // Depth 12 is delivered in two bytes per sample, so pixel 6000 starts at byte 12000. 59 x 257
    // = 15163 = 0x3B3B, which puts 59 in both bytes.
    wide.bitDepth = 12;
    Bytes words = line(wide, 6001);
    EXPECT_EQ(words[12000], 59);  // value × 257, low byte first
    EXPECT_EQ(words[12001], 59);
    ScanWindow nibbles = base;
    nibbles.bitDepth = 4;
    EXPECT_EQ(line(nibbles, 6002)[3000], 0x33);  // pixels 6000 and 6001: the high nibble of 0x3B
    // Lineart is thresholded on the page's own levels: pixel 1000 lies at level 32.
    ScanWindow lineart = base;
    lineart.composition = Composition::Lineart;
    lineart.bitDepth = 1;
    lineart.threshold = 33;  // levels below 33 are dark
    Bytes bits = line(lineart, 1024);
    EXPECT_EQ(bits[124], 0xFF);  // pixels 992-999: levels 32 and below
    // Level 33 starts at pixel 1006, since 33 x 7800 / 256 = 1005.5. Byte 125 holds pixels 1000 to
    // 1007 and so has both dark and light bits; just its top bit is checked.
    EXPECT_EQ(bits[125] & 0x80, 0x80);  // pixel 1000: level 32
    EXPECT_EQ(bits[127], 0x00);  // pixels 1016-1023: level 33
    ScanWindow colour = base;
    colour.composition = Composition::Colour;
    // The ramp is gray, so pixel 6000 gives the same 59 in its first and last sample, at bytes
    // 18000 and 18002.
    Bytes rgb = line(colour, 6001);
    EXPECT_EQ(rgb[18000], 59);
    EXPECT_EQ(rgb[18002], 59);
}

TEST(PageRenderer, MonoChannelPicksTheChannel)
{
    Rgb colour{200, 100, 50};
    EXPECT_EQ(monoValue(colour, MonoChannel::Red), 200);
    EXPECT_EQ(monoValue(colour, MonoChannel::Green), 100);
    EXPECT_EQ(monoValue(colour, MonoChannel::Blue), 50);
    // 6000 + 5900 + 550 = 12450, and the whole-number division by 100 drops the half: 124.
    EXPECT_EQ(monoValue(colour, MonoChannel::Luma), (200 * 30 + 100 * 59 + 50 * 11) / 100);
}

// With the switch locked TEST UNIT READY is refused each time, while INQUIRY and REQUEST SENSE
// still answer, so a host can find out what the unit is and why it refuses.
TEST(UnitCommands, LockSwitchRefusesCommandsButInquiryAndSense)
{
    Unit unit;
    unit.core.setLockSwitch(true);
    expectSense(unit.run({op::kTestUnitReady}), 4, 0x15, 0x04);
    EXPECT_EQ(unit.run({op::kInquiry, 0, 0, 0, 96}).status, kStatusGood);
    auto sense = unit.run({op::kRequestSense, 0, 0, 0, 22});
    EXPECT_EQ(sense.status, kStatusGood);
    // The REQUEST SENSE before has used up the first refusal's sense, so a second refusal is
    // needed before byte 12 can show 0x15 again.
    expectSense(unit.run({op::kTestUnitReady}), 4, 0x15, 0x04);
    auto first = unit.run({op::kRequestSense, 0, 0, 0, 22});
    EXPECT_EQ(first.dataIn[12], 0x15);
    auto second = unit.run({op::kRequestSense, 0, 0, 0, 22});
    EXPECT_EQ(second.dataIn[12], 0x00);  // sense is given once

    // The sense key for the locked switch is a matter of configuration; the codes 15/04 stay the
    // same.
    UnitConfig config;
    config.lockSwitchSenseKey = 2;
    Unit other(config);
    other.core.setLockSwitch(true);
    expectSense(other.run({op::kTestUnitReady}), 2, 0x15, 0x04);
}

// The first command is refused with key 6 and clears the attention by that alone: the second one
// succeeds with no REQUEST SENSE between them.
TEST(UnitCommands, PowerOnAttentionComesOnce)
{
    UnitConfig config;
    config.powerOnAttention = true;
    Unit unit(config);
    expectSense(unit.run({op::kTestUnitReady}), 6, 0x29);
    EXPECT_EQ(unit.run({op::kTestUnitReady}).status, kStatusGood);
}

TEST(UnitCommands, RefusedCommandsAndTheirSense)
{
    // All refusals carry key 5. 0x20 stands for a type the unit doesn't know, 0x2C for a command
    // out of its order, 0x24 for a bad field and 0x26 for a bad value in the data. The last check
    // repeats the image READ that was refused above: it still returns its 100 bytes, because the
    // host waits for the length it announced.
    Unit unit;
    expectSense(unit.read(0x55, 4), 5, 0x20);                         // unknown READ type
    expectSense(unit.send(0x55, 0, {1}), 5, 0x20);                    // unknown SEND type
    expectSense(unit.read(0x00, 100), 5, 0x2C);                       // image outside a scan
    expectSense(unit.run({op::kScan, 0, 0, 0, 1}), 5, 0x2C);          // SCAN without a window
    expectSense(unit.send(0x81, 3, Bytes(256)), 5, 0x24);             // gamma qualifier 3
    expectSense(unit.send(0x85, 0, Bytes(64)), 5, 0x24);              // NVM of the wrong size
    expectSense(unit.send(0xD0, 0, {0, 126}), 5, 0x26);               // NVM address past the end
    expectSense(unit.run({op::kStatusRead, 0, 0, 7, 1}), 5, 0x24);    // unknown status item
    EXPECT_EQ(unit.read(0x00, 100).dataIn.size(), 100u);              // data phase keeps its length
}

TEST(UnitCommands, PartialNvmWriteAndPowerOffTime)
{
    Unit unit;
    // SEND 0xD0 sets the address as a big-endian word, here 20, and SEND 0x85 with qualifier 2
    // then writes from there. The address has to come first, as the write itself doesn't name one.
    EXPECT_EQ(unit.send(0xD0, 0, {0, 20}).status, kStatusGood);
    EXPECT_EQ(unit.send(0x85, 2, {0x01, 0x02, 0x03, 0x04}).status, kStatusGood);
    EXPECT_EQ(readBe32(&unit.core.nvm()[20]), 0x01020304u);
    // 0x003C is 60. The power-off time has a SEND type of its own but is kept in the NVM, so the
    // full read-back below includes it.
    EXPECT_EQ(unit.send(0xA5, 0, {0x00, 0x3C}).status, kStatusGood);
    EXPECT_EQ(readBe16(&unit.core.nvm()[nvm::kPowerOffTime]), 60u);
    EXPECT_EQ(unit.read(0x69, 128).dataIn, unit.core.nvm());
}

TEST(UnitCommands, NvmPersistsInItsFile)
{
    std::string path = (std::filesystem::temp_directory_path() / "plt470sim_nvm_test.bin").string();
    // A file left over from an earlier run would be loaded by the first unit, so it is removed
    // before as well as after.
    std::remove(path.c_str());
    UnitConfig config;
    config.nvmFile = path;
    Bytes written(kNvmLength, 0x42);
    {
        // The inner scope ends the first unit before the second one opens the file, so the two
        // never hold it at the same time and the values can have come from nowhere but the file.
        Unit unit(config);
        EXPECT_EQ(unit.send(0x85, 0, written).status, kStatusGood);
    }
    Unit again(config);
    EXPECT_EQ(again.read(0x69, 128).dataIn, written);
    std::remove(path.c_str());
}

TEST(UnitCommands, ScanCountsPagesInNvm)
{
    Unit unit;
    // The counter is compared with its value before the scans, as it need not start at zero.
    std::uint32_t before = readBe32(&unit.core.nvm()[nvm::kTotalCounter]);
    unit.run({op::kSetWindow, 0, 0, 0, 0, 0, 0, 0, 70}, grayWindow(100, 2).encode());
    // One SET WINDOW serves both pages. Each round takes SCAN, a READ of the whole page of 2 x 100
    // bytes and RELEASE, and the counter must have gone up by 2 after them.
    for (int page = 0; page < 2; ++page) {
        EXPECT_EQ(unit.run({op::kScan, 0, 0, 0, 1}).status, kStatusGood);
        EXPECT_EQ(unit.read(0x00, 200).status, kStatusGood);
        EXPECT_EQ(unit.run({op::kReleaseUnit}).status, kStatusGood);
    }
    EXPECT_EQ(readBe32(&unit.core.nvm()[nvm::kTotalCounter]), before + 2);
    expectSense(unit.read(0x00, 100), 5, 0x2C);  // RELEASE ended the page
}

TEST(UnitCommands, FeederAnswersNextPageReadyWhilePagesAreLeft)
{
    UnitConfig config;
    config.feederPages = 2;
    Unit unit(config);
    ScanWindow window = grayWindow(100, 2);
    window.feeder = true;
    unit.run({op::kSetWindow, 0, 0, 0, 0, 0, 0, 0, 70}, window.encode());
    // Two pages lie in the feeder. After the first is released status item 0 answers 1, as another
    // is waiting; after the second it answers 0.
    for (std::uint8_t left : {1, 0}) {
        EXPECT_EQ(unit.run({op::kScan, 0, 0, 0, 1}).status, kStatusGood);
        unit.read(0x00, 200);
        unit.run({op::kReleaseUnit});
        EXPECT_EQ(unit.run({op::kStatusRead, 0, 0, 0, 1}).dataIn, Bytes{left});
    }
}

TEST(UnitCommands, ButtonPollBetweenImageReadsKeepsTheCursor)
{
    Unit unit;
    ScanWindow window = grayWindow(2550, 4);
    unit.run({op::kSetWindow, 0, 0, 0, 0, 0, 0, 0, 70}, window.encode());
    unit.run({op::kScan, 0, 0, 0, 1});
    // 2548 bytes stop 2 short of the first line's end, so the button poll falls in the middle of a
    // line. The remaining 10200 - 2548 = 7652 bytes must go on from exactly there.
    Bytes first = unit.read(0x00, 2548).dataIn;
    unit.core.pressButton(1);
    EXPECT_EQ(unit.read(0xA1, 16).dataIn[1], 1);
    Bytes rest = unit.read(0x00, 2550 * 4 - 2548).dataIn;
    EXPECT_EQ(concat(first, rest), deliveredLines(TestPage::instance(), window, Side::Front, 0, 4));
}

// What the unit is sent changes the tone it serves. The page as the unit
// reads it comes from deliveredLines without tone; each expectation is
// computed here.
namespace {
// Pairs a unit with a window so that a test can change the tone and compare two pages: scan gives
// what the unit serves, plain the same lines without tone. Tables and window settings have to be
// in place before scan is called.
struct ToneCase {
    Unit unit;
    ScanWindow window;
    explicit ToneCase(Composition composition) : window(grayWindow(600, 4))
    {
        // Colour needs three bytes per pixel; 1800 bytes keep the line at 600 pixels, the same
        // strip of the page as in gray.
        window.composition = composition;
        if (composition == Composition::Colour)
            window.bytesPerLine = 600 * 3;
    }
    // Sends the window again on each call, so changes made to it since the last scan take effect,
    // and reads its four lines in one piece.
    Bytes scan()
    {
        unit.run({op::kSetWindow, 0, 0, 0, 0, 0, 0, 0, 70}, window.encode());
        unit.run({op::kScan, 0, 0, 0, 1});
        return unit.read(0x00, window.bytesPerLine * 4).dataIn;
    }
    Bytes plain() const
    {
        // 128 for brightness and contrast and 100 percent per colour change nothing. The copy
        // keeps position and composition, so each sample stands at the same index as in scan.
        ScanWindow neutral = window;
        neutral.brightness = neutral.contrast = 128;
        neutral.percent[0] = neutral.percent[1] = neutral.percent[2] = 100;
        return deliveredLines(TestPage::instance(), neutral, Side::Front, 0, 4);
    }
};

// Takes an int so that results below 0 or above 255 still exist when they are limited; narrowed
// first, they would wrap round.
std::uint8_t clamp255(int v)
{
    return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}
}  // namespace

TEST(UnitTone, GammaTablesOfEachChannelMapTheSamples)
{
    ToneCase colour(Composition::Colour);
    Bytes inverted(256), halved(512);
    for (int i = 0; i < 256; ++i) {
        inverted[i] = std::uint8_t(255 - i);
        // Entry 201 becomes 100 x 256 = 0x6400, whose top byte is 100. This tests the 512-byte
        // form of a table beside the 256-byte one.
        writeBe16(&halved[2 * i], std::uint16_t(i / 2 * 256));  // big-endian words: the top byte counts
    }
    EXPECT_EQ(colour.unit.send(0x81, 0, inverted).status, kStatusGood);
    EXPECT_EQ(colour.unit.send(0x81, 2, halved).status, kStatusGood);
    // 100 bytes fit neither form. The refused table must leave no trace: the middle sample of each
    // pixel is expected unchanged below.
    expectSense(colour.unit.send(0x81, 1, Bytes(100)), sense::kKeyIllegalRequest, sense::kAscInvalidField);
    Bytes page = colour.plain(), got = colour.scan();
    for (std::size_t i = 0; i < page.size(); ++i) {
        // Samples run in threes: the first goes through the inverted table, the third through the
        // halved one.
        std::uint8_t want = i % 3 == 0 ? std::uint8_t(255 - page[i]) : i % 3 == 2 ? std::uint8_t(page[i] / 2) : page[i];
        ASSERT_EQ(want, got[i]) << i;
    }
    // A one-channel scan takes the table of its channel: green for luma.
    ToneCase gray(Composition::Gray);
    gray.unit.send(0x81, 1, inverted);
    page = gray.plain();
    got = gray.scan();
    for (std::size_t i = 0; i < page.size(); ++i)
        ASSERT_EQ(255 - page[i], got[i]) << i;
}

TEST(UnitTone, BrightnessContrastAndColourPercentages)
{
    ToneCase gray(Composition::Gray);
    gray.window.brightness = 128 + 20;
    gray.window.contrast = 128 + 64;  // 1.5 times around 128
    Bytes page = gray.plain(), got = gray.scan();
    // Contrast comes first, then brightness, and the limit last. A sample of 101 gives -27 x 192 /
    // 128 = -40 after truncation, then 128 - 40 + 20 = 108. Limiting before adding the brightness
    // would change samples near the ends.
    for (std::size_t i = 0; i < page.size(); ++i)
        ASSERT_EQ(clamp255(128 + (page[i] - 128) * 192 / 128 + 20), got[i]) << i;

    ToneCase colour(Composition::Colour);
    colour.window.percent[0] = 50;
    colour.window.percent[1] = 0;  // not given: 100
    colour.window.percent[2] = 200;
    page = colour.plain();
    got = colour.scan();
    // The percentages as they take effect, with 100 in place of the 0. A sample of 101 becomes 50,
    // 101 or 202, depending on its channel.
    const unsigned percent[3] = {50, 100, 200};
    for (std::size_t i = 0; i < page.size(); ++i)
        ASSERT_EQ(clamp255(int(page[i] * percent[i % 3] / 100)), got[i]) << i;
}

TEST(UnitTone, WhiteShadingScalesBySentOverNeededGain)
{
    // One-channel calibration data: sensor pixel s reads white 0xD0 + 7s mod 32
    // and the target is 0xE0, so the gain it needs is 0x4000 x 0xE0 / white (at
    // least 0x4000). Gains twice those double the samples; the needed ones change nothing.
    Unit unit;
    // The answer holds the number of sensor pixels in its first word and the white target in the
    // word at byte 9. 2592 pixels over 10368 units make one sensor pixel for each pixel at 300
    // dpi.
    Bytes calibration = unit.read(0x60, 32).dataIn;
    const std::uint32_t pixels = readBe16(&calibration[0]);
    const std::uint32_t target = readBe16(&calibration[9]);
    ASSERT_EQ(2592u, pixels);
    Bytes white = unit.read(0x61, pixels).dataIn;
    Bytes needed(pixels * 2), doubled(pixels * 2);
    for (std::uint32_t s = 0; s < pixels; ++s) {
        ASSERT_EQ(0xD0 + (s * 7) % 32, white[s]) << s;
        // White 0xD0 (208) needs 0x4000 x 224 / 208 = 17644. A pixel whose white lies above the
        // target, such as 0xEF, would come to less than 0x4000 and is held there.
        std::uint32_t gain = std::max<std::uint32_t>(0x4000, 0x4000 * target / white[s]);
        writeBe16(&needed[2 * s], std::uint16_t(gain));
        writeBe16(&doubled[2 * s], std::uint16_t(std::min<std::uint32_t>(0xFFFF, 2 * gain)));
    }
    // 300 dpi from the corner, read from the right: pixel x of a line lies at sensor pixel 599 - x.
    ScanWindow window = grayWindow(600, 4);
    // Sends one set of gains and scans the same four lines, so the two calls differ in nothing but
    // the gains.
    auto scan = [&](const Bytes& gains) {
        unit.send(0x82, 5, Bytes(pixels * 2));  // dark first, as a calibration sends it
        unit.send(0x82, 2, gains);
        unit.run({op::kSetWindow, 0, 0, 0, 0, 0, 0, 0, 70}, window.encode());
        unit.run({op::kScan, 0, 0, 0, 1});
        return unit.read(0x00, 600 * 4).dataIn;
    };
    Bytes page = deliveredLines(TestPage::instance(), window, Side::Front, 0, 4);
    // Many of the needed gains lie above 0x4000 and yet the page stays as it was: what counts is
    // the gain sent against the gain needed, not its absolute size.
    EXPECT_EQ(page, scan(needed));
    Bytes got = scan(doubled);
    for (std::size_t i = 0; i < page.size(); ++i) {
        // i % 600 is the place in the delivered line, and the mirrored line has its first sample
        // at sensor pixel 599, its last at 0.
        std::uint32_t s = 599 - i % 600;
        std::uint32_t gain = readBe16(&needed[2 * s]);
        std::uint32_t sent = readBe16(&doubled[2 * s]);
        // With twice the needed gain a sample of 101 becomes 202; from 128 up the product passes
        // 255 and is limited.
        ASSERT_EQ(clamp255(int(page[i] * sent / gain)), got[i]) << i;
    }
}

TEST(UnitCommands, DefaultInquiryOffersColourPercentages)
{
    Unit unit;
    // The top bit of this byte is the offer.
    EXPECT_EQ(unit.run({op::kInquiry, 0, 0, 0, 96}).dataIn[inquiry::kColourPercent] & 0x80, 0x80);
}

TEST(UnitCommands, LampWarmsUpAfterSwitchingOn)
{
    // The lamp answers 0 when off, 2 while it warms up and 1 when ready. The second read has to
    // come within the 100 ms of warming up to see the 2, and the wait of 150 ms leaves a margin
    // before the third. Switching off takes effect at once.
    UnitConfig config;
    config.lampState = 0;
    config.lampWarmupMs = 100;
    Unit unit(config);
    EXPECT_EQ(unit.read(0xA0, 1).dataIn[0], 0);
    EXPECT_EQ(unit.send(0xA0, 0, {1}).status, kStatusGood);
    EXPECT_EQ(unit.read(0xA0, 1).dataIn[0], 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(unit.read(0xA0, 1).dataIn[0], 1);
    EXPECT_EQ(unit.send(0xA0, 0, {0}).status, kStatusGood);
    EXPECT_EQ(unit.read(0xA0, 1).dataIn[0], 0);
}

// Byte 0 is 0x80 while a press is held for the host, and byte 1 names the button. By default the
// read itself clears the press.
TEST(UnitCommands, ButtonLatchesUntilReadOrReleased)
{
    Unit unit;
    unit.core.pressButton(2);
    Bytes status = unit.read(0xA1, 16).dataIn;
    EXPECT_EQ(status.size(), 16u);
    EXPECT_EQ(status[0], 0x80);
    EXPECT_EQ(status[1], 2);
    EXPECT_EQ(unit.read(0xA1, 16).dataIn[0], 0);

    UnitConfig config;
    // Without the latch a press outlasts any number of reads and ends with releaseButton.
    config.buttonLatchUntilRead = false;
    Unit held(config);
    held.core.pressButton(3);
    EXPECT_EQ(held.read(0xA1, 16).dataIn[1], 3);
    EXPECT_EQ(held.read(0xA1, 16).dataIn[1], 3);
    held.core.releaseButton();
    EXPECT_EQ(held.read(0xA1, 16).dataIn[0], 0);
}

TEST(UnitCommands, FirmwareWholeOrInPiecesAndReadBack)
{
    Unit unit;
    // A whole image must be the unit's own format (FirmwareStateTest.cpp); pieces are taken as they come.
    Bytes image = buildFirmwareImage("1.06", 0x18000 - 28);
    ASSERT_EQ(image.size(), 0x18000u);
    EXPECT_EQ(unit.send(0x86, 2, image).status, kStatusGood);
    EXPECT_EQ(unit.core.firmware(), image);

    // Qualifier 1 takes pieces, here 3 x 0x8000 bytes that join to the whole image. One byte more
    // than 0x8000 in a piece is refused.
    for (std::size_t at = 0; at < image.size(); at += 0x8000)
        EXPECT_EQ(unit.send(0x86, 1, Bytes(image.begin() + at, image.begin() + at + 0x8000)).status, kStatusGood);
    EXPECT_EQ(unit.core.firmware(), image);
    expectSense(unit.send(0x86, 1, Bytes(0x8001)), 5, 0x24);

    // Reading 0x6A sets the place for reading back to the start, and each 0x6B goes on where the
    // last one stopped. Without this READ first the three pieces need not begin at the image's
    // first byte.
    unit.read(0x6A, 40);  // starts reading from the beginning
    Bytes back;
    for (int piece = 0; piece < 3; ++piece)
        back = concat(back, unit.read(0x6B, 0x8000, 1).dataIn);
    EXPECT_EQ(back, image);
}

TEST(UnitCommands, FlashInfoAndGeometryAgreeOnTheDataSize)
{
    Unit unit;
    Bytes info = unit.read(0x6A, 40).dataIn;
    Bytes geometry = unit.read(0x70, 32).dataIn;
    // The size is worked out from the geometry, byte 2 times 3 times the first word, and must
    // equal the size in the flash info. A host may size its buffer from either answer, and READ
    // 0x71 has to fill it.
    std::uint32_t size = geometry[2] * 3 * readBe16(&geometry[0]);
    EXPECT_EQ(readBe32(&info[10]), size);
    EXPECT_EQ(unit.read(0x71, size).dataIn.size(), size);
}

TEST(UnitCommands, StatusReadItems)
{
    UnitConfig config;
    config.feederPaper = true;
    config.pinStatus = 5;
    config.paperSize[0] = 0x12;
    config.paperSize[1] = 0x34;
    Unit unit(config);
    // Byte 3 of the block picks the item: 0 for paper in the feeder, 4 for the pins, 1 for the
    // paper size, whose two configured bytes come at 5 and 6 of the answer.
    EXPECT_EQ(unit.run({op::kStatusRead, 0, 0, 0, 1}).dataIn, Bytes{1});
    EXPECT_EQ(unit.run({op::kStatusRead, 0, 0, 4, 1}).dataIn, Bytes{5});
    Bytes size = unit.run({op::kStatusRead, 0, 0, 1, 8}).dataIn;
    EXPECT_EQ(size[5], 0x12);
    EXPECT_EQ(size[6], 0x34);
}

TEST(Fault, MatchesOpcodeAndDataType)
{
    Fault fault;
    fault.opcode = op::kRead10;
    // The data type is compared with byte 2 of the block, so the image READ, with the same opcode
    // but type 0, is left alone.
    fault.dataType = 0x69;
    const std::uint8_t nvmRead[10] = {0x28, 0, 0x69};
    const std::uint8_t imageRead[10] = {0x28, 0, 0x00};
    const std::uint8_t ready[10] = {};
    EXPECT_TRUE(fault.matches(nvmRead));
    EXPECT_FALSE(fault.matches(imageRead));
    EXPECT_FALSE(fault.matches(ready));
    // A fault with nothing set meets whichever command comes, but not REQUEST SENSE: the host must
    // still be able to fetch the sense of the command that failed.
    Fault any;
    const std::uint8_t requestSense[10] = {0x03};
    EXPECT_TRUE(any.matches(ready));
    EXPECT_FALSE(any.matches(requestSense));  // belongs to the command before it
}

namespace {
// A bottom-up BMP of width x height whose pixel (x, y) is (x, y, 7) (as far
// as the depth holds it).
Bytes makeBmp(int width, int height, std::uint32_t pixelsPerMeter, unsigned bits = 24)
{
    // BMP rows are padded to a multiple of 4 bytes: two pixels of 24 bits take 6 bytes and a row
    // of 8.
    std::size_t stride = (std::size_t(width) * bits / 8 + 3) & ~std::size_t(3);
    // The pixels start at byte 54, after 14 bytes of file header and 40 of info header. Fields
    // that are not set below stay 0.
    Bytes file(54 + stride * height, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        // BMP numbers are little-endian, unlike those in the unit's commands, so writeBe32 won't
        // do here.
        for (int i = 0; i < 4; ++i)
            file[at + i] = std::uint8_t(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, std::uint32_t(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, std::uint32_t(width));
    put32(22, std::uint32_t(height));
    file[26] = 1;
    file[28] = std::uint8_t(bits);
    put32(38, pixelsPerMeter);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows are stored from the bottom up, so y = 0 goes to the last row of the file.
            std::uint8_t* p = &file[54 + stride * (height - 1 - y) + x * bits / 8];
            // Blue, green, red as far as a pixel of this depth has bytes.
            const std::uint8_t bgr[3] = {7, std::uint8_t(y), std::uint8_t(x)};
            // A pixel of 8 bits gets the 7 alone, and in one of 32 bits the fourth byte stays 0. x
            // and y are cut to a byte, so the values repeat from 256 on.
            for (unsigned b = 0; b < bits / 8 && b < 3; ++b)
                p[b] = bgr[b];
        }
    return file;
}
}  // namespace

TEST(BmpPage, LiesInTheGlassCornerAtItsResolution)
{
    std::string error;
    // 11811 pixels per metre x 0.0254 = 299.9994, which has to be rounded to 300 and not cut to
    // 299.
    auto page = BmpPage::decode(makeBmp(3, 2, 11811), error);  // 300 dpi
    ASSERT_TRUE(page) << error;
    EXPECT_EQ(page->dpi(), 300u);
    EXPECT_EQ(page->at(Side::Front, 0, 0), (Rgb{0, 0, 7}));
    // Units 8 to 11 belong to pixel 2, so 11 is its last; at 12 the picture of three pixels has
    // ended and the lid shows.
    EXPECT_EQ(page->at(Side::Front, 2 * 4 + 3, 1 * 4), (Rgb{2, 1, 7}));  // 4 units per pixel
    EXPECT_EQ(page->at(Side::Rear, 2 * 4, 4), (Rgb{2, 1, 7}));
    EXPECT_EQ(page->at(Side::Front, 3 * 4, 0), TestPage::kLid);
    EXPECT_EQ(page->at(Side::Front, 0, 2 * 4), TestPage::kLid);
    EXPECT_EQ(BmpPage::decode(makeBmp(3, 2, 0), error)->dpi(), 300u);  // none given
    // 23622 pixels per metre are 600 dpi, two units per pixel, so the glass point (2, 2) falls on
    // pixel (1, 1).
    EXPECT_EQ(BmpPage::decode(makeBmp(2, 2, 23622, 32), error)->at(Side::Front, 2, 2), (Rgb{1, 1, 7}));
}

TEST(PageSources, RowsAgreeWithSinglePoints)
{
    // Positions as a window gives them (ascending, some off the glass) and
    // in no order; rows off the page and across the block and the features.
    std::vector<std::int32_t> ascending;
    for (std::int32_t x = -40; x < kGlassWidth + 60; x += 5)
        ascending.push_back(x);
    // Holds a repeated position and points to the left of the page, so a row routine that counts
    // on ascending, distinct positions would fail here.
    std::vector<std::int32_t> unordered = {9000, -3, 4800, 4800, 0, 12000, 1201, 7, 3000, 10199, 10200, 1};
    std::string error;
    // The test page is a shared static object that the pointer doesn't own, so the deleter does
    // nothing; the default one would delete it.
    const std::shared_ptr<const PageSource> design(&TestPage::instance(), [](const PageSource*) {});
    const struct {
        const char* what;
        std::shared_ptr<const PageSource> page;
    } sources[] = {
        {"test page", design},
        {"turned 3 degrees", std::make_shared<TurnedPage>(design, 3.0)},
        {"turned -7.25 degrees", std::make_shared<TurnedPage>(design, -7.25)},
        {"BMP at 300 dpi", BmpPage::decode(makeBmp(300, 250, 11811), error)},
        {"BMP at 100 dpi, 32-bit", BmpPage::decode(makeBmp(250, 200, 3937, 32), error)},
    };
    for (const auto& source : sources) {
        ASSERT_TRUE(source.page) << source.what << ": " << error;
        // The same rows are read with both lists, on both sides, and from above the glass to below
        // it, so a shortcut in row has to agree with at for each kind of page.
        for (const auto* xs : {&ascending, &unordered}) {
            std::vector<Rgb> row(xs->size());
            for (Side side : {Side::Front, Side::Rear}) {
                for (std::int32_t y = -30; y < kGlassLength + 30; y += 89) {
                    source.page->row(side, y, *xs, row.data());
                    for (std::size_t i = 0; i < xs->size(); ++i)
                        ASSERT_EQ(row[i], source.page->at(side, (*xs)[i], y))
                            << source.what << " at " << (*xs)[i] << "," << y;
                }
            }
        }
    }
}

TEST(BmpPage, RefusesOtherFiles)
{
    std::string error;
    // At 8 bits the file is complete in itself and is refused for its depth.
    EXPECT_FALSE(BmpPage::decode(makeBmp(4, 4, 0, 8), error));
    Bytes cut = makeBmp(40, 40, 0);
    // 40 pixels take 120 bytes a row, 4854 bytes in all with the headers. After the cut the
    // headers still promise 40 rows, and decode must not read past the end.
    cut.resize(cut.size() - 100);
    EXPECT_FALSE(BmpPage::decode(cut, error));
    EXPECT_FALSE(BmpPage::decode(Bytes(100, 'x'), error));
}

TEST(BmpPage, ServesAsTheUnitsPage)
{
    std::string error;
    UnitConfig config;
    // 256 pixels let red run through all its values once without repeating, and the window has the
    // same size, so no lid gets into the image.
    config.page = BmpPage::decode(makeBmp(256, 20, 11811), error);
    Unit unit(config);
    ScanWindow window = grayWindow(256 * 3, 20);
    window.composition = Composition::Colour;
    unit.run({op::kSetWindow, 0, 0, 0, 0, 0, 0, 0, 70}, window.encode());
    unit.run({op::kScan, 0, 0, 0, 1});
    Bytes image = unit.read(0x00, 768 * 20).dataIn;
    // Red = x, green = y, blue 7, as the sensor reads them: each channel's
    // light, 105 × (level / 255)^2.2, mixed by the inverse of the driver's
    // matrix (worked out by hand): red 200 reads 61.99, the green sensor sees
    // 4.55 of green 5 beside it, red 255 reads 105.79. The unit reads the
    // glass turned: pixel (x, y) comes as pixel 255 - x of line 19 - y.
    auto at = [](int x, int y) { return ((19 - y) * 256 + (255 - x)) * 3; };
    EXPECT_EQ(image[at(200, 5)], 62);     // red 200
    EXPECT_EQ(image[at(200, 5) + 1], 5);  // green 5
    EXPECT_EQ(image[at(255, 5)], 106);    // red 255
}
