// Window byte 49 as the flatbed driver sends it for a page with lamp removal:
// the page's own pass keeps bit 2 alone, the back-side pass adds bit 5.
#include <gtest/gtest.h>

#include "ImageStream.h"
#include "PageRenderer.h"
#include "Sense.h"
#include "TestPage.h"

using namespace plt470sim;

namespace {

ScanWindow grayWindowThroughTheBlock(std::uint8_t flags)
{
    ScanWindow window;
    window.xResolution = window.yResolution = 300;
    window.composition = Composition::Gray;
    window.bitDepth = 8;
    window.bytesPerLine = 2550;
    window.lineCount = 3;
    window.top = TestPage::kBlockCentreY;  // the block differs between the sides
    window.flags = flags;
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
