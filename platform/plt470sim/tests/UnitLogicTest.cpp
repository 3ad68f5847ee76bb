// The unit's logic without the device file.
#include <gtest/gtest.h>

#include "ImageStream.h"
#include "PageRenderer.h"
#include "TestPage.h"

using namespace plt470sim;

TEST(ImageStream, PlaceholderUntilTheLogicTestsLand)
{
    // At 30 bytes a line and 4 lines, the stream must announce 30 x 4 = 120 bytes before anything
    // is read from it.
    ScanWindow window;
    window.bytesPerLine = 30;
    window.lineCount = 4;
    window.composition = Composition::Gray;
    ImageStream stream(TestPage::instance(), window, 0, false, EndOfPageCount::Read);
    EXPECT_EQ(stream.totalBytes(), 120u);
}
