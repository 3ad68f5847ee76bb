// The data exchange's number rule and the validation rules with their prompts.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "DataRules.h"

namespace {

using mfc::core::ParseWholeNumber;

struct NumberCase {
    const char* text;
    bool valid;
    // Not looked at when valid is false; those cases put 0 here.
    int value;
};

TEST(WholeNumber, TakesSignedDecimalsWithinIntAndRefusesEverythingElse) {
    // The lowest int is written as a difference because 2147483648 does not fit an int. As a text,
    // that number passes the parser's digit loop and is refused by the final range check, while
    // the twenty-digit one is stopped inside the loop, before the 64-bit sum could overflow.
    const NumberCase cases[] = {
        {"0", true, 0},
        {"399", true, 399},
        {"  12\t", true, 12},
        {"+7", true, 7},
        {"-1", true, -1},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},    // one past int: refused, not wrapped
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"-", false, 0},
        {"x", false, 0},
        {"12x", false, 0},
        {"1 2", false, 0},
        {"0x10", false, 0},
        {"1.5", false, 0},
        {"--1", false, 0},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = ParseWholeNumber(std::string_view(c.text));
        // A mismatch ends the test here, so an empty result is not dereferenced below.
        ASSERT_EQ(c.valid, parsed.has_value());
        if (c.valid) { EXPECT_EQ(c.value, *parsed); }
        // The wide build reads the same text the same way.
        const std::string narrow = c.text;
        // Copying char by char is enough to widen the cases, which are plain ASCII.
        const std::u16string wide(narrow.begin(), narrow.end());
        // Compares the optionals themselves, so both widths must also agree on what they refuse.
        EXPECT_EQ(parsed, ParseWholeNumber(std::u16string_view(wide)));
    }
}

TEST(Validation, MaxCharsAndRangeBoundsAreInclusive) {
    // Zero is a real limit that admits the empty text.
    EXPECT_TRUE(mfc::core::WithinMaxChars(0, 0));
    EXPECT_TRUE(mfc::core::WithinMaxChars(16, 16));
    EXPECT_FALSE(mfc::core::WithinMaxChars(17, 16));
    EXPECT_FALSE(mfc::core::WithinMaxChars(0, -1));  // a negative limit takes nothing

    EXPECT_TRUE(mfc::core::WithinRange(1, 1, 399));
    EXPECT_TRUE(mfc::core::WithinRange(399, 1, 399));
    EXPECT_FALSE(mfc::core::WithinRange(0, 1, 399));
    EXPECT_FALSE(mfc::core::WithinRange(400, 1, 399));
    EXPECT_FALSE(mfc::core::WithinRange(5, 6, 4));  // an empty range takes nothing
}

// The texts are compared whole, so a change of wording in DataRules.cpp has to be made here too.
TEST(Validation, PromptsNameTheLimits) {
    EXPECT_EQ("Enter a whole number.", mfc::core::WholeNumberPrompt());
    EXPECT_EQ("Enter at most 16 characters.", mfc::core::MaxCharsPrompt(16));
    EXPECT_EQ("Enter at most 1 character.", mfc::core::MaxCharsPrompt(1));
    EXPECT_EQ("Enter a whole number from 1 to 399.", mfc::core::MinMaxIntPrompt(1, 399));
    EXPECT_EQ("Enter a whole number from -5 to -1.", mfc::core::MinMaxIntPrompt(-5, -1));
}

}  // namespace
