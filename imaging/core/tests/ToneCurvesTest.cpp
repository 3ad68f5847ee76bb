// The gamma steps' tone curves against the values the product's tables are
// known to hold (and a few worked out by hand or by a separate script).
#include <gtest/gtest.h>

#include <cstdint>

#include "ToneCurves.h"

namespace {

using namespace orv::tone;

// One point of a 256-entry table: the input used as index and the value expected there. Just the
// listed points are compared, so the other entries may change without failing a test that uses
// them.
struct Entry {
    int input;
    int value;
};

// The initializer_list does not own its points. They live as long as the array of cases inside the
// test, so a TableCase must not be copied out of it.
struct TableCase {
    const char* name;
    Curve curve;
    int32_t contrast;
    std::initializer_list<Entry> entries;
};

TEST(ToneCurves, TablesWithTheDefaultKeysAtBrightness128) {
    const TableCase cases[] = {
        {"first, contrast 4", Curve::First, 4, {{0, 0}, {1, 27}, {2, 39}, {100, 250}, {104, 254}, {105, 255}, {255, 255}}},
        {"second with toe, contrast 4", Curve::SecondWithToe, 4, {{0, 0}, {12, 0}, {25, 0}, {26, 0}, {30, 5}, {100, 116}, {255, 253}}},
        {"second, contrast 4", Curve::Second, 4, {{0, 0}, {4, 0}, {30, 5}, {100, 116}, {255, 253}}},
        {"second, contrast 1", Curve::Second, 1, {{0, 26}, {50, 66}, {255, 174}}},
    };
    for (const TableCase& c : cases) {
        uint8_t table[256];
        ToneTable(c.curve, ToneKeys{}, 128, c.contrast, table);
        for (const Entry& e : c.entries) EXPECT_EQ(e.value, table[e.input]) << c.name << " at " << e.input;
    }
}

// The two tables use different contrasts, 4 for the first and 7 for the second. Input 176 is
// checked as well, so 175 is the exact end of the black part.
TEST(ToneCurves, FirstVersionIsWhiteFrom105AndSecondIsBlackUpTo175AtContrast7) {
    uint8_t first[256], second[256];
    ToneTable(Curve::First, ToneKeys{}, 128, 4, first);
    ToneTable(Curve::SecondWithToe, ToneKeys{}, 128, 7, second);
    for (int i = 105; i < 256; ++i) EXPECT_EQ(255, first[i]) << i;
    for (int i = 0; i <= 175; ++i) EXPECT_EQ(0, second[i]) << i;
    EXPECT_GT(second[176], 0);
    EXPECT_EQ(105, FirstWhiteInput(first));
    // A table without a 255 has no white input, and the search then answers 128 instead of an
    // index it found.
    uint8_t none[256] = {};
    EXPECT_EQ(128, FirstWhiteInput(none));
}

TEST(ToneCurves, BinaryTable) {
    uint8_t table[256];
    BinaryTable(BinaryKeys{}, 7, table);
    const Entry contrast7[] = {{1, 30}, {10, 77}, {100, 177}, {255, 245}};
    for (const Entry& e : contrast7) EXPECT_EQ(e.value, table[e.input]) << e.input;
    // The same buffer is filled again, so an entry left over from contrast 7 would fail the
    // identity check over all 256 inputs.
    BinaryTable(BinaryKeys{}, 4, table);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(i, table[i]) << "contrast 4 is the identity";
}

TEST(ToneCurves, ContrastAndBrightnessLevels) {
    // Values 1 to 7 are taken as they are, and 0 or less gives 4. Larger values are spread over
    // the seven levels again, so 7 gives 7 but 8 gives 1, 36 still gives 1, 37 gives 2, 128 gives
    // 4 and 255 gives 7.
    const std::pair<int32_t, int32_t> contrast[] = {{255, 7}, {36, 1}, {37, 2}, {0, 4}, {-9, 4},
                                                     {1, 1},   {7, 7},  {8, 1},  {128, 4}};
    for (auto [c, index] : contrast) EXPECT_EQ(index, ContrastIndex(c)) << c;
    const std::pair<int32_t, int32_t> brightness[] = {{0, 128}, {-1, 128}, {1, 1}, {255, 255}, {300, 255}};
    for (auto [b, level] : brightness) EXPECT_EQ(level, BrightnessLevel(b)) << b;

    uint8_t zero[256], mid[256], high[256], over[256];
    ToneTable(Curve::First, ToneKeys{}, 0, 4, zero);
    ToneTable(Curve::First, ToneKeys{}, 128, 4, mid);
    ToneTable(Curve::First, ToneKeys{}, 255, 4, high);
    ToneTable(Curve::First, ToneKeys{}, 300, 4, over);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(mid[i], zero[i]) << "brightness 0 behaves as 128";
        ASSERT_EQ(high[i], over[i]) << "brightness 300 behaves as 255";
    }
}

// The arguments after the brightness are Zh, Zm and Zl, reached at 255, 128 and 1. Below 128 the
// keys -4 and -131 lie 127 apart, so d is 127 / 127 = 1 and brightness 50 gives -131 + 49 = -82.
TEST(ToneCurves, BrightnessOffsetAndEqualZKeys) {
    EXPECT_DOUBLE_EQ(-131, BrightnessOffset(1, 123, -4, -131));
    EXPECT_DOUBLE_EQ(-4, BrightnessOffset(128, 123, -4, -131));
    EXPECT_DOUBLE_EQ(123, BrightnessOffset(255, 123, -4, -131));
    EXPECT_DOUBLE_EQ(250, BrightnessOffset(129, 250, -4, -131)) << "127 / 254 truncates to d = 0: O = Zh";
    // Equal keys would divide by zero: that side takes d = 0 and O is its Z.
    EXPECT_DOUBLE_EQ(40, BrightnessOffset(200, 40, 40, -131));
    EXPECT_DOUBLE_EQ(-20, BrightnessOffset(50, 123, -20, -20));
    EXPECT_DOUBLE_EQ(-131 - 1 + 50, BrightnessOffset(50, -4, -4, -131)) << "the other side still divides";
    ToneKeys keys;
    // Brightness 200 lies on the side between zMid and zHigh, so these equal keys reach the zero
    // divisor through the whole table build.
    keys.zHigh = keys.zMid = 10;
    uint8_t table[256];
    ToneTable(Curve::SecondWithToe, keys, 200, 4, table);  // no trap
    EXPECT_EQ(255, table[255]);
}

// The clamp has to come first: converting 1e9 straight to a byte is undefined in C++. Truncation
// then keeps 254.99 at 254 instead of rounding it up.
TEST(ToneCurves, EntriesAreClampedThenTruncated) {
    const std::pair<double, int> cases[] = {{-0.5, 0}, {0.99, 0}, {1.0, 1}, {254.99, 254}, {255.0, 255}, {1e9, 255}};
    for (auto [value, entry] : cases) EXPECT_EQ(entry, TableEntry(value)) << value;
}

}  // namespace
