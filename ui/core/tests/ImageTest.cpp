// The preview's gray image: its 68-byte record and its buffer.
#include <gtest/gtest.h>

#include <algorithm>

#include "Image.h"

namespace {

using orv::ui::CImage;

// MakeGray has to leave the image record and the pixel buffer in agreement: 8 bits, one sample,
// resolution 100, and rows padded to 4 bytes. A width of 182 gives rows of (182 + 3) / 4 * 4 = 184
// bytes, so 300 rows take 55200.
TEST(Image, GrayImageOfThePicturesSize) {
    struct Case {
        int32_t width, length;
        int32_t bytesPerLine;  // rows padded to 4 bytes
    } cases[] = {{182, 300, 184}, {4, 2, 4}, {1, 1, 4}, {0, 5, 0}, {-3, 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " by " + std::to_string(c.length));
        CImage image;
        image.MakeGray(c.width, c.length, 128);
        const auto& info = image.info();
        EXPECT_EQ(68u, info.size);
        // A negative width is recorded as 0, and its buffer is empty although the length stays 5.
        EXPECT_EQ(std::max(c.width, 0), info.width);
        EXPECT_EQ(c.length, info.length);
        EXPECT_EQ(c.bytesPerLine, info.bytesPerLine);
        EXPECT_EQ(8, info.bitsPerSample);
        EXPECT_EQ(1, info.samplesPerPixel);
        EXPECT_EQ(100, info.xResolution);
        EXPECT_EQ(100, info.yResolution);
        const size_t bytes = static_cast<size_t>(c.bytesPerLine) * static_cast<size_t>(c.length);
        EXPECT_EQ(bytes, image.bits().size());
        EXPECT_EQ(bytes, info.imageBytes);
        EXPECT_TRUE(std::all_of(image.bits().begin(), image.bits().end(), [](uint8_t b) { return b == 128; }));
    }
}

}  // namespace
