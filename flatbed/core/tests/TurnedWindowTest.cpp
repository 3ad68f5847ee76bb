// Lines read turned: every column of the unit's line is kept, mirrored, and
// the lines are placed bottom-up. The unit's line, read from the right,
// starts with the columns it scans past the window; turned back they come
// last, where the cut-out leaves them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "LineMirror.h"

using namespace glassbed;

TEST(TurnedWindow, LinesAreTurnedWholeAndPlacedBottomUp) {
    struct Case {
        int32_t scanned, bpp;
    } cases[] = {{2496, 8}, {2496, 24}, {64, 8}, {48, 24}};
    for (const Case& c : cases) {
        const int32_t bytes = c.bpp / 8;
        const int32_t sync = c.scanned * bytes;
        // Two lines whose pixel x holds x (low byte) in each of its bytes.
        std::vector<uint8_t> source(2 * sync);
        for (int32_t line = 0; line < 2; ++line)
            for (int32_t x = 0; x < c.scanned; ++x)
                for (int32_t b = 0; b < bytes; ++b)
                    source[line * sync + x * bytes + b] = static_cast<uint8_t>(x * 3 + b + line * 101);
        std::vector<uint8_t> image(2 * sync, 0xEE);
        PlaceLinesTurned(image.data(), sync, 1, source.data(), 2, c.bpp);
        for (int32_t line = 0; line < 2; ++line) {
            const uint8_t* out = image.data() + (1 - line) * sync;  // image line 1 - line holds source line `line`
            for (int32_t x = 0; x < c.scanned; ++x)
                for (int32_t b = 0; b < bytes; ++b)
                    ASSERT_EQ(static_cast<uint8_t>((c.scanned - 1 - x) * 3 + b + line * 101), out[x * bytes + b])
                        << c.scanned << " " << c.bpp << " column " << x;
        }
    }
}
