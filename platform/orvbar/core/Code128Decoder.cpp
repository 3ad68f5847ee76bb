/*
 * Reads one Code 128 symbol from the runs of a scan line, from the start character at run k to the
 * stop and the quiet zone behind it. DecodeCode128 takes the module width from the start
 * character, collects character values until it meets the stop and verifies the modulo 103 check.
 * Only then does ValuesToText turn the values into text, since a value's meaning depends on the
 * code set in force while the check needs the bare numbers. The hit is complete only when
 * DecodeCode128 returns true.
 */
#include <string>
#include <vector>

#include "Decoders.h"
#include "RunPatterns.h"

namespace orvbar {
namespace {

// Code 128: six elements a character (bar first), eleven modules; values
// 103, 104 and 105 start code sets A, B and C; the stop has seven elements.
constexpr uint8_t kPatterns[106][6] = {
    {2, 1, 2, 2, 2, 2}, {2, 2, 2, 1, 2, 2}, {2, 2, 2, 2, 2, 1}, {1, 2, 1, 2, 2, 3}, {1, 2, 1, 3, 2, 2},
    {1, 3, 1, 2, 2, 2}, {1, 2, 2, 2, 1, 3}, {1, 2, 2, 3, 1, 2}, {1, 3, 2, 2, 1, 2}, {2, 2, 1, 2, 1, 3},
    {2, 2, 1, 3, 1, 2}, {2, 3, 1, 2, 1, 2}, {1, 1, 2, 2, 3, 2}, {1, 2, 2, 1, 3, 2}, {1, 2, 2, 2, 3, 1},
    {1, 1, 3, 2, 2, 2}, {1, 2, 3, 1, 2, 2}, {1, 2, 3, 2, 2, 1}, {2, 2, 3, 2, 1, 1}, {2, 2, 1, 1, 3, 2},
    {2, 2, 1, 2, 3, 1}, {2, 1, 3, 2, 1, 2}, {2, 2, 3, 1, 1, 2}, {3, 1, 2, 1, 3, 1}, {3, 1, 1, 2, 2, 2},
    {3, 2, 1, 1, 2, 2}, {3, 2, 1, 2, 2, 1}, {3, 1, 2, 2, 1, 2}, {3, 2, 2, 1, 1, 2}, {3, 2, 2, 2, 1, 1},
    {2, 1, 2, 1, 2, 3}, {2, 1, 2, 3, 2, 1}, {2, 3, 2, 1, 2, 1}, {1, 1, 1, 3, 2, 3}, {1, 3, 1, 1, 2, 3},
    {1, 3, 1, 3, 2, 1}, {1, 1, 2, 3, 1, 3}, {1, 3, 2, 1, 1, 3}, {1, 3, 2, 3, 1, 1}, {2, 1, 1, 3, 1, 3},
    {2, 3, 1, 1, 1, 3}, {2, 3, 1, 3, 1, 1}, {1, 1, 2, 1, 3, 3}, {1, 1, 2, 3, 3, 1}, {1, 3, 2, 1, 3, 1},
    {1, 1, 3, 1, 2, 3}, {1, 1, 3, 3, 2, 1}, {1, 3, 3, 1, 2, 1}, {3, 1, 3, 1, 2, 1}, {2, 1, 1, 3, 3, 1},
    {2, 3, 1, 1, 3, 1}, {2, 1, 3, 1, 1, 3}, {2, 1, 3, 3, 1, 1}, {2, 1, 3, 1, 3, 1}, {3, 1, 1, 1, 2, 3},
    {3, 1, 1, 3, 2, 1}, {3, 3, 1, 1, 2, 1}, {3, 1, 2, 1, 1, 3}, {3, 1, 2, 3, 1, 1}, {3, 3, 2, 1, 1, 1},
    {3, 1, 4, 1, 1, 1}, {2, 2, 1, 4, 1, 1}, {4, 3, 1, 1, 1, 1}, {1, 1, 1, 2, 2, 4}, {1, 1, 1, 4, 2, 2},
    {1, 2, 1, 1, 2, 4}, {1, 2, 1, 4, 2, 1}, {1, 4, 1, 1, 2, 2}, {1, 4, 1, 2, 2, 1}, {1, 1, 2, 2, 1, 4},
    {1, 1, 2, 4, 1, 2}, {1, 2, 2, 1, 1, 4}, {1, 2, 2, 4, 1, 1}, {1, 4, 2, 1, 1, 2}, {1, 4, 2, 2, 1, 1},
    {2, 4, 1, 2, 1, 1}, {2, 2, 1, 1, 1, 4}, {4, 1, 3, 1, 1, 1}, {2, 4, 1, 1, 1, 2}, {1, 3, 4, 1, 1, 1},
    {1, 1, 1, 2, 4, 2}, {1, 2, 1, 1, 4, 2}, {1, 2, 1, 2, 4, 1}, {1, 1, 4, 2, 1, 2}, {1, 2, 4, 1, 1, 2},
    {1, 2, 4, 2, 1, 1}, {4, 1, 1, 2, 1, 2}, {4, 2, 1, 1, 1, 2}, {4, 2, 1, 2, 1, 1}, {2, 1, 2, 1, 4, 1},
    {2, 1, 4, 1, 2, 1}, {4, 1, 2, 1, 2, 1}, {1, 1, 1, 1, 4, 3}, {1, 1, 1, 3, 4, 1}, {1, 3, 1, 1, 4, 1},
    {1, 1, 4, 1, 1, 3}, {1, 1, 4, 3, 1, 1}, {4, 1, 1, 1, 1, 3}, {4, 1, 1, 3, 1, 1}, {1, 1, 3, 1, 4, 1},
    {1, 1, 4, 1, 3, 1}, {3, 1, 1, 1, 4, 1}, {4, 1, 1, 1, 3, 1}, {2, 1, 1, 4, 1, 2}, {2, 1, 1, 2, 1, 4},
    {2, 1, 1, 2, 3, 2}};
constexpr uint8_t kStop[7] = {2, 3, 3, 1, 1, 1, 2};
constexpr int kStartA = 103, kStartC = 105;
// The code set decides what these mean: 99 is the digit pair 99 in set C, but the switch to set C
// in sets A and B.
constexpr int kCodeC = 99, kCodeB = 100, kCodeA = 101, kFnc1 = 102, kShift = 98;
constexpr int kMaxCharacters = 80;
constexpr double kCharacterLimit = 3.5;  // modules off over 6 elements and 5 pairs
constexpr double kStopLimit = 4.0;

enum class CodeSet { A, B, C };

// The values between start and check character as text.
bool ValuesToText(int start, const std::vector<int>& values, std::string& text) {
    CodeSet set = start == kStartA ? CodeSet::A : start == kStartC ? CodeSet::C : CodeSet::B;
    bool shifted = false;
    for (size_t i = 0; i < values.size(); ++i) {
        const int v = values[i];
        // `set` lasts until a switch, `now` holds for this one value. After a shift in set A,
        // value 65 is read as in set B and gives 'a' (97); the value after it is read in set A
        // again.
        CodeSet now = set;
        if (shifted) now = set == CodeSet::A ? CodeSet::B : CodeSet::A;
        shifted = false;
        if (now == CodeSet::C) {
            if (v < 100) {
                // Two digits are written even for small values: 42 gives "42" and 5 gives "05".
                text += static_cast<char>('0' + v / 10);
                text += static_cast<char>('0' + v % 10);
            } else if (v == kCodeB) set = CodeSet::B;
            else if (v == kCodeA) set = CodeSet::A;
            else if (v == kFnc1) {
                if (i != 0) text += '\x1d';  // FNC1 first marks GS1 data; later it separates fields
            } else return false;
            continue;
        }
        // Sets A and B agree below 64. From 64 to 95, set A holds the control characters 0 to 31
        // and set B the characters 96 to 127.
        if (v < 64) text += static_cast<char>(v + 32);
        else if (v < 96) text += now == CodeSet::A ? static_cast<char>(v - 64) : static_cast<char>(v + 32);
        else if (v == kShift) shifted = true;
        else if (v == kCodeC) set = CodeSet::C;
        else if (v == kCodeB && now == CodeSet::A) set = CodeSet::B;
        else if (v == kCodeA && now == CodeSet::B) set = CodeSet::A;
        else if (v == kFnc1) {
            if (i != 0) text += '\x1d';
        }
        // FNC2, FNC3 and FNC4 carry no characters of their own here.
    }
    // Value 64 in set A is a NUL, which would end a C string early, and a symbol of function
    // values alone leaves no text. Both count as not read.
    return !text.empty() && text.find('\0') == std::string::npos;
}

}  // namespace

bool DecodeCode128(const LineRuns& runs, int k, SymbologyOptions, LineHit& hit) {
    const int count = runs.Count();
    if (k + 6 + 6 + 7 >= count) return false;
    // Most lines hold no symbol: against the three starts only.
    PatternMatch start = MatchPattern(runs, k, 6, 11, &kPatterns[kStartA][0], 3, kCharacterLimit);
    if (start.index < 0) return false;
    // The match was made against the last three rows only, so its 0 to 2 become 103 to 105.
    start.index += kStartA;
    // A start 22 pixels wide gives a module of 2 pixels, the measure for all the widths checked
    // below.
    const double module = RunSum(runs, k, 6) / 11.0;
    if (runs.Width(k - 1) < kQuietModules * module) return false;
    std::vector<int> values;
    int pos = k + 6;
    while (true) {
        if (pos + 7 >= count) return false;
        const int width = RunSum(runs, pos, 6);
        // The stop is tried before the characters, because its seven elements would otherwise be
        // matched as a character of six. Requiring the quiet zone as well keeps a similar stretch
        // inside the symbol from ending it.
        const PatternMatch stop = MatchPattern(runs, pos, 7, 13, kStop, 1, kStopLimit);
        const double stopWidth = RunSum(runs, pos, 7);
        if (stop.index == 0 && stopWidth > 0.75 * 13 * module && stopWidth < 1.3 * 13 * module &&
            runs.Width(pos + 7) >= kQuietModules * module) {
            // Set before the check character is verified, so a failed decode may leave this field
            // changed.
            hit.end = runs.End(pos + 6);
            break;
        }
        // With a module of 2 pixels a character must measure 17 to 28 pixels.
        if (width < 0.75 * 11 * module || width > 1.3 * 11 * module) return false;
        const PatternMatch character = MatchPattern(runs, pos, 6, 11, &kPatterns[0][0], 106, kCharacterLimit);
        // Values from 103 up are start characters, which cannot occur inside a symbol.
        if (character.index < 0 || character.index >= kStartA) return false;
        if (static_cast<int>(values.size()) >= kMaxCharacters) return false;
        values.push_back(character.index);
        pos += 6;
    }
    if (values.size() < 2) return false;  // at least one character and the check character
    const int check = values.back();
    values.pop_back();
    // The start counts once and each value by its position from 1. Start B (104) followed by 33
    // sums to 137, and 137 % 103 = 34 must be the check character.
    long sum = start.index;
    for (size_t i = 0; i < values.size(); ++i) sum += static_cast<long>(i + 1) * values[i];
    if (sum % 103 != check) return false;
    std::string text;
    if (!ValuesToText(start.index, values, text)) return false;
    hit.symbology = Symbology::Code128;
    hit.text = text;
    hit.begin = runs.Begin(k);
    return true;
}

}  // namespace orvbar
