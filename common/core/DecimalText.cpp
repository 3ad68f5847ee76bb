#include "DecimalText.h"

namespace orv::text {

namespace {
// White space as the C locale's isspace has it.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

int32_t ParseInt32(const char* text, const char** end) {
    const char* p = text;
    while (IsSpace(*p)) ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (!IsDigit(*p)) {
        if (end) *end = text;
        return 0;
    }
    // The magnitude stops growing once it passes the range: digits still count.
    constexpr int64_t kBeyond = int64_t(INT32_MAX) + 2;
    int64_t magnitude = 0;
    for (; IsDigit(*p); ++p) {
        if (magnitude < kBeyond) magnitude = magnitude * 10 + (*p - '0');
    }
    if (end) *end = p;
    if (negative) return magnitude > int64_t(INT32_MAX) + 1 ? INT32_MIN : static_cast<int32_t>(-magnitude);
    return magnitude > INT32_MAX ? INT32_MAX : static_cast<int32_t>(magnitude);
}

}  // namespace orv::text
