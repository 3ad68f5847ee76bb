// The one argument of a tool's command line: everything after the program.
#include <gtest/gtest.h>

#include "ArgumentText.h"

namespace {

// The rows pin down that blanks inside the argument survive, that several blanks before it are
// skipped, and that a missing argument or an unclosed quote gives an empty text.
TEST(ArgumentText, EverythingAfterTheProgramIsThePath) {
    struct Case {
        const char* line;
        const char* path;
    } cases[] = {
        {"\"C:\\Program Files\\PLT470\\pipit.exe\" C:\\temp\\rm1.tmp", "C:\\temp\\rm1.tmp"},
        {"\"C:\\a b\\siskin.exe\" C:\\with space\\jg2.tmp", "C:\\with space\\jg2.tmp"},
        {"pipit.exe   x.tmp", "x.tmp"},
        {"\"pipit.exe\"", ""},
        {"\"unclosed", ""},
        {"", ""},
    };
    // The command line is added to the message to identify the failing row.
    for (const Case& c : cases) EXPECT_EQ(c.path, orv::text::ArgumentText(c.line)) << c.line;
    EXPECT_EQ("", orv::text::ArgumentText(nullptr));
}

}  // namespace
