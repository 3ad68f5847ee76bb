// The values of the ISIS core's PFS.ini ([PFS] section) as the core derives
// its settings from them: the flatbed resolution list, the maximum width and
// length as rationals, the supported size names, and the host scanner names
// it compares.
//
// Input: the file's text; every "key=value" line hands its value to each
// conversion, cut as the core's buffers cut it (the profile functions of
// Windows find the line; what the core does with the text is what is
// fuzzed). Properties: the resolution list has one number per comma-separated
// piece and a closing 0, each piece of plain digits read as its number (held
// at the 32-bit maximum); a rational has a denominator exactly when the text
// has a "/"; the size names are the text
// cut at its commas, closed by two NULs; the series hyphen adds one
// character after the last 'S' and nothing else; the case-blind comparisons
// agree with comparisons of lower-cased texts.
#include <algorithm>
#include <cctype>
#include <string>

#include "ConfigText.h"
#include "FuzzInput.h"

namespace {

using namespace orv::core;

// The core reads its texts into buffers of at most 260 characters, so the
// profile functions hand over at most 259.
constexpr size_t kLongestText = 259;

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Plain digits read as a number, held at the 32-bit maximum.
int32_t Digits(const std::string& s) {
    int64_t v = 0;
    for (char c : s) v = std::min<int64_t>(v * 10 + (c - '0'), INT32_MAX);
    return int32_t(v);
}

bool AllDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void Value(const std::string& key, const std::string& value) {
    // "ResolutionFlatbed"
    const std::vector<int32_t> list = ParseResolutionList(value);
    FUZZ_CHECK(list.size() == size_t(std::count(value.begin(), value.end(), ',')) + 2 && list.back() == 0);
    size_t start = 0;
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        const size_t comma = std::min(value.find(',', start), value.size());
        const std::string piece = value.substr(start, comma - start);
        if (AllDigits(piece)) FUZZ_CHECK(list[i] == Digits(piece));
        start = comma + 1;
    }

    // "MaximumWidthInch", "MaximumLengthInch"
    const size_t slash = value.find('/');
    const TextRational r = ParseRationalText(value);
    if (slash == std::string::npos) FUZZ_CHECK(r.denominator == 0);
    if (AllDigits(value)) FUZZ_CHECK(r.numerator == Digits(value));

    // "SupportedSize"
    std::string names = value;
    std::replace(names.begin(), names.end(), ',', '\0');
    FUZZ_CHECK(SplitSizeNames(value) == names + std::string(2, '\0'));

    // Host scanner names.
    const std::string hyphened = InsertSeriesHyphen(value);
    const size_t s = value.rfind('S');
    if (s == std::string::npos) {
        FUZZ_CHECK(hyphened == value);
    } else {
        FUZZ_CHECK(hyphened.size() == value.size() + 1 && hyphened[s + 1] == '-');
        FUZZ_CHECK(hyphened.substr(0, s + 1) + hyphened.substr(s + 2) == value);
    }
    FUZZ_CHECK(ContainsNoCase(value, key) == (Lower(value).find(Lower(key)) != std::string::npos));
    FUZZ_CHECK(EqualsNoCase(value, key) == (Lower(value) == Lower(key)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            Value(line.substr(0, std::min(equals, kLongestText)), line.substr(equals + 1, kLongestText));
        start = end + 1;
    }
    return 0;
}
