/*
 * Tests the option helpers with plain argument lists, then ReadArguments through a small made-up
 * tool whose parser uses TakeValue. The number and exit cases are tables, so a new case is one
 * more row.
 */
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
    // "--prefix" is the last argument, so there is nothing to take, and both value and position
    // must stay as they were.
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
        // Set afresh for each row: a refused row expects 0, which shows that *value was not
        // written.
        long value = 0;
        EXPECT_EQ(cmdline::WholeNumber(c.text, -1, 1000, &value, c.base), c.taken) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
}

}  // namespace

namespace {

struct Tool {
    bool help = false;
    std::string out;
};

bool ParseTool(const std::vector<std::string>& args, Tool* tool, std::string* error) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help") {
            tool->help = true;
        } else if (args[i] == "--out") {
            // TakeValue moves i onto the value and the loop's ++i then steps past it, so "--out",
            // "x" is used up in one pass.
            if (!cmdline::TakeValue(args, &i, &tool->out, error)) return false;
        } else {
            *error = "unknown option " + args[i];
            return false;
        }
    }
    return true;
}

// 1 for a command line the tool cannot take, 0 for --help, -1 to go on.
TEST(CommandLine, ArgumentsEndTheToolOnlyForUsageOrHelp) {
    const struct {
        std::vector<const char*> argv;
        int result;
    } cases[] = {
        {{"tool", "--out", "x"}, -1},
        {{"tool"}, -1},
        {{"tool", "--out"}, 1},
        {{"tool", "--what"}, 1},
        {{"tool", "--help"}, 0},
    };
    for (const auto& c : cases) {
        Tool tool;
        std::vector<char*> argv;
        // ReadArguments takes main's char**, hence the cast; it skips argv[0], so {"tool"} reaches
        // the parser as an empty list.
        for (const char* a : c.argv) argv.push_back(const_cast<char*>(a));
        EXPECT_EQ(cmdline::ReadArguments("tool", static_cast<int>(argv.size()), argv.data(), &tool, ParseTool, ""),
                  c.result)
            << c.argv.size();
    }
}

}  // namespace
