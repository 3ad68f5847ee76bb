#include <gtest/gtest.h>

#include "CommandLine.h"

namespace {

TEST(CommandLine, AnOptionTakesTheNextArgumentAsItsValue) {
    const std::vector<std::string> args = {"--out", "folder", "--prefix"};
    size_t at = 0;
    std::string value, error;
    ASSERT_TRUE(cmdline::TakeValue(args, &at, &value, &error));
    EXPECT_EQ(value, "folder");
    EXPECT_EQ(at, 1u);
    at = 2;
    value = "kept";
    EXPECT_FALSE(cmdline::TakeValue(args, &at, &value, &error));
    EXPECT_EQ(error, "--prefix needs a value");
    EXPECT_EQ(value, "kept");
    EXPECT_EQ(at, 2u);
}

TEST(CommandLine, WholeNumbersAreTakenWholeWithinTheirBounds) {
    const struct {
        const char* text;
        int base;
        bool taken;
        long value;
    } cases[] = {
        {"300", 10, true, 300},       {"-1", 10, true, -1},        {"0x10", 0, true, 16},
        {"0x10", 10, false, 0},       {"010", 0, true, 8},         {"010", 10, true, 10},
        {"", 10, false, 0},           {"12a", 10, false, 0},       {"1 ", 10, false, 0},
        {"1001", 10, false, 0},       {"-2", 10, false, 0},        {"99999999999999999999", 10, false, 0},
    };
    for (const auto& c : cases) {
        long value = 0;
        EXPECT_EQ(cmdline::WholeNumber(c.text, -1, 1000, &value, c.base), c.taken) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
}

}  // namespace
