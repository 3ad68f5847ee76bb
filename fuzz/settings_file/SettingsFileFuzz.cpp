// The kit's settings files (the user's setscan.ini, and the files an
// application saves tags to): each tag's value and its "<key>.Length" entry
// as the tag store reads them back.
//
// Input: the file's text; every "key=value" line is read both ways (the
// profile functions of Windows find the line; what the kit does with the
// text is what is fuzzed); then values the store might hold, as 32-bit
// numbers. Properties: a value text gives at most one value per run of
// digits; what the store writes reads back to the same values, for
// the values read from a text and for any values; a length entry is taken
// exactly when it is a whole number from 0 to 65536; a value the strict
// reading of a restore takes whole reads the same both ways, and what the
// store writes is always whole.
#include <algorithm>
#include <string>

#include "FuzzInput.h"
#include "SettingsText.h"

namespace {

using orv::isis::Rational;
using namespace orv::kit;

bool Same(const std::vector<Rational>& a, const std::vector<Rational>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].numerator != b[i].numerator || a[i].denominator != b[i].denominator) return false;
    return true;
}

// Every value read takes at least one run of digits.
size_t DigitRuns(const std::string& text) {
    size_t n = 0;
    bool inRun = false;
    for (char c : text.substr(0, text.find('\0'))) {
        const bool digit = c >= '0' && c <= '9';
        if (digit && !inRun) ++n;
        inRun = digit;
    }
    return n;
}

// A plain count as a C runtime reads a whole 64-bit number: an optional run
// of white space, a sign, then digits only.
bool PlainCount(const std::string& text, int64_t* count) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i == text.size()) return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = std::min<int64_t>(v * 10 + (text[i] - '0'), int64_t(1) << 40);
    }
    *count = negative ? -v : v;
    return true;
}

void Line(const std::string& value) {
    const std::vector<Rational> values = ParseTagValues(value);
    FUZZ_CHECK(values.size() <= DigitRuns(value));
    for (const Rational& r : values) FUZZ_CHECK(r.denominator != 0);
    FUZZ_CHECK(Same(ParseTagValues(FormatTagValues(values)), values));

    // The strict reading of a restore: a text it takes whole holds no other
    // values than the lenient reading finds, each with a denominator.
    std::vector<Rational> whole;
    if (ParseTagValuesWhole(value, &whole)) {
        FUZZ_CHECK(!whole.empty());
        for (const Rational& r : whole) FUZZ_CHECK(r.denominator != 0);
        FUZZ_CHECK(Same(whole, values));
    }

    if (value.find('\0') != std::string::npos) return;  // the profile functions hand over C strings
    int32_t count = -1;
    int64_t plain = 0;
    const bool taken = ParseTagLength(value.c_str(), &count);
    const bool expected = PlainCount(value, &plain) && plain >= 0 && plain <= kTagElementsMax;
    FUZZ_CHECK(taken == expected);
    if (taken) FUZZ_CHECK(count == plain);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::FuzzInput in(data, size);
    const size_t textBytes = in.U16() % (size + 1);
    const std::vector<uint8_t> textPart = in.Bytes(textBytes);
    const std::string text(textPart.begin(), textPart.end());
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        const size_t equals = line.find('=');
        // The kit reads each value into a buffer of 4096 characters.
        Line((equals == std::string::npos ? line : line.substr(equals + 1)).substr(0, 4095));
        start = end + 1;
    }

    // Any values of a tag, written and read back (a denominator of 0 is never stored).
    std::vector<Rational> values;
    while (in.Left() >= 8 && values.size() < 256) {
        const int32_t n = int32_t(in.U32());
        const int32_t d = int32_t(in.U32());
        values.push_back({n, d ? d : 1});
    }
    FUZZ_CHECK(Same(ParseTagValues(FormatTagValues(values)), values));
    // What the store writes is whole to the strict reading as well.
    std::vector<Rational> whole;
    FUZZ_CHECK(ParseTagValuesWhole(FormatTagValues(values), &whole) == !values.empty());
    if (!values.empty()) FUZZ_CHECK(Same(whole, values));
    return 0;
}
