// Page-type detection's levels and threshold table.
#include <gtest/gtest.h>

#include <cstdint>

#include "PageTypeRules.h"

namespace {

using namespace orv::pagetype;

TEST(PageTypeRules, LevelsFromThePageTypeParameter) {
    struct Case {
        uint32_t value;
        int32_t l1, l2;
        bool threeSteps;
    };
    const Case cases[] = {
        {0x02030001, 5, 3, true},   // top byte 2, third byte 3, low 16 bits 1
        {0x00090000, 7, 1, false},  // B2 = 9 clamps to 7, B3 = 0 gives 1
        {0x07000000, 1, 7, false},
        {0x04020000, 2, 4, false},
        {0x09010100, 2, 2, true},   // 1 and 9 are neither 2 nor 3
        {0x00000000, 1, 1, false},
        {0xFFFF0000, 7, 7, false},
    };
    for (const Case& c : cases) {
        const JudgeLevels levels = LevelsOf(c.value);
        EXPECT_EQ(c.l1, levels.l1) << std::hex << c.value;
        EXPECT_EQ(c.l2, levels.l2) << std::hex << c.value;
        EXPECT_EQ(c.threeSteps, levels.fromThreeSteps) << std::hex << c.value;
    }
    const std::pair<uint32_t, GrayLevels> gray[] = {
        {0x00000000, {1, 1}}, {0x03050000, {3, 5}}, {0x08FF1234, {7, 7}}, {0x01000000, {1, 1}}};
    for (auto [value, expected] : gray) {
        const GrayLevels levels = GrayLevelsOf(value);
        EXPECT_EQ(expected.g2, levels.g2) << std::hex << value;
        EXPECT_EQ(expected.n, levels.n) << std::hex << value;
    }
}

TEST(PageTypeRules, ThresholdTableOfLevel4) {
    uint8_t table[256];
    ThresholdTable(0.18, table);
    // Worked out apart (a short script of the formula): v stays at or below 45,
    // or the shifted v is negative, up to input 18.
    for (int i = 0; i <= 18; ++i) EXPECT_EQ(i, table[i]) << i;
    const std::pair<int, int> entries[] = {{19, 14}, {20, 13}, {30, 12}, {40, 14}, {50, 17}, {60, 20},
                                            {100, 33}, {128, 42}, {200, 67}, {255, 122}};
    for (auto [input, value] : entries) EXPECT_EQ(value, table[input]) << input;
    for (int i = 1; i < 256; ++i) EXPECT_LE(table[i], i) << "never above the input";
}

TEST(PageTypeRules, FiveMillimetres) {
    EXPECT_EQ(59, FiveMillimetres(300));
    EXPECT_EQ(39, FiveMillimetres(200));
    EXPECT_EQ(0, FiveMillimetres(0));
}

}  // namespace
