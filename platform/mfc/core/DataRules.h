// The rules of the dialogs' data exchange and validation, and the texts the
// class library shows for them (our own wording). Portable: the library's
// DDX_/DDV_ functions use them for both of its text builds.
#pragma once

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mfc::core {

// A whole number within int's range: optional blanks, an optional sign, digits,
// optional blanks; nothing else (no hexadecimal, no fraction, no empty text).
template <typename CharT>
std::optional<int> ParseWholeNumber(std::basic_string_view<CharT> text) {
    auto blank = [](CharT c) { return c == CharT(' ') || c == CharT('\t'); };
    size_t i = 0;
    while (i < text.size() && blank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == CharT('-') || text[i] == CharT('+'))) {
        negative = text[i] == CharT('-');
        ++i;
    }
    const size_t digitsStart = i;
    int64_t magnitude = 0;
    while (i < text.size() && text[i] >= CharT('0') && text[i] <= CharT('9')) {
        magnitude = magnitude * 10 + int64_t(text[i] - CharT('0'));
        if (magnitude > int64_t(INT_MAX) + 1) return std::nullopt;
        ++i;
    }
    if (i == digitsStart) return std::nullopt;
    while (i < text.size() && blank(text[i])) ++i;
    if (i != text.size()) return std::nullopt;
    const int64_t value = negative ? -magnitude : magnitude;
    if (value > INT_MAX || value < INT_MIN) return std::nullopt;
    return int(value);
}

// DDV_MaxChars: a text of `length` characters passes `maxChars`.
bool WithinMaxChars(size_t length, int maxChars);
// DDV_MinMaxInt.
bool WithinRange(int value, int minimum, int maximum);

// The prompts, in ASCII (the wide build widens them).
std::string WholeNumberPrompt();                       // DDX_Text of an int
std::string MaxCharsPrompt(int maxChars);              // DDV_MaxChars
std::string MinMaxIntPrompt(int minimum, int maximum); // DDV_MinMaxInt

}  // namespace mfc::core
