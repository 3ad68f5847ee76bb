// Window byte 49 as the flatbed driver sends it for a page with lamp removal
// (the cover-open scan's ambient light cancelling): the page's own pass keeps
// bit 2 alone, the back-side pass adds bit 5 and reads with the lamp off.
#include <gtest/gtest.h>

#include "ImageStream.h"
#include "PageRenderer.h"
#include "Sense.h"
#include "TestPage.h"

using namespace plt470sim;

namespace {

ScanWindow grayWindow(std::uint16_t dpi, std::uint32_t bytesPerLine, std::uint32_t lines, std::uint8_t flags)
{
    ScanWindow window;
    window.xResolution = window.yResolution = dpi;
    window.composition = Composition::Gray;
    window.bitDepth = 8;
    window.bytesPerLine = bytesPerLine;
    window.lineCount = lines;
    window.flags = flags;
    return window;
}

ScanWindow grayWindowThroughTheBlock(std::uint8_t flags)
{
    ScanWindow window = grayWindow(300, 2550, 3, flags);
    window.top = TestPage::kBlockCentreY;  // the block differs between the sides
    return window;
}

}  // namespace

TEST(LampRemoval, TheFrontPassWithBitTwoReadsThePagesOwnFace)
{
    ScanWindow window = grayWindowThroughTheBlock(kWindowBackSide);
    ImageStream stream(TestPage::instance(), window, 0, false, EndOfPageCount::Read);
    ScanWindow plain = window;
    plain.flags = 0;
    EXPECT_EQ(stream.read(2550 * 3).data, deliveredLines(TestPage::instance(), plain, Side::Front, 0, 3));
    EXPECT_NE(renderLines(TestPage::instance(), plain, Side::Front, 0, 3),
              renderLines(TestPage::instance(), plain, Side::Rear, 0, 3))
        << "the lines chosen must tell the sides apart";
}

// The back-side pass over the whole glass at 75 dpi in a room lit at 255:
// the lamp off, each sample is the room's light at its glass point, the
// window as it lies (first line first, each from the left), which falls off
// evenly from the top-left corner (255) to the bottom-right one (0). Without
// the room's light the pass is black.
TEST(LampRemoval, TheBackSidePassReadsTheRoomsLightAsTheGlassLies)
{
    ScanWindow window = grayWindow(75, 648, 877, kWindowBackSide | kWindowBackDirection1);
    window.width = 10368;
    window.length = 14032;
    Tone lit;
    lit.ambientLight = 255;
    ImageStream stream(TestPage::instance(), window, 0, false, EndOfPageCount::Read, lit);
    const Bytes lines = stream.read(648 * 877).data;
    int wrong = 0;
    for (std::uint32_t y = 0; y < 877; ++y)
        for (std::uint32_t x = 0; x < 648; ++x) {
            // Its share of the way from the bottom-right corner, x and y in 1/1200 inch.
            const double share = double((10368 - 16 * x) + (14032 - 16 * y)) / (10368 + 14032);
            wrong += lines[y * 648 + x] != unsigned(255 * share + 0.5);
        }
    EXPECT_EQ(0, wrong);
    EXPECT_EQ(255, lines.front());
    EXPECT_EQ(0, lines.back()) << "16 units short of the corner each way: 0.33";
    ImageStream dark(TestPage::instance(), window, 0, false, EndOfPageCount::Read);
    const Bytes unlit = dark.read(648 * 877).data;
    EXPECT_EQ(Bytes(unlit.size(), 0), unlit);
}

TEST(LampRemoval, TheDirectionWithoutTheBackSidePassIsRefused)
{
    for (std::uint8_t flags : {std::uint8_t(0), kWindowBackSide, std::uint8_t(kWindowBackSide | kWindowBackDirection1),
                               kWindowBackDirection1}) {
        WindowError error{};
        const bool accepted = decodeWindow(grayWindowThroughTheBlock(flags).encode(), error).has_value();
        EXPECT_EQ(flags != kWindowBackDirection1, accepted) << int(flags);
        if (!accepted) {
            EXPECT_EQ(error.asc, sense::kAscInvalidField);
        }
    }
}
