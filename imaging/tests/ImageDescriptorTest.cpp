// The image descriptor handed to orvip.dll, and the images made from one.
#include <gtest/gtest.h>

#include <cstring>

#include "ImageDescriptor.h"
#include "RetouchDoubles.h"

using namespace orv;
using retouchtest::CountedImage;

namespace {

uint32_t WordAt(const IPImageDesc& desc, size_t offset) {
    uint32_t word = 0;
    memcpy(&word, reinterpret_cast<const uint8_t*>(&desc) + offset, 4);
    return word;
}

TEST(ImageDescriptor, LaysOutTheImageAtItsOffsets) {
    auto* page = new CountedImage("page", 24, 10, 7);  // sync 30, 300 dpi both ways
    const IPImageDesc desc = DescribeImage(page);
    ASSERT_EQ(52u, sizeof(desc));
    const struct {
        size_t offset;
        uint32_t value;
    } words[] = {{0, 52}, {8, 0}, {12, 0}, {16, 10}, {20, 7}, {24, 30}, {28, 210},
                 {32, 8}, {36, 3}, {40, 0}, {44, 300}, {48, 300}};
    for (const auto& w : words) EXPECT_EQ(w.value, WordAt(desc, w.offset)) << "offset " << w.offset;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(page->get_data()), WordAt(desc, 4));
    page->Release();

    const IPImageDesc none = DescribeImage(nullptr);
    EXPECT_EQ(52u, WordAt(none, 0));
    for (size_t offset = 4; offset < 52; offset += 4) EXPECT_EQ(0u, WordAt(none, offset)) << offset;
}

TEST(ImageDescriptor, ImagesMadeFromADescriptor) {
    struct Case {
        const char* what;
        int32_t width, length, sync, bps, spp;
        int32_t bpp;
    } cases[] = {
        {"colour with padded lines", 5, 3, 16, 8, 3, 24},
        {"gray", 9, 2, 12, 8, 1, 8},
        {"1 bit", 10, 4, 4, 1, 1, 1},
    };
    for (const Case& c : cases) {
        IPImageDesc desc = {};
        desc.size = 52;
        desc.width = c.width;
        desc.length = c.length;
        desc.sync = c.sync;
        desc.bps = c.bps;
        desc.spp = c.spp;
        desc.xres = 200;
        desc.yres = 100;
        CImg* image = ImageForDescriptor(desc);
        ASSERT_NE(nullptr, image) << c.what;
        EXPECT_EQ(c.width, image->get_width()) << c.what;
        EXPECT_EQ(c.length, image->get_length()) << c.what;
        EXPECT_EQ(c.sync, image->get_sync()) << c.what;
        EXPECT_EQ(c.bpp, image->get_bpp()) << c.what;
        EXPECT_EQ(200, image->get_xres()) << c.what;
        EXPECT_EQ(100, image->get_yres()) << c.what;
        image->Release();
    }
}

TEST(ImageDescriptor, AViewSharesThePixelsWithoutHoldingTheSource) {
    auto* page = new CountedImage("page", 8, 6, 4);
    CImg* view = ViewOfImage(page);
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(page->get_data(), view->get_data());
    EXPECT_EQ(1u, page->refs());
    EXPECT_EQ(6, view->get_width());
    EXPECT_EQ(4, view->get_length());
    view->Release();
    page->Release();
}

}  // namespace
