// A page kept in a spool file: lines written in any order come back in page
// order across bands; a band reads its lines only when asked and the file
// goes with the last reference; what lies outside the page is refused.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <vector>

#include "SpooledPage.h"

using namespace orv;

namespace {

// Gray lines of 1 MiB: four lines to a band.
constexpr int32_t kSync = 1 << 20;
constexpr int32_t kLines = 10;

ImageInfo Gray(int32_t lines) {
    ImageInfo info;
    info.width = kSync;
    info.length = lines;
    info.sync = kSync;
    info.xres = info.yres = 1200;
    info.bpp = 8;
    return info;
}

// Line y's byte x.
uint8_t Level(int32_t y, int32_t x) { return static_cast<uint8_t>(y * 37 + x / 4096); }

std::vector<uint8_t> Lines(int32_t first, int32_t count) {
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * kSync);
    for (int32_t y = 0; y < count; ++y)
        for (int32_t x = 0; x < kSync; ++x) bytes[static_cast<size_t>(y) * kSync + x] = Level(first + y, x);
    return bytes;
}

bool Exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// A band's lines against the designed levels at a few columns; the first page line it holds.
void ExpectBand(IOrvImage* band, int32_t firstLine) {
    const uint8_t* data = band->get_data();
    ASSERT_NE(nullptr, data);
    for (int32_t y = 0; y < band->get_length(); ++y)
        for (int32_t x : {0, 4096, 700000, kSync - 1})
            ASSERT_EQ(Level(firstLine + y, x), data[static_cast<size_t>(y) * kSync + x]) << "line " << firstLine + y;
}

}  // namespace

// A page read upside down arrives bottom block first: each block written
// where it belongs gives the page in order, in bands of 4, 4 and 2 lines.
TEST(SpooledPage, BlocksWrittenFromTheBottomComeBackInPageOrderInBands) {
    CSpooledPage* page = nullptr;
    ASSERT_EQ(S_OK, CSpooledPage::create(Gray(kLines), &page));
    for (const auto& [first, count] : std::vector<std::pair<int32_t, int32_t>>{{7, 3}, {2, 5}, {0, 2}})
        ASSERT_EQ(S_OK, page->write_lines(first, Lines(first, count).data(), count));
    ASSERT_EQ(3, page->get_count());
    int32_t line = 0;
    for (int32_t i = 0; i < 3; ++i) {
        IOrvImage* band = nullptr;
        ASSERT_EQ(S_OK, page->get_image(i, &band));
        EXPECT_EQ(i < 2 ? 4 : 2, band->get_length());
        EXPECT_EQ(kSync, band->get_sync());
        EXPECT_EQ(8, band->get_bpp());
        EXPECT_EQ(1200, band->get_yres());
        ExpectBand(band, line);
        line += band->get_length();
        band->Release();
    }
    EXPECT_EQ(kLines, line);
    page->Release();
}

// Lines are read when a band's data is asked for, not when it is made: a
// band made before its lines were written still shows them. The file stays
// while any band lives and is gone with the last one.
TEST(SpooledPage, ABandReadsItsLinesWhenAskedAndTheFileGoesWithTheLastReference) {
    CSpooledPage* page = nullptr;
    ASSERT_EQ(S_OK, CSpooledPage::create(Gray(kLines), &page));
    const std::string path = page->path();
    EXPECT_TRUE(Exists(path.c_str()));
    IOrvImage* early = nullptr;
    ASSERT_EQ(S_OK, page->get_image(2, &early));
    ASSERT_EQ(S_OK, page->write_lines(0, Lines(0, kLines).data(), kLines));
    page->Release();
    EXPECT_TRUE(Exists(path.c_str())) << "a band still reads from it";
    ExpectBand(early, 8);
    early->Release();
    EXPECT_FALSE(Exists(path.c_str())) << path;
}

// Lines never written (a page cut short) read as paper-less zeros, not as
// whatever the memory held.
TEST(SpooledPage, LinesNeverWrittenReadAsZeros) {
    CSpooledPage* page = nullptr;
    ASSERT_EQ(S_OK, CSpooledPage::create(Gray(kLines), &page));
    ASSERT_EQ(S_OK, page->write_lines(0, Lines(0, 5).data(), 5));
    IOrvImage* band = nullptr;
    ASSERT_EQ(S_OK, page->get_image(1, &band));
    const uint8_t* data = band->get_data();
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(Level(4, 0), data[0]);
    for (int32_t y = 1; y < 4; ++y) EXPECT_EQ(0, data[static_cast<size_t>(y) * kSync + 12345]) << "line " << 4 + y;
    band->Release();
    page->Release();
}

TEST(SpooledPage, WhatLiesOutsideThePageIsRefused) {
    CSpooledPage* page = nullptr;
    EXPECT_EQ(E_INVALIDARG, CSpooledPage::create(Gray(0), &page));
    EXPECT_EQ(nullptr, page);
    ImageInfo huge = Gray(3000);  // 3000 lines of 1 MiB: more than a signed 32-bit count of bytes
    EXPECT_EQ(E_INVALIDARG, CSpooledPage::create(huge, &page));
    EXPECT_EQ(E_INVALIDARG, CSpooledPage::create(Gray(1), nullptr));

    ASSERT_EQ(S_OK, CSpooledPage::create(Gray(kLines), &page));
    const std::vector<uint8_t> two = Lines(0, 2);
    EXPECT_EQ(E_INVALIDARG, page->write_lines(9, two.data(), 2)) << "past the last line";
    EXPECT_EQ(E_INVALIDARG, page->write_lines(-1, two.data(), 1));
    EXPECT_EQ(E_INVALIDARG, page->write_lines(0, nullptr, 1));
    IOrvImage* band = reinterpret_cast<IOrvImage*>(1);
    EXPECT_EQ(DISP_E_OVERFLOW, page->get_image(3, &band));
    EXPECT_EQ(nullptr, band);
    EXPECT_EQ(DISP_E_OVERFLOW, page->get_image(-1, &band));
    EXPECT_EQ(E_INVALIDARG, page->get_image(0, nullptr));
    page->Release();
}
