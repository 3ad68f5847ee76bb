// Conversions of configuration texts (portable: no Windows headers).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv::core {

// "100,150,300" -> {100, 150, 300, 0}: each piece converted like atoi (not a
// number gives 0, a number beyond 32 bits the end of the range), a 0 cell
// after the last one.
std::vector<int32_t> ParseResolutionList(const std::string& text);

struct TextRational {
    int32_t numerator;
    int32_t denominator;
};
// "14176/1200" -> {14176, 1200}; a text without "/" gives the denominator 0.
TextRational ParseRationalText(const std::string& text);

// "A4,B5" -> "A4\0B5\0\0": consecutive strings, an empty one at the end.
std::string SplitSizeNames(const std::string& text);

// Low 16 bits the first year, high 16 bits the last.
uint32_t PackNoticeYears(int first, int last);

// A hyphen after the last 'S' of the series prefix: KS3482V -> KS-3482V.
std::string InsertSeriesHyphen(const std::string& name);

// Case-blind test whether text contains part (ASCII).
bool ContainsNoCase(const std::string& text, const std::string& part);
bool EqualsNoCase(const std::string& a, const std::string& b);

}  // namespace orv::core
