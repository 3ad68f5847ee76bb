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

bool ParseTagLength(const char* text, int32_t* count) {
    char* end = nullptr;
    const long long n = std::strtoll(text, &end, 10);
    if (end == text || *end || n < 0 || n > kTagElementsMax) return false;
    *count = static_cast<int32_t>(n);
    return true;
}

bool ParseGammaFile(const std::vector<uint8_t>& bytes, std::vector<int32_t>* values) {
    values->clear();
    bool text = true;
    for (uint8_t c : bytes)
        if (!(std::isdigit(c) || std::isspace(c) || c == ',')) text = false;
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
