// The colour byte exchange before JPEG encoding and the cutting of a page into
// bands of 100 mm.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "PageBands.h"

namespace {

using orv::pixels::BandLengths;
using orv::pixels::Raster;
using orv::pixels::SwapOuterBytes;

TEST(SwapOuterBytes, ExchangesFirstAndThirdByteOfEachPixelAndLeavesPadding) {
    // Two pixels per line, sync 8: two padding bytes per line.
    std::vector<uint8_t> lines = {1, 2, 3, 4, 5, 6, 98, 99,  //
                                  7, 8, 9, 10, 11, 12, 96, 97};
    const std::vector<uint8_t> original = lines;
    Raster r{lines.data(), 2, 2, 8};
    SwapOuterBytes(r);
    EXPECT_EQ((std::vector<uint8_t>{3, 2, 1, 6, 5, 4, 98, 99, 9, 8, 7, 12, 11, 10, 96, 97}), lines);
    SwapOuterBytes(r);
    EXPECT_EQ(original, lines);
}

TEST(BandLengths, BandsOfHundredMillimetres) {
    struct Case {
        const char* what;
        int32_t length, yres;
        std::vector<int32_t> bands;
    } cases[] = {
        // 300 x 1000 / 254 = 1181.1: four full bands of 1181 (4724 lines) and 276 left.
        {"A long page at 300 dpi", 5000, 300, {1181, 1181, 1181, 1181, 276}},
        {"a multiple of the band gives no empty band", 2362, 300, {1181, 1181}},
        {"shorter than one band", 1000, 300, {1000}},
        {"exactly one band", 1181, 300, {1181}},
        {"200 dpi: 787 lines", 1600, 200, {787, 787, 26}},
        {"1 dpi: bands of 3 lines", 10, 1, {3, 3, 3, 1}},
        // yres x 1000 / 254 below 1 used to divide by zero: one band of the whole page.
        {"0 dpi: the whole page", 10, 0, {10}},
        {"negative resolution: the whole page", 10, -300, {10}},
        {"no lines: no band", 0, 300, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.bands, BandLengths(c.length, c.yres)) << c.what;
}

}  // namespace
