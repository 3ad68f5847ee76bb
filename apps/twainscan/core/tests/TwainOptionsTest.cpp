/*
 * Checks ParseOptions from the outside: word lists go in, and the Options fields or the error text
 * are compared. One test gives nearly every option at once, one checks the order of reads and
 * settings, one the defaults and one a table of refusals. Each parse starts from a fresh Options
 * and error, so no result depends on an earlier one. No scanner or source is needed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TwainOptions.h"

using namespace twainscan;

namespace {
bool Parse(const std::vector<std::string>& args, Options* o, std::string* error) { return ParseOptions(args, o, error); }
}  // namespace

// One long line shows that an option takes just its own value and leaves the next option's word
// alone.
TEST(TwainOptions, TakesEveryOptionIntoItsField) {
    Options o;
    std::string error;
    // Capability ids come once in hexadecimal and once in decimal, and --cancel-after in
    // hexadecimal, to cover both notations.
    ASSERT_TRUE(Parse({"--source", "PLT470", "--xfer", "memory", "--memory", "handle", "--mode", "gray", "--resolution",
                       "200", "--frame", "0,0.5,8.5,11", "--autosize", "--cap", "0x8062=1", "--cap", "4355=2.5",
                       "--count", "2", "--ui", "--sessions", "2", "--out", "C:\\x", "--prefix", "p-", "--format", "bmp", "--quiet",
                       "--batches", "300", "--probe", "--cancel-after", "0x4000"},
                      &o, &error))
        << error;
    EXPECT_EQ(o.source, "PLT470");
    EXPECT_EQ(o.transfer, Transfer::kMemory);
    EXPECT_TRUE(o.memoryHandle);
    EXPECT_EQ(o.pixelType, 1);
    EXPECT_EQ(o.resolution, 200);
    ASSERT_TRUE(o.frameSet);
    EXPECT_DOUBLE_EQ(o.frame.top, 0.5);
    EXPECT_DOUBLE_EQ(o.frame.right, 8.5);
    EXPECT_TRUE(o.autoSize);
    // An ASSERT, because the lines below index the list and must not run when it is shorter.
    ASSERT_EQ(o.caps.size(), 2u);
    EXPECT_EQ(o.caps[0].cap, 0x8062);
    EXPECT_EQ(o.caps[0].value, "1");
    EXPECT_EQ(o.caps[1].cap, 4355);
    EXPECT_EQ(o.count, 2);
    EXPECT_TRUE(o.showUi);
    EXPECT_EQ(o.sessions, 2);
    EXPECT_EQ(o.outFolder, "C:\\x");
    EXPECT_EQ(o.prefix, "p-");
    EXPECT_EQ(o.format, FileFormat::kBmp);
    EXPECT_TRUE(o.quiet);
    EXPECT_EQ(o.batches, 300);
    EXPECT_TRUE(o.probe);
    EXPECT_EQ(o.cancelAfter, 0x4000u);
}

// Sets and reads run in the order given: a read after a set shows what the set did.
TEST(TwainOptions, GetsAndSetsKeepTheirOrder) {
    // The decimal 4098 is 0x1002, so the last read names the same capability as the setting before
    // it.
    Options o;
    std::string error;
    ASSERT_TRUE(Parse({"--get", "0x8062", "--cap", "0x1002=FALSE", "--get", "4098", "--no-scan"}, &o, &error)) << error;
    ASSERT_EQ(o.caps.size(), 3u);
    EXPECT_TRUE(o.caps[0].get);
    EXPECT_EQ(o.caps[0].cap, 0x8062);
    EXPECT_FALSE(o.caps[1].get);
    EXPECT_EQ(o.caps[1].cap, 0x1002);
    EXPECT_EQ(o.caps[1].value, "FALSE");
    EXPECT_TRUE(o.caps[2].get);
    EXPECT_EQ(o.caps[2].cap, 0x1002);
    EXPECT_FALSE(o.scan);
}

// An empty command line is valid and leaves the initial values of Options in place. A changed
// default has to be changed here and in the usage text too.
TEST(TwainOptions, DefaultsAreNativeEveryPageNoSettings) {
    Options o;
    std::string error;
    ASSERT_TRUE(Parse({}, &o, &error));
    EXPECT_EQ(o.transfer, Transfer::kNative);
    EXPECT_EQ(o.count, -1);
    EXPECT_EQ(o.pixelType, -1);
    EXPECT_EQ(o.resolution, 0);
    EXPECT_FALSE(o.frameSet);
    EXPECT_TRUE(o.source.empty());
    EXPECT_EQ(o.batches, 1);
    EXPECT_FALSE(o.probe);
    EXPECT_EQ(o.cancelAfter, 0u);
    EXPECT_TRUE(o.scan);
}

TEST(TwainOptions, RefusesBadValuesWithTheReason) {
    // Several rows sit just outside a limit: a source name of 34 characters against 33, --count 0
    // between the allowed -1 and 1, and --sessions 0 below 1. The id 70000 is above 0xFFFF, which
    // is 65535. An option at the end of the line with no word after it must report the missing
    // value.
    const struct {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"--xfer", "fax"}, "bad transfer"},        {{"--format", "gif"}, "bad format"},
        {{"--mode", "sepia"}, "bad mode"},          {{"--resolution", "0"}, "bad resolution"},
        {{"--resolution", "12x"}, "bad resolution"}, {{"--frame", "0,0,1"}, "bad frame"},
        {{"--frame", "2,0,1,1"}, "bad frame"},      {{"--frame", "0,0,1,1,1"}, "bad frame"},
        {{"--cap", "4355"}, "bad capability"},      {{"--cap", "0=1"}, "bad capability"},
        {{"--cap", "70000=1"}, "bad capability"},   {{"--count", "0"}, "bad count"},
        {{"--count", "-2"}, "bad count"},           {{"--source"}, "needs a value"},
        {{"--source", std::string(34, 'x')}, "1 to 33"}, {{"--memory", "disk"}, "bad memory"},
        {{"--bogus"}, "unknown option"},           {{"--sessions", "0"}, "bad sessions"},
        {{"--batches", "0"}, "bad batches"},     {{"--batches", "x"}, "bad batches"},
        {{"--cancel-after", "0"}, "bad cancel-after"}, {{"--cancel-after", "-5"}, "bad cancel-after"},
        {{"--get", "0"}, "bad capability"},         {{"--get", "0x1013=1"}, "bad capability"},
        {{"--get"}, "needs a value"},
    };
    // Failures name the option through c.args[0], since all rows share these two checks.
    for (const auto& c : cases) {
        Options o;
        std::string error;
        EXPECT_FALSE(Parse(c.args, &o, &error)) << c.args[0];
        // Looks for the reason as a part of the message, so the quoted value and the hint after it
        // can change without breaking the test.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.args[0] << ": " << error;
    }
}
