// robinscan's page from the unit's raw sensor levels: the test page's
// designed levels back within 10 (paper 250, lid 72, the ramp's middle 128;
// their raw levels round(105 x (level / 255)^2.2) worked out by hand: 101, 7,
// 23), and the ink dark; the unit's turned lines upright; raw on request is
// left alone by the caller.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "PageTone.h"

namespace {

TEST(PageTone, RawLevelsComeBackAtTheDesignedLevels) {
    struct Case {
        const char* what;
        uint8_t raw;
        int designed;
    } cases[] = {{"paper", 101, 250}, {"lid", 7, 72}, {"ramp middle", 23, 128}, {"white", 105, 255}};
    for (robinscan::Mode mode : {robinscan::Mode::Gray, robinscan::Mode::Colour}) {
        for (const Case& c : cases) {
            std::vector<uint8_t> pixels(mode == robinscan::Mode::Colour ? 3 : 1, c.raw);
            robinscan::ApplyDefaultTone(mode, pixels);
            for (uint8_t v : pixels) EXPECT_LE(std::abs(int(v) - c.designed), 10) << c.what << ": " << int(v);
        }
        std::vector<uint8_t> ink(3, 0);  // the ink (16) reads 0
        robinscan::ApplyDefaultTone(mode, ink);
        EXPECT_LE(ink[0], 48);
    }
}

TEST(PageTone, LineartIsAsTheUnitThresholdedIt) {
    std::vector<uint8_t> bits = {0x0F, 0xA5, 0x00};
    robinscan::ApplyDefaultTone(robinscan::Mode::Lineart, bits);
    EXPECT_EQ((std::vector<uint8_t>{0x0F, 0xA5, 0x00}), bits);
}

// The unit's page turned back: pixel (x, y) of what it read is pixel
// (width - 1 - x, lines - 1 - y) of the page, for each depth robinscan asks
// for (1-bit pixels inside their bytes, 3-byte pixels keeping their order).
TEST(PageTone, TheUnitsLinesAreTurnedUpright) {
    constexpr uint32_t kPixels = 11, kLines = 3;
    for (uint16_t bpp : {1, 8, 24}) {
        SCOPED_TRACE(bpp);
        robinscan::LineFormat format;
        format.pixels = kPixels;
        format.lines = kLines;
        format.bitsPerPixel = bpp;
        format.bytesPerLine = (kPixels * bpp + 7) / 8;
        // The value of sample s of pixel (x, y) as read (1-bit: whether it is set).
        auto read = [bpp](uint32_t x, uint32_t y, uint32_t s) {
            return bpp == 1 ? uint32_t((x * 7 + y * 3) % 5 < 2) : uint32_t((y * 40 + x * 3 + s) & 0xFF);
        };
        std::vector<uint8_t> page(size_t(format.bytesPerLine) * kLines, 0);
        for (uint32_t y = 0; y < kLines; ++y)
            for (uint32_t x = 0; x < kPixels; ++x) {
                uint8_t* line = &page[y * format.bytesPerLine];
                if (bpp == 1)
                    line[x / 8] |= uint8_t(read(x, y, 0) << (7 - x % 8));
                else
                    for (uint32_t s = 0; s < bpp / 8u; ++s) line[x * (bpp / 8) + s] = uint8_t(read(x, y, s));
            }
        ASSERT_TRUE(robinscan::TurnUpright(format, page));
        int wrong = 0;
        for (uint32_t y = 0; y < kLines; ++y)
            for (uint32_t x = 0; x < kPixels; ++x) {
                const uint8_t* line = &page[y * format.bytesPerLine];
                const uint32_t fromX = kPixels - 1 - x, fromY = kLines - 1 - y;
                if (bpp == 1)
                    wrong += ((line[x / 8] >> (7 - x % 8)) & 1) != read(fromX, fromY, 0);
                else
                    for (uint32_t s = 0; s < bpp / 8u; ++s) wrong += line[x * (bpp / 8) + s] != read(fromX, fromY, s);
            }
        EXPECT_EQ(0, wrong);
        page.pop_back();
        EXPECT_FALSE(robinscan::TurnUpright(format, page)) << "a page short of its lines";
    }
}

}  // namespace
