// Numbers in texts read as the Windows C runtime's strtol and atoi read them.
#include <gtest/gtest.h>

#include <cstring>

#include "DecimalText.h"

namespace {

TEST(DecimalText, ReadsAsTheWindowsRuntime) {
    struct Case {
        const char* text;
        int32_t value;
        size_t used;  // characters up to the end of the number (0: no number)
    } cases[] = {
        {"300", 300, 3},
        {"  \t-42x", -42, 6},
        {"+7", 7, 2},
        {"2147483647", 2147483647, 10},
        {"2147483648", 2147483647, 10},  // held at the top of the range
        {"-2147483648", -2147483647 - 1, 11},
        {"-2147483649", -2147483647 - 1, 11},
        {"99999999999999999999999", 2147483647, 23},  // every digit is taken
        {"4294967296", 2147483647, 10},               // not 0, as a 64-bit long cut to 32 bits would give
        {"14176/1200", 14176, 5},
        {"", 0, 0},
        {"abc", 0, 0},
        {"-", 0, 0},
        {"  +", 0, 0},
        {"0x10", 0, 1},  // base 10 only
    };
    for (const Case& c : cases) {
        const char* end = nullptr;
        EXPECT_EQ(c.value, orv::text::ParseInt32(c.text, &end)) << '"' << c.text << '"';
        EXPECT_EQ(c.used, size_t(end - c.text)) << '"' << c.text << '"';
        EXPECT_EQ(c.value, orv::text::ParseInt32(c.text)) << '"' << c.text << '"';
    }
}

}  // namespace
