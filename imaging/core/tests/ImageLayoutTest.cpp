// The size rules every image factory asks before it makes an image.
#include <gtest/gtest.h>

#include <cstdint>

#include "PixelOps.h"

namespace {

using orv::pixels::DefaultSync;
using orv::pixels::ImageBytes;
using orv::pixels::LayoutFits;

// The largest signed 32-bit number, which neither a sync nor an image size may pass.
constexpr int32_t kMax = 2147483647;

TEST(ImageLayout, DefaultSyncPerKind) {
    struct Case {
        int32_t bpp, width;
        bool ok;
        int32_t sync;
    } cases[] = {
        {1, 0, true, 0},
        {1, 1, true, 1},
        {1, 8, true, 1},
        {1, 9, true, 2},
        {1, kMax, true, 268435456},  // (2^31 - 1 + 7) / 8
        {8, 2550, true, 2550},
        {8, kMax, true, kMax},
        {24, 2550, true, 7650},
        {24, 715827882, true, 2147483646},
        {24, 715827883, false, 0},  // 3 x width passes 2^31 - 1
        {4, 100, false, 0},
        {16, 100, false, 0},
        {8, -1, false, 0},
    };
    for (const Case& c : cases) {
        // No successful case gives -7, so finding it afterwards proves that a refused call leaves
        // the output alone.
        int32_t sync = -7;
        EXPECT_EQ(c.ok, DefaultSync(c.bpp, c.width, &sync)) << c.bpp << " bpp, width " << c.width;
        EXPECT_EQ(c.ok ? c.sync : -7, sync) << c.bpp << " bpp, width " << c.width;
    }
}

// The limit is tested from both sides: 65536 x 32767 = 2147418112 still fits, and one more line of
// 65536 bytes reaches 2^31. A zero sync is accepted and gives 0 bytes, while a negative sync or
// length is refused.
TEST(ImageLayout, ImageBytesStayWithinASigned32BitSize) {
    struct Case {
        int32_t sync, length;
        bool ok;
        uint32_t bytes;
    } cases[] = {
        {7650, 3300, true, 25245000u}, {0, kMax, true, 0u}, {65536, 32767, true, 2147418112u},
        {65536, 32768, false, 0u},  // exactly 2^31
        {kMax, 1, true, 2147483647u},  {-1, 1, false, 0u},  {1, -1, false, 0u},
    };
    for (const Case& c : cases) {
        // As with the sync above, 7 is a marker that must survive a refusal.
        uint32_t bytes = 7;
        EXPECT_EQ(c.ok, ImageBytes(c.sync, c.length, &bytes)) << c.sync << " x " << c.length;
        EXPECT_EQ(c.ok ? c.bytes : 7u, bytes) << c.sync << " x " << c.length;
    }
}

// Two conditions have to hold together. The line must be long enough, as 17 bits need (17 + 7) / 8
// = 3 bytes, and the whole block must stay below 2^31 bytes. In the last case the line fits
// exactly and the total alone causes the refusal.
TEST(ImageLayout, ALineHoldsTheKindsPixelsAndTheBlockFits) {
    struct Case {
        int32_t bpp, width, length, sync;
        bool fits;
        const char* why;
    } cases[] = {
        {24, 2544, 3300, 7632, true, "a letter page at 300 dpi"},
        {24, 2544, 3300, 7631, false, "one byte short of a line"},
        {1, 17, 10, 3, true, "17 bits in 3 bytes"},
        {1, 17, 10, 2, false, "17 bits do not fit 2 bytes"},
        {8, 100, 10, 4096, true, "padding is allowed"},
        {8, 0, 0, 0, true, "an empty image"},
        {8, 100, -1, 100, false, "negative length"},
        {8, -1, 1, 100, false, "negative width"},
        {12, 100, 1, 200, false, "no such kind"},
        {8, 65536, 32768, 65536, false, "2^31 bytes"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.fits, LayoutFits(c.bpp, c.width, c.length, c.sync)) << c.why;
}

}  // namespace
