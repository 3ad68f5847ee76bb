// Quarter and half turns on small hand-written pages: where each pixel goes,
// 3-byte groups kept in order, line padding left alone, and band lines that
// fall outside the page dropped.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "PageTurns.h"

namespace {

using orv::pixels::Raster;
using orv::pixels::TurnHalfInPlace;
using orv::pixels::TurnQuarterInto;

Raster Of(std::vector<uint8_t>& bytes, int32_t width, int32_t length, int32_t sync) {
    return {bytes.data(), width, length, sync};
}

TEST(PageTurns, QuarterTurnsPerDepth) {
    struct Case {
        const char* name;
        int32_t bpp, width, length, sync;
        bool clockwise;
        std::vector<uint8_t> source;
        int32_t turnedSync;
        std::vector<uint8_t> turned;
    } cases[] = {
        // 2 x 3 colour pixels A..F (three bytes each): A B / C D / E F.
        {"colour 2x3 clockwise", 24, 2, 3, 6, true,
         {0xA0, 0xA1, 0xA2, 0xB0, 0xB1, 0xB2, 0xC0, 0xC1, 0xC2, 0xD0, 0xD1, 0xD2, 0xE0, 0xE1, 0xE2, 0xF0, 0xF1, 0xF2},
         9,  // E C A / F D B: the top-left pixel ends at the top-right
         {0xE0, 0xE1, 0xE2, 0xC0, 0xC1, 0xC2, 0xA0, 0xA1, 0xA2, 0xF0, 0xF1, 0xF2, 0xD0, 0xD1, 0xD2, 0xB0, 0xB1, 0xB2}},
        {"colour 2x3 counter-clockwise", 24, 2, 3, 6, false,
         {0xA0, 0xA1, 0xA2, 0xB0, 0xB1, 0xB2, 0xC0, 0xC1, 0xC2, 0xD0, 0xD1, 0xD2, 0xE0, 0xE1, 0xE2, 0xF0, 0xF1, 0xF2},
         9,  // B D F / A C E
         {0xB0, 0xB1, 0xB2, 0xD0, 0xD1, 0xD2, 0xF0, 0xF1, 0xF2, 0xA0, 0xA1, 0xA2, 0xC0, 0xC1, 0xC2, 0xE0, 0xE1, 0xE2}},
        // 3 x 2 gray, lines padded to 4 bytes (padding 0xEE is not a pixel).
        {"gray padded clockwise", 8, 3, 2, 4, true, {1, 2, 3, 0xEE, 4, 5, 6, 0xEE}, 2, {4, 1, 5, 2, 6, 3}},
        {"gray padded counter-clockwise", 8, 3, 2, 4, false, {1, 2, 3, 0xEE, 4, 5, 6, 0xEE}, 2, {3, 6, 2, 5, 1, 4}},
        // 1 bit, 3 x 2: line 0 = 1 0 0, line 1 = 1 1 0 (high bit first).
        {"binary clockwise", 1, 3, 2, 1, true, {0x80, 0xC0}, 1, {0xC0, 0x80, 0x00}},
    };
    for (Case& c : cases) {
        std::vector<uint8_t> turned(c.turned.size(), 0);
        const Raster dst{turned.data(), c.length, c.width, c.turnedSync};
        EXPECT_EQ(c.length, TurnQuarterInto(Of(c.source, c.width, c.length, c.sync), dst, 0, c.bpp, c.clockwise))
            << c.name;
        EXPECT_EQ(c.turned, turned) << c.name;
    }
}

TEST(PageTurns, HalfTurnInPlaceKeepsPadding) {
    struct Case {
        const char* name;
        int32_t bpp, width, length, sync;
        std::vector<uint8_t> pixels, turned;
    } cases[] = {
        // Three lines: the middle one is mirrored in place; 0xEE is padding.
        {"gray odd length", 8, 3, 3, 4,
         {1, 2, 3, 0xEE, 4, 5, 6, 0xEE, 7, 8, 9, 0xEE},
         {9, 8, 7, 0xEE, 6, 5, 4, 0xEE, 3, 2, 1, 0xEE}},
        {"gray even length", 8, 2, 2, 2, {1, 2, 3, 4}, {4, 3, 2, 1}},
        {"colour groups", 24, 2, 1, 8,
         {0xA0, 0xA1, 0xA2, 0xB0, 0xB1, 0xB2, 0xEE, 0xEF},
         {0xB0, 0xB1, 0xB2, 0xA0, 0xA1, 0xA2, 0xEE, 0xEF}},
        {"one pixel", 24, 1, 1, 3, {1, 2, 3}, {1, 2, 3}},
        // 1 bit, 3 pixels a line: 1 1 0 / 0 0 1 -> 1 0 0 / 0 1 1.
        {"binary", 1, 3, 2, 1, {0xC0, 0x20}, {0x80, 0x60}},
    };
    for (Case& c : cases) {
        std::vector<uint8_t> line(c.sync);
        TurnHalfInPlace(Of(c.pixels, c.width, c.length, c.sync), c.bpp, line.data());
        EXPECT_EQ(c.turned, c.pixels) << c.name;
    }
}

// Bands of a 6-line window placed one after the other into the turned page
// (6 x 4 gray): each pixel lands where the independent rule says.
TEST(PageTurns, BandsFillTheTurnedPageAndExtraLinesAreDropped) {
    const int32_t width = 4, length = 6;  // the window
    auto value = [](int32_t x, int32_t y) { return static_cast<uint8_t>(10 * y + x + 1); };
    for (bool clockwise : {true, false}) {
        std::vector<uint8_t> page(length * width, 0);
        const Raster dst{page.data(), length, width, length};
        int32_t first = 0;
        for (int32_t band : {4, 2, 3}) {  // the last band runs 3 lines past the window
            std::vector<uint8_t> lines(band * width);
            for (int32_t i = 0; i < band; ++i)
                for (int32_t x = 0; x < width; ++x) lines[i * width + x] = value(x, first + i);
            const int32_t expected = first + band <= length ? band : length - first > 0 ? length - first : 0;
            EXPECT_EQ(expected, TurnQuarterInto({lines.data(), width, band, width}, dst, first, 8, clockwise));
            first += band;
        }
        for (int32_t y = 0; y < length; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const int32_t column = clockwise ? length - 1 - y : y;
                const int32_t line = clockwise ? x : width - 1 - x;
                EXPECT_EQ(value(x, y), page[line * length + column]) << "clockwise " << clockwise << " at " << x << ","
                                                                      << y;
            }
    }
}

// A band wider than the page's length, or one that lies wholly past it,
// writes nothing outside the page (guard bytes around it stay).
TEST(PageTurns, BandsBeyondThePageAreClipped) {
    const uint8_t guard = 0x5A;
    for (bool clockwise : {true, false}) {
        std::vector<uint8_t> memory(8 + 3 * 2 + 8, guard);
        const Raster dst{memory.data() + 8, 3, 2, 3};  // 3 wide, 2 long
        std::vector<uint8_t> wide(5, 0x11);          // one line of 5 pixels
        EXPECT_EQ(1, TurnQuarterInto({wide.data(), 5, 1, 5}, dst, 1, 8, clockwise));
        EXPECT_EQ(0, TurnQuarterInto({wide.data(), 5, 1, 5}, dst, 3, 8, clockwise));
        EXPECT_EQ(0, TurnQuarterInto({wide.data(), 5, 1, 5}, dst, 7, 8, clockwise));
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(guard, memory[i]);
            EXPECT_EQ(guard, memory[memory.size() - 1 - i]);
        }
        // Line 1 of the page is column 1 either way: both of its pixels written.
        EXPECT_EQ(0x11, memory[8 + 1]);
        EXPECT_EQ(0x11, memory[8 + 3 + 1]);
    }
}

}  // namespace
