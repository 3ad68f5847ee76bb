// The turn band mode gives a window's bands, and the exact-pixel cut of 1-bit
// lines that band mode's cut-out makes.
#include <gtest/gtest.h>

#include <vector>

#include "PageTurns.h"
#include "PixelOps.h"

namespace {

using orv::pixels::BandTurn;
using orv::pixels::CutBits;
using orv::pixels::Raster;

TEST(BandTurn, WindowTurnPlusTheHalfTurnOfAnUpsideDownRead) {
    // Settings 0..4 and one out of range; automatic has no direction in bands.
    const int32_t read[6] = {0, 1, 2, 3, 0, 0};
    const int32_t upsideDown[6] = {2, 3, 0, 1, 2, 2};
    const int32_t settings[6] = {0, 1, 2, 3, 4, 7};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(read[i], BandTurn(settings[i], false)) << settings[i];
        EXPECT_EQ(upsideDown[i], BandTurn(settings[i], true)) << settings[i];
    }
}

bool Bit(const std::vector<uint8_t>& bytes, int32_t sync, int32_t x, int32_t y) {
    return (bytes[static_cast<size_t>(y) * sync + x / 8] >> (7 - x % 8)) & 1;
}

TEST(CutBits, ExactPixelsUpToTheLineEnd) {
    constexpr int32_t kWidth = 21, kSync = 3, kLines = 3;
    std::vector<uint8_t> original(kSync * kLines);
    for (size_t i = 0; i < original.size(); ++i) original[i] = static_cast<uint8_t>(0x5A ^ (i * 37));
    for (int32_t x = 0; x <= 12; ++x)
        for (int32_t w : {1, kWidth - x}) {
            std::vector<uint8_t> bytes = original;
            Raster r{bytes.data(), kWidth, kLines, kSync};
            CutBits(r, x, 1, w, 2);
            ASSERT_EQ(w, r.width);
            ASSERT_EQ(2, r.length);
            ASSERT_EQ((w + 7) / 8, r.sync);
            for (int32_t y = 0; y < 2; ++y)
                for (int32_t j = 0; j < r.sync * 8; ++j)
                    EXPECT_EQ(j < w && Bit(original, kSync, x + j, y + 1), Bit(bytes, r.sync, j, y))
                        << "x " << x << " w " << w << " line " << y << " pixel " << j;
        }
}

}  // namespace
