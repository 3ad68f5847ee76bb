// Pixel access, conversions and in-place cuts of the image kinds.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "ImageFactory.h"
#include "ImageKinds.h"

using namespace orv;

namespace {

// These tests drive the image classes through the CImg interface, checking results both by pixel
// and by raw byte. Images come from create_image, or from create_image_on_buffer when the test
// owns the memory, and sit in a unique_ptr whose deleter calls Release, so a failed ASSERT still
// gives them back. Make hands out a zeroed image, Fill paints it through set_pixel, and Byte reads
// the stored line to check where a value landed. Conversions and crop return a new image that the
// test wraps and owns; trim, invert, append and pack_lines change the image they are called on.
struct Releaser {
    void operator()(CImg* image) const {
        if (image) image->Release();
    }
};
using Image = std::unique_ptr<CImg, Releaser>;

// The defaults give an image with sync 0, which leaves the line size to the factory; a test that
// needs padding passes its own sync. A null result is passed on to the caller.
Image Make(int32_t bpp, int32_t width, int32_t length, int32_t sync = 0, int32_t layout = 0, int32_t xres = 300,
           int32_t yres = 300) {
    Image image(create_image({nullptr, width, length, sync, xres, yres, bpp, layout}));
    // Clears whole lines of sync bytes, padding included, because several tests compare raw bytes
    // or count on untouched pixels being 0.
    if (image) memset(image->get_data(), 0, static_cast<size_t>(image->get_sync()) * length);
    return image;
}

// Writes through set_pixel, so padding bytes keep their content and the layout of the image does
// not matter to the caller.
void Fill(CImg* image, const std::function<uint32_t(int32_t, int32_t)>& value) {
    for (int32_t y = 0; y < image->get_length(); ++y)
        for (int32_t x = 0; x < image->get_width(); ++x) image->set_pixel(x, y, value(x, y));
}

// The offset counts bytes within the line, not pixels, and is not checked against the sync.
uint8_t Byte(CImg* image, int32_t y, int32_t offset) { return image->get_data()[y * image->get_sync() + offset]; }

TEST(PixelAccess, OneBitPixelsAreMostSignificantFirst) {
    Image image = Make(1, 20, 2);
    // Pixel 8 is the first bit of byte 1, hence 0x80; pixel 15 is the last bit of the same byte
    // and adds 0x01.
    image->set_pixel(8, 0, 1);
    EXPECT_EQ(0x80, Byte(image.get(), 0, 1));
    image->set_pixel(15, 0, 1);
    EXPECT_EQ(0x81, Byte(image.get(), 0, 1));
    image->set_pixel(15, 0, 0);
    EXPECT_EQ(0x80, Byte(image.get(), 0, 1));
    EXPECT_EQ(1u, image->get_pixel(8, 0));
    EXPECT_EQ(0u, image->get_pixel(9, 0));

    image->set_pixel(3, 1, 5);  // any non-zero value is black
    // Pixel 3 is 0x80 shifted right by three, so 5 has set one bit and not spilled its own bit
    // pattern into the byte.
    EXPECT_EQ(0x10, Byte(image.get(), 1, 0));
}

TEST(PixelAccess, PositionsOutsideAreIgnored) {
    // With 9 pixels a 1-bit line ends inside its second byte, so x = 9 names a bit that exists in
    // memory but lies outside the image.
    for (int32_t bpp : {1, 8, 24}) {
        Image image = Make(bpp, 9, 3);
        std::vector<uint8_t> before(image->get_data(), image->get_data() + image->get_sync() * 3);
        // One step beyond the right, left, bottom and top edge, in this order.
        for (auto [x, y] : {std::pair{9, 0}, {-1, 0}, {0, 3}, {0, -1}}) {
            image->set_pixel(x, y, 0xFFFFFF);
            EXPECT_EQ(0u, image->get_pixel(x, y)) << bpp;
            EXPECT_EQ(0, image->is_dark(x, y, 256)) << bpp;
        }
        // Compares the whole buffer, so a write that slipped into padding or a neighbouring line
        // would show.
        EXPECT_EQ(0, memcmp(before.data(), image->get_data(), before.size())) << bpp;
    }
}

TEST(PixelAccess, GrayAndColorLayouts) {
    Image gray = Make(8, 4, 2);
    gray->set_pixel(2, 1, 0x1234);  // low byte only
    EXPECT_EQ(0x34, Byte(gray.get(), 1, 2));
    EXPECT_EQ(0x34u, gray->get_pixel(2, 1));

    Image color = Make(24, 4, 2);
    // The low byte of the value is stored first: pixel 1 starts at byte 3 and holds 0x11, 0x22,
    // 0x33.
    color->set_pixel(1, 1, 0x332211);
    EXPECT_EQ(0x11, Byte(color.get(), 1, 3));
    EXPECT_EQ(0x22, Byte(color.get(), 1, 4));
    EXPECT_EQ(0x33, Byte(color.get(), 1, 5));
    EXPECT_EQ(0x332211u, color->get_pixel(1, 1));

    Image planar = Make(24, 4, 2, 15, kColorLayoutPlanar);  // planes of 5 bytes
    // The low byte goes to the first plane: x = 1 lands at 1, 5 + 1 and 10 + 1 within the line.
    planar->set_pixel(1, 1, 0x332211);
    EXPECT_EQ(0x11, Byte(planar.get(), 1, 1));
    EXPECT_EQ(0x22, Byte(planar.get(), 1, 6));
    EXPECT_EQ(0x33, Byte(planar.get(), 1, 11));
    EXPECT_EQ(0x332211u, planar->get_pixel(1, 1));
}

TEST(IsDark, UsesTheMiddleByteOfColourAndTheBitOfOneBit) {
    Image color = Make(24, 2, 1);
    // The middle byte is 255 here, so the pixel is light although its other two bytes are 0; the
    // next one has 0x10 in the middle and is dark although the others are 255.
    color->set_pixel(0, 0, 0x00FF00);
    color->set_pixel(1, 0, 0xFF10FF);
    EXPECT_EQ(0, color->is_dark(0, 0, 128));
    EXPECT_NE(0, color->is_dark(1, 0, 128));
    // 0x110 is cut to 0x10, and 0x10 is not below 0x10. Taken whole, 272 would have made the pixel
    // dark.
    EXPECT_EQ(0, color->is_dark(1, 0, 0x110));  // only the low byte of the threshold counts

    Image gray = Make(8, 2, 1);
    gray->set_pixel(0, 0, 127);
    gray->set_pixel(1, 0, 128);
    // The comparison is strict: 127 is dark at 128, and 128 itself is not.
    EXPECT_NE(0, gray->is_dark(0, 0, 128));
    EXPECT_EQ(0, gray->is_dark(1, 0, 128));

    Image bits = Make(1, 2, 1);
    bits->set_pixel(0, 0, 1);
    // Thresholds 0 and 255 are the extremes; a set bit is dark at the one and a clear bit is light
    // at the other.
    EXPECT_NE(0, bits->is_dark(0, 0, 0));
    EXPECT_EQ(0, bits->is_dark(1, 0, 255));
}

TEST(Conversions, ToBinaryThresholdsGrayAndColour) {
    Image gray = Make(8, 10, 2, 0, 0, 200, 100);
    // A value below the threshold becomes 1, which is black, so column 3 alone is set. Ten pixels
    // need two bytes, the sync expected below.
    Fill(gray.get(), [](int32_t x, int32_t) { return x == 3 ? 127u : 128u; });
    Image bits(gray->to_binary(128));
    ASSERT_TRUE(bits);
    EXPECT_EQ(1, bits->get_bpp());
    EXPECT_EQ(2, bits->get_sync());
    EXPECT_EQ(200, bits->get_xres());
    EXPECT_EQ(100, bits->get_yres());
    for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(x == 3 ? 1u : 0u, bits->get_pixel(x, 1)) << x;

    Image color = Make(24, 3, 1);
    // The middle bytes are 0xFF, 0x7F and 0x80; against 128 only the second is below.
    color->set_pixel(0, 0, 0x00FF00);
    color->set_pixel(1, 0, 0xFF7FFF);
    color->set_pixel(2, 0, 0x008000);
    Image colorBits(color->to_binary(128));
    ASSERT_TRUE(colorBits);
    EXPECT_EQ(0u, colorBits->get_pixel(0, 0));
    EXPECT_EQ(1u, colorBits->get_pixel(1, 0));
    EXPECT_EQ(0u, colorBits->get_pixel(2, 0));

    Image copy(bits->to_binary(0));  // a copy, whatever the threshold
    ASSERT_TRUE(copy);
    // Two lines of two bytes each.
    EXPECT_EQ(0, memcmp(bits->get_data(), copy->get_data(), 4));
}

TEST(Conversions, GrayAndColourBothWays) {
    Image bits = Make(1, 8, 1);
    // There is no way up from 1-bit: callers have to expect null from both calls.
    EXPECT_EQ(nullptr, bits->to_gray());
    EXPECT_EQ(nullptr, bits->to_color());

    Image color = Make(24, 3, 2);
    // The middle byte carries 10 * y + x between a constant 9 and 7, so the gray value shows which
    // byte was taken: pixel (2, 1) gives 12, and back in colour 0x0C three times.
    Fill(color.get(), [](int32_t x, int32_t y) { return 0x010000u * 9 + 0x100u * (10 * y + x) + 7; });
    Image gray(color->to_gray());
    ASSERT_TRUE(gray);
    EXPECT_EQ(8, gray->get_bpp());
    EXPECT_EQ(12u, gray->get_pixel(2, 1));

    Image back(gray->to_color());
    ASSERT_TRUE(back);
    EXPECT_EQ(24, back->get_bpp());
    EXPECT_EQ(0x0C0C0Cu, back->get_pixel(2, 1));

    Image planar = Make(24, 3, 2, 0, kColorLayoutPlanar);
    // The three bytes differ within a pixel, so exchanged planes would not compare equal.
    Fill(planar.get(), [](int32_t x, int32_t y) { return 0x030201u * (x + 1) + y; });
    Image interleaved(planar->to_color());
    ASSERT_TRUE(interleaved);
    EXPECT_EQ(0, interleaved->color_layout());
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(planar->get_pixel(x, y), interleaved->get_pixel(x, y));
}

TEST(EqualizeResolution, LowersTheHigherAxis) {
    // At 200 by 300 dpi the vertical axis is the higher one, so lines are dropped and the width
    // stays.
    Image tall = Make(8, 4, 10, 0, 0, 200, 300);
    Fill(tall.get(), [](int32_t x, int32_t y) { return 10u * y + x; });
    Image even(tall->equalize_resolution());
    ASSERT_TRUE(even);
    EXPECT_EQ(200, even->get_xres());
    EXPECT_EQ(200, even->get_yres());
    EXPECT_EQ(6, even->get_length());  // 10 x 200 / 300, truncated
    EXPECT_EQ(4, even->get_width());
    for (int32_t y = 0; y < 6; ++y) EXPECT_EQ(10u * (y * 3 / 2) + 1, even->get_pixel(1, y)) << y;

    Image wide = Make(1, 9, 2, 0, 0, 600, 300);
    // Even columns are black. Halving 600 to 300 keeps columns 0, 2, 4 and 6, so the result is all
    // black, and 9 / 2 truncates to a width of 4.
    Fill(wide.get(), [](int32_t x, int32_t) { return x % 2 == 0 ? 1u : 0u; });
    Image narrow(wide->equalize_resolution());
    ASSERT_TRUE(narrow);
    EXPECT_EQ(4, narrow->get_width());
    EXPECT_EQ(300, narrow->get_xres());
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(1u, narrow->get_pixel(x, 1)) << x;

    Image square = Make(24, 3, 3, 0, kColorLayoutPlanar, 300, 300);
    // With equal resolutions the caller still gets a reference of its own to release, and the
    // planar layout is kept.
    Image copy(square->equalize_resolution());
    ASSERT_TRUE(copy);
    EXPECT_EQ(kColorLayoutPlanar, copy->color_layout());
}

TEST(ContentArea, FindsTheExtremeDarkPixels) {
    Image gray = Make(8, 6, 5);
    Fill(gray.get(), [](int32_t, int32_t) { return 255u; });
    gray->set_pixel(1, 3, 0);
    gray->set_pixel(4, 1, 10);
    gray->set_pixel(2, 4, 127);
    gray->set_pixel(5, 0, 128);  // not dark at 128
    int32_t scratch[4] = {};
    int32_t points[8];
    EXPECT_EQ(0, gray->get_content_area(scratch, points));
    // Four x, y pairs: the leftmost dark pixel (1, 3), the lowest (2, 4), the rightmost (4, 1) and
    // the highest, which is (4, 1) again.
    const int32_t expected[8] = {1, 3, 2, 4, 4, 1, 4, 1};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(expected[i], points[i]) << i;

    Image blank = Make(1, 8, 3);
    // An image without dark pixels also returns 0 and leaves the points alone, so a caller must
    // preset them to notice it.
    int32_t untouched[8] = {-7, -7, -7, -7, -7, -7, -7, -7};
    EXPECT_EQ(0, blank->get_content_area(scratch, untouched));
    for (int32_t v : untouched) EXPECT_EQ(-7, v);
}

TEST(Crop, CopiesTheRegionIntoAnImageOfItsOwn) {
    Image gray = Make(8, 6, 4, 8);
    Fill(gray.get(), [](int32_t x, int32_t y) { return 10u * y + x; });
    // Source lines are 8 bytes apart and the result is packed to 3. Its pixel (2, 1) is source
    // pixel (4, 2), which holds 24.
    Image part(gray->crop(2, 1, 3, 2));
    ASSERT_TRUE(part);
    EXPECT_EQ(3, part->get_sync());
    EXPECT_EQ(12u, part->get_pixel(0, 0));
    EXPECT_EQ(24u, part->get_pixel(2, 1));

    Image color = Make(24, 4, 3);
    Fill(color.get(), [](int32_t x, int32_t y) { return 0x10000u * x + y; });
    Image colorPart(color->crop(1, 1, 2, 2));
    ASSERT_TRUE(colorPart);
    EXPECT_EQ(0x20002u, colorPart->get_pixel(1, 1));

    Image bits = Make(1, 20, 2);
    bits->set_pixel(11, 1, 1);
    // Pixel 11 has to arrive at x = 1, so bits are shifted into place; trim, in contrast, moves
    // whole bytes.
    Image bitPart(bits->crop(10, 1, 4, 1));  // starts inside a byte
    ASSERT_TRUE(bitPart);
    EXPECT_EQ(1u, bitPart->get_pixel(1, 0));
    EXPECT_EQ(0u, bitPart->get_pixel(0, 0));
}

TEST(Invert, GrayAndColourIncludingPaddingOneBitUntouched) {
    Image gray = Make(8, 3, 2, 4);
    // Byte 3 is beyond the 3 pixels of the line but within its sync of 4; inverting runs over it
    // too and makes 5 into 250.
    gray->get_data()[3] = 5;  // padding
    gray->set_pixel(0, 0, 200);
    gray->invert();
    EXPECT_EQ(55u, gray->get_pixel(0, 0));
    EXPECT_EQ(250, gray->get_data()[3]);
    EXPECT_EQ(255u, gray->get_pixel(2, 1));

    Image bits = Make(1, 8, 1);
    bits->invert();
    EXPECT_EQ(0, bits->get_data()[0]);
}

TEST(Append, FillsLinesInOrderAndAnOverflowingAppendStopsFurtherOnes) {
    // The page lies at the start of a larger block: whatever is written past
    // its 16 bytes shows in the guard bytes behind it.
    constexpr uint8_t kGuard = 0xCC;
    // The block must outlive the page, which uses this memory directly. The bands below add up to
    // 12 gray lines or 48 bytes, so a stray write at the counted position would still land in the
    // guard.
    std::vector<uint8_t> block(16 + 64, kGuard);
    memset(block.data(), 0, 16);
    Image page(create_image_on_buffer({block.data(), 4, 4, 4, 300, 300, 8, 0}));
    ASSERT_TRUE(page);
    Image band = Make(8, 4, 3);
    Fill(band.get(), [](int32_t, int32_t y) { return 1u + y; });
    page->append(band.get());
    EXPECT_EQ(3, page->appended_lines());
    EXPECT_EQ(3u, page->get_pixel(0, 2));

    Image colorBand = Make(24, 4, 3);
    Fill(colorBand.get(), [](int32_t, int32_t) { return 0x00900u; });
    page->append(colorBand.get());  // converted to gray; only one line fits
    EXPECT_EQ(6, page->appended_lines());
    EXPECT_EQ(9u, page->get_pixel(3, 3));

    // The count is past the length now: nothing more is written anywhere.
    std::vector<uint8_t> before(page->get_data(), page->get_data() + 16);
    page->append(band.get());
    page->append(band.get());
    EXPECT_EQ(0, memcmp(before.data(), page->get_data(), 16));

    Image bits = Make(1, 8, 2);
    page->append(bits.get());  // a 1-bit image does not convert to gray
    EXPECT_EQ(0, memcmp(before.data(), page->get_data(), 16));
    for (size_t i = 16; i < block.size(); ++i) ASSERT_EQ(kGuard, block[i]) << "written past the page at " << i;

    Image colorPage = Make(24, 2, 2);
    Image grayBand = Make(8, 2, 1);
    // Appending converts to the page's depth in this direction too: the gray value is repeated in
    // the three colour bytes.
    grayBand->set_pixel(1, 0, 0x44);
    colorPage->append(grayBand.get());
    EXPECT_EQ(0x444444u, colorPage->get_pixel(1, 0));
}

TEST(Trim, GrayCompactAndInPlace) {
    Image gray = Make(8, 1000, 80, 1000);
    Fill(gray.get(), [](int32_t x, int32_t y) { return (x + y) & 0xFF; });
    // The arguments are left, top, width, length and a flag; with the flag set the image shrinks
    // to the region and its lines are packed. Pixel (99, 49) comes from (109, 69).
    gray->trim(10, 20, 100, 50, 1);
    EXPECT_EQ(100, gray->get_width());
    EXPECT_EQ(50, gray->get_length());
    EXPECT_EQ(100, gray->get_sync());
    EXPECT_EQ(30u, gray->get_pixel(0, 0));
    EXPECT_EQ((109u + 69u) & 0xFF, gray->get_pixel(99, 49));

    Image kept = Make(8, 6, 4, 8);
    // Starts at 1 so that no source pixel is 0 and each 0 found later was cleared by trim.
    Fill(kept.get(), [](int32_t x, int32_t y) { return 1u + 10 * y + x; });
    kept->get_data()[7] = 0xEE;  // padding beyond the width stays
    // Without the flag the size and sync stay: the region moves to the top left and the pixels
    // around it become 0.
    kept->trim(2, 1, 3, 2, 0);
    EXPECT_EQ(6, kept->get_width());
    EXPECT_EQ(8, kept->get_sync());
    const uint8_t line0[8] = {13, 14, 15, 0, 0, 0, 0, 0xEE};
    EXPECT_EQ(0, memcmp(line0, kept->get_data(), 8));
    EXPECT_EQ(25u, kept->get_pixel(2, 1));
    EXPECT_EQ(0u, kept->get_pixel(3, 1));
    for (int i = 16; i < 32; ++i) EXPECT_EQ(0, kept->get_data()[i]) << i;

    Image color = Make(24, 4, 2);
    Fill(color.get(), [](int32_t x, int32_t y) { return 0x10101u * (x + 4 * y); });
    color->trim(1, 1, 2, 1, 1);
    EXPECT_EQ(6, color->get_sync());
    EXPECT_EQ(0x50505u, color->get_pixel(0, 0));
}

TEST(Trim, OneBitWorksInWholeBytes) {
    Image bits = Make(1, 24, 3);  // sync 3
    for (int i = 0; i < 9; ++i) bits->get_data()[i] = static_cast<uint8_t>(i + 1);
    bits->trim(9, 1, 12, 2, 1);  // left edge 9 is taken from byte 1
    EXPECT_EQ(2, bits->get_sync());
    EXPECT_EQ(12, bits->get_width());
    EXPECT_EQ(2, bits->get_length());
    const uint8_t compact[4] = {5, 6, 8, 9};
    EXPECT_EQ(0, memcmp(compact, bits->get_data(), 4));

    Image kept = Make(1, 24, 3);
    for (int i = 0; i < 9; ++i) kept->get_data()[i] = static_cast<uint8_t>(i + 1);
    kept->trim(16, 1, 8, 2, 0);
    EXPECT_EQ(3, kept->get_sync());
    EXPECT_EQ(3, kept->get_length());
    // line 0 <- bytes 5..7, line 1 <- byte 8 then two past the end (black)
    const uint8_t expected[9] = {6, 7, 8, 9, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(0, memcmp(expected, kept->get_data(), 9));
}

TEST(PackLines, OneBitOnly) {
    Image bits = Make(1, 33, 3, 8);
    for (int y = 0; y < 3; ++y)
        for (int i = 0; i < 5; ++i) bits->get_data()[y * 8 + i] = static_cast<uint8_t>(10 * y + i);
    bits->pack_lines(4);  // 5 bytes round up to 8: nothing moves
    EXPECT_EQ(8, bits->get_sync());
    bits->pack_lines(1);
    EXPECT_EQ(5, bits->get_sync());
    const uint8_t packed[15] = {0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 20, 21, 22, 23, 24};
    EXPECT_EQ(0, memcmp(packed, bits->get_data(), 15));
    bits->pack_lines(0);  // treated as 1
    EXPECT_EQ(5, bits->get_sync());

    Image gray = Make(8, 3, 2, 8);
    // Three pixels would fit into 3 bytes, yet the gray image keeps its sync of 8.
    gray->pack_lines(1);
    EXPECT_EQ(8, gray->get_sync());
}

}  // namespace
