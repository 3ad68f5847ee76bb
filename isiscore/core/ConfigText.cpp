/*
 * Turns configuration texts into the number lists, fractions, packed values and string blocks that
 * the core works with, and compares texts without regard to case. The functions keep no state and
 * return new values, so they can be called in any order.
 */
#include "ConfigText.h"

#include <cctype>

#include "DecimalText.h"

namespace orv::core {

namespace {
constexpr char kSeriesPrefixLastLetter = 'S';  // of the series prefix "KS"

// The cast matters because std::tolower is undefined for negative values, which a signed char
// above 127 would give.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
}  // namespace

std::vector<int32_t> ParseResolutionList(const std::string& text) {
    std::vector<int32_t> values;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // A piece that is not a number also adds a 0: "100,x,300" gives {100, 0, 300, 0}, and a
        // reader that stops at the first 0 sees just 100.
        values.push_back(orv::text::ParseInt32(piece.c_str()));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    values.push_back(0);
    return values;
}

TextRational ParseRationalText(const std::string& text) {
    size_t slash = text.find('/');
    if (slash == std::string::npos) return {orv::text::ParseInt32(text.c_str()), 0};
    return {orv::text::ParseInt32(text.substr(0, slash).c_str()),
            orv::text::ParseInt32(text.substr(slash + 1).c_str())};
}

std::string SplitSizeNames(const std::string& text) {
    std::string names = text;
    for (char& c : names) {
        if (c == ',') c = '\0';
    }
    // The first null ends the last name and the second forms the empty string that ends the list,
    // so "A4,B5" becomes 7 characters.
    names.push_back('\0');
    names.push_back('\0');
    return names;
}

uint32_t PackNoticeYears(int first, int last) {
    // The mask keeps a first year wider than 16 bits out of the last year's half. 2001 and 2010
    // give 0x07DA07D1.
    return (static_cast<uint32_t>(last) << 16) | (static_cast<uint32_t>(first) & 0xFFFFu);
}

std::string InsertSeriesHyphen(const std::string& name) {
    size_t at = name.rfind(kSeriesPrefixLastLetter);
    if (at == std::string::npos) return name;
    std::string out = name;
    out.insert(at + 1, 1, '-');
    return out;
}

bool ContainsNoCase(const std::string& text, const std::string& part) {
    if (part.empty()) return true;
    if (part.size() > text.size()) return false;
    // Adding on the left avoids subtracting unsigned sizes, which could wrap round.
    for (size_t i = 0; i + part.size() <= text.size(); ++i) {
        size_t j = 0;
        while (j < part.size() && Lower(text[i + j]) == Lower(part[j])) ++j;
        if (j == part.size()) return true;
    }
    return false;
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

}  // namespace orv::core
