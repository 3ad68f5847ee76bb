/*
 * Turns text into the bar and space widths of a Code 39 symbol. Each character is looked up in a
 * table of nine-element patterns, and its widths are appended to one flat list with a gap between
 * characters. The list does not say which entry is a bar; position alone tells, even indexes being
 * bars.
 */
#include "Code39.h"

#include <cstring>

namespace plt470sim {

namespace {
// Each character: 9 elements (bar, space, ...), '1' for a wide element.
struct Code39Char {
    char symbol;
    const char* pattern;
};
constexpr Code39Char kCode39[] = {
    {'0', "000110100"}, {'1', "100100001"}, {'2', "001100001"}, {'3', "101100000"},
    {'4', "000110001"}, {'5', "100110000"}, {'6', "001110000"}, {'7', "000100101"},
    {'8', "100100100"}, {'9', "001100100"}, {'A', "100001001"}, {'B', "001001001"},
    {'C', "101001000"}, {'D', "000011001"}, {'E', "100011000"}, {'F', "001011000"},
    {'G', "000001101"}, {'H', "100001100"}, {'I', "001001100"}, {'J', "000011100"},
    {'K', "100000011"}, {'L', "001000011"}, {'M', "101000010"}, {'N', "000010011"},
    {'O', "100010010"}, {'P', "001010010"}, {'Q', "000000111"}, {'R', "100000110"},
    {'S', "001000110"}, {'T', "000010110"}, {'U', "110000001"}, {'V', "011000001"},
    {'W', "111000000"}, {'X', "010010001"}, {'Y', "110010000"}, {'Z', "011010000"},
    {'-', "010000101"}, {'.', "110000100"}, {' ', "011000100"}, {'$', "010101000"},
    {'/', "010100010"}, {'+', "010001010"}, {'%', "000101010"}, {'*', "010010100"},
};

const char* patternOf(char symbol)
{
    for (const auto& entry : kCode39)
        if (entry.symbol == symbol)
            return entry.pattern;
    return nullptr;
}
}  // namespace

std::vector<int> code39Modules(const std::string& text, int wide)
{
    std::vector<int> modules;
    for (char symbol : text) {
        const char* pattern = patternOf(symbol);
        if (!pattern)
            continue;
        // Added only after the lookup succeeds, so a skipped character leaves no gap behind. Nine
        // elements and one gap make ten entries, which keeps each character starting on a bar:
        // "*A*" gives 9 + 1 + 9 + 1 + 9 = 29 entries.
        if (!modules.empty())
            modules.push_back(1);  // inter-character gap (a space)
        for (int i = 0; i < 9; ++i)
            modules.push_back(pattern[i] == '1' ? wide : 1);
    }
    return modules;
}

}  // namespace plt470sim
