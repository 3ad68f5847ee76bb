// A turned line that is wider than the window: the window's columns come out
// where the cut-out takes them, turned.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "LineMirror.h"

using namespace glassbed;

TEST(TurnedWindow, TheWindowsColumnsLieWhereTheCutOutTakesThem) {
    struct Case {
        int32_t scanned, left, width, bpp;
    } cases[] = {
        {2496, 0, 2480, 8},   // the A4 window: 16 extra columns on the right of the unit's line
        {2496, 0, 2480, 24},
        {64, 5, 40, 8},       // a window inside the line
        {64, 20, 40, 24},     // more to the left of it than to its right
        {48, 0, 48, 8},       // no extra columns: a plain turn
    };
    for (const Case& c : cases) {
        const int32_t bytes = c.bpp / 8;
        const int32_t sync = c.scanned * bytes;
        // One line whose pixel x holds x (low byte) in each of its bytes, and a second one.
        std::vector<uint8_t> source(2 * sync);
        for (int32_t line = 0; line < 2; ++line)
            for (int32_t x = 0; x < c.scanned; ++x)
                for (int32_t b = 0; b < bytes; ++b)
                    source[line * sync + x * bytes + b] = static_cast<uint8_t>(x * 3 + b + line * 101);
        std::vector<uint8_t> image(2 * sync, 0xEE);
        PlaceLinesTurned(image.data(), sync, 1, source.data(), 2, c.bpp,
                         TurnedWindowShift(c.scanned, c.left, c.width));
        for (int32_t line = 0; line < 2; ++line) {
            // Image line 1 - line holds source line `line`.
            const uint8_t* out = image.data() + (1 - line) * sync;
            for (int32_t i = 0; i < c.width; ++i) {
                const int32_t unitColumn = c.left + c.width - 1 - i;  // the window turned
                for (int32_t b = 0; b < bytes; ++b)
                    ASSERT_EQ(static_cast<uint8_t>(unitColumn * 3 + b + line * 101), out[(c.left + i) * bytes + b])
                        << c.scanned << " " << c.left << " " << c.width << " " << c.bpp << " column " << i;
            }
        }
    }
    EXPECT_EQ(0, TurnedWindowShift(100, 70, 40)) << "a window past the line is left to the cut-out";
}
