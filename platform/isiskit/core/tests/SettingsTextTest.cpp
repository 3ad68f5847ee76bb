// Tag values in the kit's settings files, and gamma files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SettingsText.h"

namespace {

using orv::isis::Rational;
using namespace orv::kit;

std::string Show(const std::vector<Rational>& values) {
    std::string out;
    for (const Rational& r : values)
        out += "[" + std::to_string(r.numerator) + "/" + std::to_string(r.denominator) + "]";
    return out;
}

TEST(SettingsText, ValuesReadBack) {
    struct Case {
        const char* text;
        const char* values;  // as Show writes them
    } cases[] = {
        {"300", "[300/1]"},
        {"100 200 300", "[100/1][200/1][300/1]"},
        {"14176/1200 -3/2", "[14176/1200][-3/2]"},
        {"5/0", "[5/1]"},    // no denominator of 0
        {"5/x 7", "[5/1]"},  // "x" is no number: reading stops there
        {"1,2", "[1/1]"},    // values are separated by blanks only
        {"  8", "[8/1]"},
        {"", ""},
        {"abc", ""},
        {"4294967296 -4294967296", "[2147483647/1][-2147483648/1]"},  // held at the range's ends
    };
    for (const Case& c : cases) EXPECT_EQ(c.values, Show(ParseTagValues(c.text))) << '"' << c.text << '"';
}

TEST(SettingsText, ValuesAreWrittenAsTheyAreRead) {
    const std::vector<Rational> values = {{300, 1}, {-7, 1}, {14176, 1200}, {2147483647, 1}, {-2147483647 - 1, 3}};
    const std::string text = FormatTagValues(values);
    EXPECT_EQ("300 -7 14176/1200 2147483647 -2147483648/3", text);
    EXPECT_EQ(Show(values), Show(ParseTagValues(text)));
}

TEST(SettingsText, NoMoreValuesThanATagHolds) {
    std::string text;
    for (int i = 0; i < kTagElementsMax + 10; ++i) text += "1 ";
    EXPECT_EQ(size_t(kTagElementsMax), ParseTagValues(text).size());
}

// A restore reads each value strictly: the whole text, or nothing.
TEST(SettingsText, WholeValuesOnly) {
    struct Case {
        const char* text;
        const char* values;  // as Show writes them; null: not whole
    } cases[] = {
        {"300", "[300/1]"},
        {"100 200  300", "[100/1][200/1][300/1]"},
        {"14176/1200 -3/2", "[14176/1200][-3/2]"},
        {"-2147483648 2147483647", "[-2147483648/1][2147483647/1]"},
        {"", nullptr},             // no value at all
        {"15x", nullptr},          // a number with more after it
        {"5/0", nullptr},          // a denominator of 0
        {"300/", nullptr},         // a rational cut off
        {"/3", nullptr},
        {"2147483648", nullptr},   // beyond 32 bits
        {"-2147483649", nullptr},
        {"1,2", nullptr},
        {"+5", nullptr},           // the store never writes a sign before a positive number
        {"7 -", nullptr},
    };
    for (const Case& c : cases) {
        std::vector<Rational> values{{9, 9}};
        const bool whole = ParseTagValuesWhole(c.text, &values);
        EXPECT_EQ(whole, c.values != nullptr) << c.text;
        if (c.values) {
            EXPECT_EQ(Show(values), c.values) << c.text;
        }
    }
}

TEST(SettingsText, LengthEntries) {
    struct Case {
        const char* text;
        bool ok;
        int32_t count;
    } cases[] = {
        {"3", true, 3},         {"0", true, 0},
        {"65536", true, 65536}, {"65537", false, 0},
        {"-1", false, 0},       {"3x", false, 0},
        {"3 ", false, 0},       {" ", false, 0},
        {"", false, 0},         {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        int32_t count = -5;
        EXPECT_EQ(c.ok, ParseTagLength(c.text, &count)) << '"' << c.text << '"';
        EXPECT_EQ(c.ok ? c.count : -5, count) << '"' << c.text << '"';
    }
}

TEST(SettingsText, GammaFiles) {
    std::vector<int32_t> values;
    // 256 raw bytes that are not all digits and blanks: a table as it stands.
    std::vector<uint8_t> raw(256);
    for (int i = 0; i < 256; ++i) raw[i] = uint8_t(255 - i);
    ASSERT_TRUE(ParseGammaFile(raw, &values));
    ASSERT_EQ(256u, values.size());
    EXPECT_EQ(255, values[0]);
    EXPECT_EQ(0, values[255]);

    const std::string text = "0, 16 32\n255";
    ASSERT_TRUE(ParseGammaFile(std::vector<uint8_t>(text.begin(), text.end()), &values));
    EXPECT_EQ((std::vector<int32_t>{0, 16, 32, 255}), values);

    // 256 bytes of text are text, not a table.
    std::string digits(256, ' ');
    digits[0] = '7';
    ASSERT_TRUE(ParseGammaFile(std::vector<uint8_t>(digits.begin(), digits.end()), &values));
    EXPECT_EQ((std::vector<int32_t>{7}), values);

    const std::string none = "no numbers";
    EXPECT_FALSE(ParseGammaFile(std::vector<uint8_t>(none.begin(), none.end()), &values));
    EXPECT_FALSE(ParseGammaFile({}, &values));

    std::string tooMany;
    for (int i = 0; i <= kTagElementsMax; ++i) tooMany += "1 ";
    EXPECT_FALSE(ParseGammaFile(std::vector<uint8_t>(tooMany.begin(), tooMany.end()), &values))
        << "more values than one tag holds";
}

}  // namespace
