/*
 * Writes tag values as text, reads them back, and reads gamma files. ParseTagValues is the lenient
 * reader and keeps what it has read up to the first text that is not a number, while
 * ParseTagValuesWhole refuses the whole text for one bad value. The two functions that fill a
 * caller's vector clear it first, and after a false return it may hold part of the values.
 */
#include "SettingsText.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "DecimalText.h"

namespace orv::kit {

namespace {
constexpr size_t kGrayTableBytes = 256;
constexpr size_t kColourTableBytes = 768;
}  // namespace

std::string FormatTagValues(const std::vector<isis::Rational>& values) {
    std::string out;
    // Room for the longest value: "-2147483648/-2147483648" is 23 characters plus the terminator.
    char cell[32];
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) out += ' ';
        const isis::Rational& r = values[i];
        if (r.denominator == 1)
            std::snprintf(cell, sizeof cell, "%ld", static_cast<long>(r.numerator));
        else
            std::snprintf(cell, sizeof cell, "%ld/%ld", static_cast<long>(r.numerator),
                          static_cast<long>(r.denominator));
        out += cell;
    }
    return out;
}

std::vector<isis::Rational> ParseTagValues(const std::string& text) {
    std::vector<isis::Rational> values;
    const char* p = text.c_str();
    while (*p && int64_t(values.size()) < kTagElementsMax) {
        const char* end = nullptr;
        const int32_t n = text::ParseInt32(p, &end);
        if (end == p) break;
        int32_t d = 1;
        p = end;
        if (*p == '/') {
            d = text::ParseInt32(p + 1, &end);
            p = end;
        }
        values.push_back({n, d ? d : 1});
        while (*p == ' ') ++p;
    }
    return values;
}

namespace {
// Digits with an optional minus sign, inside 32 bits; p is moved past them.
bool WholeNumber(const char*& p, int32_t* out) {
    const bool negative = *p == '-';
    if (negative) ++p;
    if (*p < '0' || *p > '9') return false;
    int64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        // Checked at each digit, so v cannot overflow however long the text is. 2147483648 passes
        // here since a minus sign would make it INT32_MIN; the check after the loop refuses it
        // when positive.
        if (v > int64_t(INT32_MAX) + 1) return false;
    }
    if (negative) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    *out = static_cast<int32_t>(v);
    return true;
}
}  // namespace

bool ParseTagValuesWhole(const std::string& text, std::vector<isis::Rational>* values) {
    values->clear();
    const char* p = text.c_str();
    const char* const end = p + text.size();
    while (*p == ' ') ++p;
    while (p < end && *p) {
        if (int64_t(values->size()) == kTagElementsMax) return false;
        int32_t n = 0;
        int32_t d = 1;
        if (!WholeNumber(p, &n)) return false;
        if (*p == '/' && (!WholeNumber(++p, &d) || d == 0)) return false;
        values->push_back({n, d});
        if (*p && *p != ' ') return false;
        while (*p == ' ') ++p;
    }
    // A NUL inside the text stops the loop short of end, so such a text fails here, as does one
    // that is empty or all blanks.
    return p == end && !values->empty();
}

bool ParseTagLength(const char* text, int32_t* count) {
    char* end = nullptr;
    const long long n = std::strtoll(text, &end, 10);
    // A number too long for strtoll comes back as the limit of its type, so the range test refuses
    // it too.
    if (end == text || *end || n < 0 || n > kTagElementsMax) return false;
    *count = static_cast<int32_t>(n);
    return true;
}

bool ParseGammaFile(const std::vector<uint8_t>& bytes, std::vector<int32_t>* values) {
    values->clear();
    bool text = true;
    for (uint8_t c : bytes)
        if (!(std::isdigit(c) || std::isspace(c) || c == ',')) text = false;
    // Size alone does not make a file raw: 256 bytes of nothing but digits, commas and white space
    // are read as text.
    if (!text && (bytes.size() == kGrayTableBytes || bytes.size() == kColourTableBytes)) {
        values->assign(bytes.begin(), bytes.end());
        return true;
    }
    // A text ends at its first NUL, as the C string it is read as.
    const std::string s(bytes.begin(), bytes.end());
    for (const char* p = s.c_str(); *p;) {
        const char* end = nullptr;
        const int32_t v = text::ParseInt32(p, &end);
        if (end == p) {
            ++p;
            continue;
        }
        if (int64_t(values->size()) == kTagElementsMax) return false;
        values->push_back(v);
        p = end;
    }
    return !values->empty();
}

}  // namespace orv::kit
