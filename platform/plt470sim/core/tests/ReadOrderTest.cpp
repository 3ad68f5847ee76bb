// The order in which the unit reads a window, held against the test page as
// it lies on the glass: the flatbed's carriage starts at the far end of the
// scanned area and its sensor reads each line from the right, so a window of
// the glass comes last line first, each line mirrored (whole pixels, 1-bit
// and 4-bit ones inside their bytes); the back-side pass runs the carriage
// the other way, with the lamp off, and the unit turns its lines round:
// that window comes as it lies, showing only the room's light; feeder pages
// and other models' windows come as they lie. Each expected sample is worked
// out here from the page's colour at the pixel's glass point, the sensor's
// levels and the room's light there.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ImageStream.h"
#include "PageRenderer.h"
#include "TestPage.h"

using namespace plt470sim;

namespace {

// Across the start of the gray ramp and its top edge (paper, black, the
// first steps): neither left and right nor top and bottom look alike.
constexpr std::uint32_t kRampCornerLeft = TestPage::kRampLeft - 100;
constexpr std::uint32_t kRampCornerTop = TestPage::kRampTop - 80;
// The colour block's top left corner, frame and all.
constexpr std::uint32_t kBlockCornerLeft = 1700;
constexpr std::uint32_t kBlockCornerTop = 1400;

struct Case {
    const char* what;
    Composition composition;
    std::uint8_t bitDepth;
    std::uint32_t left, top;
    bool feeder = false;
    std::uint8_t flags = 0;        // window byte 49
    unsigned model = kFlatbedModel;
    bool lastLineFirst, fromTheRight;
    Side side = Side::Front;
    std::uint8_t ambient = 0;  // the room's light at the glass's top-left corner
};

// Whether the case's window is the flatbed's back-side pass (the lamp off).
bool LampOff(const Case& c)
{
    const std::uint8_t back = kWindowBackSide | kWindowBackDirection1;
    return c.model == kFlatbedModel && !c.feeder && (c.flags & back) == back;
}

// The room's light at glass point (gx, gy), worked out from its corners: the
// level at the top-left, none at the bottom-right, even in between; one
// level over each 1/150 inch square.
unsigned Room(std::uint8_t level, std::int32_t gx, std::int32_t gy)
{
    gx -= gx % 8;
    gy -= gy % 8;
    const double share = double((kGlassWidth - gx) + (kGlassLength - gy)) / (kGlassWidth + kGlassLength);
    return unsigned(level * share + 0.5);
}

ScanWindow WindowOf(const Case& c)
{
    constexpr std::uint32_t kPixels = 64, kLines = 24;
    ScanWindow window;
    window.xResolution = window.yResolution = 300;
    window.left = c.left;
    window.top = c.top;
    window.width = kPixels * 4;
    window.length = kLines * 4;
    window.composition = c.composition;
    window.bitDepth = c.bitDepth;
    window.feeder = c.feeder;
    window.flags = c.flags;
    window.threshold = 128;
    window.lineCount = kLines;
    window.bytesPerLine = (kPixels * window.bitsPerPixel() + 7) / 8;
    return window;
}

// Sample `sample` of pixel x of a line at glass point (gx, gy), as the unit
// delivers it with no tone sent (1-bit: 1 where dark), the room's light
// `room` added to the raw levels; with the lamp off the page shows nothing.
unsigned Expected(const ScanWindow& window, Side side, std::int32_t gx, std::int32_t gy, unsigned sample,
                  unsigned room, bool lampOff)
{
    const Rgb colour = lampOff ? Rgb{0, 0, 0} : TestPage::instance().at(side, gx, gy);
    const unsigned luma = (30 * colour.r + 59 * colour.g + 11 * colour.b) / 100;
    auto lit = [room](unsigned raw) { return raw + room > 255 ? 255 : raw + room; };
    switch (window.composition) {
    case Composition::Colour: {
        const Rgb raw = sensorColour(colour);
        return lit(sample == 0 ? raw.r : sample == 1 ? raw.g : raw.b);
    }
    case Composition::Gray: {
        const unsigned raw = (30 * lit(sensorLevel(colour.r)) + 59 * lit(sensorLevel(colour.g)) +
                              11 * lit(sensorLevel(colour.b))) /
                             100;
        return window.bitDepth == 4 ? raw >> 4 : raw;
    }
    default:
        return luma < window.threshold ? 1 : 0;
    }
}

// Sample `sample` of pixel x of a delivered line.
unsigned Delivered(const ScanWindow& window, const std::uint8_t* line, unsigned x, unsigned sample)
{
    const unsigned bits = window.bitsPerPixel();
    if (bits == 1)
        return (line[x / 8] >> (7 - x % 8)) & 1;
    if (bits == 4)
        return x % 2 ? line[x / 2] & 0x0F : line[x / 2] >> 4;
    if (bits == 16)
        return line[2 * x + 1];  // value x 257, little-endian
    return line[x * (bits / 8) + sample];
}

}  // namespace

TEST(ReadOrder, EachWindowComesAsTheCarriageAndTheSensorRun)
{
    const Case cases[] = {
        {"glass, gray", Composition::Gray, 8, kRampCornerLeft, kRampCornerTop, false, 0, kFlatbedModel, true, true},
        {"glass, colour: each pixel's three samples keep their order", Composition::Colour, 8, kBlockCornerLeft,
         kBlockCornerTop, false, 0, kFlatbedModel, true, true},
        {"glass, lineart: the bits of a byte turn too", Composition::Lineart, 1, kRampCornerLeft, kRampCornerTop,
         false, 0, kFlatbedModel, true, true},
        {"glass, 4-bit gray: the nibbles turn", Composition::Gray, 4, kRampCornerLeft, kRampCornerTop, false, 0,
         kFlatbedModel, true, true},
        {"glass, 16-bit gray", Composition::Gray, 16, kRampCornerLeft, kRampCornerTop, false, 0, kFlatbedModel, true,
         true},
        {"glass, its page's own pass with lamp removal", Composition::Gray, 8, kRampCornerLeft, kRampCornerTop, false,
         kWindowBackSide, kFlatbedModel, true, true},
        {"glass, in a lit room: the room's light added", Composition::Gray, 8, kRampCornerLeft, kRampCornerTop, false,
         kWindowBackSide, kFlatbedModel, true, true, Side::Front, 200},
        {"glass, the back-side pass: the carriage the other way, the lamp off, the lines turned round",
         Composition::Colour, 8, kBlockCornerLeft, kBlockCornerTop, false, kWindowBackSide | kWindowBackDirection1,
         kFlatbedModel, false, false, Side::Rear, 255},
        {"glass, the back-side pass in gray", Composition::Gray, 8, kRampCornerLeft, kRampCornerTop, false,
         kWindowBackSide | kWindowBackDirection1, kFlatbedModel, false, false, Side::Rear, 255},
        {"feeder: top line first, from the left", Composition::Gray, 8, kRampCornerLeft, kRampCornerTop, true, 0,
         kFlatbedModel, false, false},
        {"another model's window", Composition::Gray, 8, kRampCornerLeft, kRampCornerTop, false, 0, 18, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScanWindow window = WindowOf(c);
        const ReadOrder order = readOrder(window, c.model);
        EXPECT_EQ(c.lastLineFirst, order.lastLineFirst);
        EXPECT_EQ(c.fromTheRight, order.fromTheRight);
        Tone tone;
        tone.ambientLight = c.ambient;
        ImageStream stream(TestPage::instance(), window, 0, false, EndOfPageCount::Read, tone, c.model);
        const Bytes data = stream.read(window.bytesPerLine * window.lineCount).data;
        const unsigned pixels = window.pixelsPerLine(), lines = window.lineCount;
        const unsigned samples = window.composition == Composition::Colour ? 3 : 1;
        int wrong = 0;
        std::string first;
        unsigned dark = 0;
        for (unsigned y = 0; y < lines; ++y) {
            const unsigned glassLine = c.lastLineFirst ? lines - 1 - y : y;
            for (unsigned x = 0; x < pixels; ++x) {
                const unsigned glassPixel = c.fromTheRight ? pixels - 1 - x : x;
                const std::int32_t gx = std::int32_t(window.left + glassPixel * 4);
                const std::int32_t gy = std::int32_t(window.top + glassLine * 4);
                for (unsigned s = 0; s < samples; ++s) {
                    const unsigned want = Expected(window, c.side, gx, gy, s, Room(c.ambient, gx, gy), LampOff(c));
                    const unsigned got = Delivered(window, data.data() + y * window.bytesPerLine, x, s);
                    dark += window.bitsPerPixel() == 1 && want == 1;
                    if (got != want && ++wrong == 1)
                        first = "line " + std::to_string(y) + " pixel " + std::to_string(x) + " sample " +
                                std::to_string(s) + ": " + std::to_string(got) + " for " + std::to_string(want);
                }
            }
        }
        EXPECT_EQ(0, wrong) << first;
        if (window.bitsPerPixel() == 1) {
            EXPECT_GT(dark, 100u) << "the window holds dark and light pixels";
        }
    }
}

// The window's lines turned are what deliveredLines gives, the lines that
// tests of other parts expect from a READ.
TEST(ReadOrder, DeliveredLinesAreTheStream)
{
    Case c{"", Composition::Colour, 8, kBlockCornerLeft, kBlockCornerTop, false, 0, kFlatbedModel, true, true};
    const ScanWindow window = WindowOf(c);
    ImageStream stream(TestPage::instance(), window, 0, false, EndOfPageCount::Read);
    const Bytes lines = stream.read(window.bytesPerLine * window.lineCount).data;
    EXPECT_EQ(lines, deliveredLines(TestPage::instance(), window, Side::Front, 0, window.lineCount));
    EXPECT_NE(lines, renderLines(TestPage::instance(), window, Side::Front, 0, window.lineCount))
        << "the window as it lies differs from the window as read";
}
