/*
 * Reads one Code 39 symbol from the runs of a scan line, character by character between the start
 * and stop patterns. DecodeCode39 measures the start to get the narrow width and the character
 * width that later characters are held against. It gathers the text and the character values side
 * by side, then applies the options in a fixed order: check character first, Full ASCII expansion
 * second.
 */
#include <cstring>
#include <string>

#include "Decoders.h"
#include "RunPatterns.h"
#include "orv/OrvBarApi.h"

namespace orvbar {
namespace {

// Code 39: nine elements a character (bar first), three of them wide, then a
// narrow gap. Wide elements as bits, the first element highest.
constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
// In the order of kAlphabet, so an index here is both the character's value and its place there.
// 0x034 is 000110100 in binary: elements 4, 5 and 7 of '0' are wide.
constexpr unsigned kPatterns[] = {
    0x034, 0x121, 0x061, 0x160, 0x031, 0x130, 0x070, 0x025, 0x124, 0x064,  // 0-9
    0x109, 0x049, 0x148, 0x019, 0x118, 0x058, 0x00D, 0x10C, 0x04C, 0x01C,  // A-J
    0x103, 0x043, 0x142, 0x013, 0x112, 0x052, 0x007, 0x106, 0x046, 0x016,  // K-T
    0x181, 0x0C1, 0x1C0, 0x091, 0x190, 0x0D0,                              // U-Z
    0x085, 0x184, 0x0C4, 0x0A8, 0x0A2, 0x08A, 0x02A};                      // - . space $ / + %
constexpr unsigned kStartStop = 0x094;
constexpr int kMaxCharacters = 80;

// Gives the character value 0 to 42, -2 for the start/stop pattern and -1 for a pattern that is no
// character.
int CharacterOf(unsigned pattern) {
    for (int i = 0; i < static_cast<int>(sizeof(kPatterns) / sizeof(kPatterns[0])); ++i)
        if (kPatterns[i] == pattern) return i;
    return pattern == kStartStop ? -2 : -1;
}

// Full ASCII: $, %, / and + shift the letter after them.
bool ExpandFullAscii(const std::string& in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c != '$' && c != '%' && c != '/' && c != '+') {
            out += c;
            continue;
        }
        // A shift character at the very end has no letter to act on, so the text is refused.
        if (i + 1 >= in.size()) return false;
        const char n = in[++i];
        // Each pair becomes one character: "$A" gives 1, "+A" gives 'a', "/A" gives '!' and "%F"
        // gives ';'. Pairs outside these ranges fail the whole text.
        if (c == '$' && n >= 'A' && n <= 'Z') out += static_cast<char>(n - 'A' + 1);
        else if (c == '+' && n >= 'A' && n <= 'Z') out += static_cast<char>(n - 'A' + 'a');
        else if (c == '/' && n >= 'A' && n <= 'O') out += static_cast<char>(n - 'A' + '!');
        else if (c == '/' && n == 'Z') out += ':';
        else if (c == '%' && n >= 'A' && n <= 'E') out += static_cast<char>(n - 'A' + 27);
        else if (c == '%' && n >= 'F' && n <= 'J') out += static_cast<char>(n - 'F' + ';');
        else if (c == '%' && n >= 'K' && n <= 'O') out += static_cast<char>(n - 'K' + '[');
        else if (c == '%' && n >= 'P' && n <= 'T') out += static_cast<char>(n - 'P' + '{');
        else if (c == '%' && n == 'U') return false;  // NUL cannot travel in a text
        else if (c == '%' && n == 'V') out += '@';
        else if (c == '%' && n == 'W') out += '`';
        else if (c == '%' && n >= 'X' && n <= 'Z') out += '\x7f';
        else return false;
    }
    return true;
}

}  // namespace

bool DecodeCode39(const LineRuns& runs, int k, SymbologyOptions options, LineHit& hit) {
    const int count = runs.Count();
    unsigned pattern = 0;
    double narrow = 0.0;
    if (k + 10 >= count || !WideNarrow(runs, k, 9, 3, pattern, narrow) || pattern != kStartStop) return false;
    if (runs.Width(k - 1) < kQuietModules * narrow) return false;
    const int startWidth = RunSum(runs, k, 9);
    std::string text;
    std::string values;  // character values, for the check character
    int pos = k + 9;     // the gap after a character
    while (true) {
        const double gap = runs.Width(pos);
        // The gap belongs to no character, so it has its own limit. Run pos + 10 is the white run
        // after the next character and must exist for the stop's quiet zone test.
        if (gap > 4.0 * narrow || pos + 10 >= count) return false;
        const int first = pos + 1;
        const int width = RunSum(runs, first, 9);
        // Every character has three wide and six narrow elements, so widths should agree: a start
        // of 45 pixels allows 34 to 58.
        if (width < 0.75 * startWidth || width > 1.3 * startWidth) return false;
        double charNarrow = 0.0;
        if (!WideNarrow(runs, first, 9, 3, pattern, charNarrow)) return false;
        const int value = CharacterOf(pattern);
        if (value == -1) return false;
        if (value == -2) {
            if (text.empty() || runs.Width(first + 9) < kQuietModules * narrow) return false;
            hit.end = runs.End(first + 8);
            break;
        }
        if (static_cast<int>(text.size()) >= kMaxCharacters) return false;
        text += kAlphabet[value];
        values += static_cast<char>(value);
        pos = first + 9;
    }
    if (options.bits & orv::bar::kOptionCheckCharacter) {
        if (text.size() < 2) return false;
        // The values before the last, summed modulo 43, must equal the last: A (10) and B (11)
        // give 21, so L must follow.
        int sum = 0;
        for (size_t i = 0; i + 1 < values.size(); ++i) sum += values[i];
        if (sum % 43 != values.back()) return false;
        // Dropped before the expansion, where a check character such as '+' would be taken for a
        // shift without a letter.
        if (!(options.bits & orv::bar::kOptionKeepCheck)) text.pop_back();
    }
    if (options.bits & orv::bar::kOptionFullAscii) {
        std::string expanded;
        if (!ExpandFullAscii(text, expanded)) return false;
        text = expanded;
    }
    hit.symbology = Symbology::Code39;
    hit.text = text;
    hit.begin = runs.Begin(k);
    return true;
}

}  // namespace orvbar
