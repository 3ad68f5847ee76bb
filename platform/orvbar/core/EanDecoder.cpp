#include <string>

#include "Decoders.h"
#include "RunPatterns.h"

namespace orvbar {
namespace {

// EAN and UPC: four elements a digit, seven modules. The left half starts
// each digit with a space (L or G widths), the right half with a bar (R
// widths, the same as L). G widths are L's reversed.
constexpr uint8_t kLeft[20][4] = {
    {3, 2, 1, 1}, {2, 2, 2, 1}, {2, 1, 2, 2}, {1, 4, 1, 1}, {1, 1, 3, 2},  // L 0-4
    {1, 2, 3, 1}, {1, 1, 1, 4}, {1, 3, 1, 2}, {1, 2, 1, 3}, {3, 1, 1, 2},  // L 5-9
    {1, 1, 2, 3}, {1, 2, 2, 2}, {2, 2, 1, 2}, {1, 1, 4, 1}, {2, 3, 1, 1},  // G 0-4
    {1, 3, 2, 1}, {4, 1, 1, 1}, {2, 1, 3, 1}, {3, 1, 2, 1}, {2, 1, 1, 3}}; // G 5-9
// The parities (bit set: G) of EAN-13's left digits tell its first digit.
constexpr unsigned kFirstDigitParity[10] = {0x00, 0x0B, 0x0D, 0x0E, 0x13, 0x19, 0x1C, 0x15, 0x16, 0x1A};
constexpr double kDigitLimit = 2.6;  // modules off over 4 elements and 3 pairs

bool Near(double width, double expected) { return width > 0.5 * expected && width < 1.6 * expected; }

// Guard bars: n elements of one module each.
bool Guard(const LineRuns& runs, int k, int n, double module) {
    for (int j = 0; j < n; ++j)
        if (!Near(runs.Width(k + j), module)) return false;
    const double sum = RunSum(runs, k, n);
    return sum > 0.7 * n * module && sum < 1.4 * n * module;
}

// Digits of one half from run pos on; `left` allows the G widths.
bool ReadHalf(const LineRuns& runs, int pos, int digits, bool left, double module, std::string& out,
              unsigned& parity) {
    parity = 0;
    for (int d = 0; d < digits; ++d, pos += 4) {
        const double sum = RunSum(runs, pos, 4);
        if (sum < 0.7 * 7 * module || sum > 1.35 * 7 * module) return false;
        const PatternMatch match = MatchPattern(runs, pos, 4, 7, &kLeft[0][0], left ? 20 : 10, kDigitLimit);
        if (match.index < 0) return false;
        out += static_cast<char>('0' + match.index % 10);
        parity = parity << 1 | (match.index >= 10 ? 1u : 0u);
    }
    return true;
}

bool CheckDigitHolds(const std::string& digits) {
    // Weights 3 and 1 alternate from the digit before the check digit leftwards.
    int sum = 0;
    const size_t n = digits.size();
    for (size_t i = 0; i + 1 < n; ++i) sum += (digits[i] - '0') * (((n - 2 - i) % 2 == 0) ? 3 : 1);
    return (10 - sum % 10) % 10 == digits[n - 1] - '0';
}

bool ReadSymbol(const LineRuns& runs, int k, int halfDigits, double module, LineHit& hit) {
    const int count = runs.Count();
    // Guard, left half, middle guard, right half, guard, quiet zone.
    const int last = k + 3 + 4 * halfDigits + 5 + 4 * halfDigits + 3;
    if (last >= count) return false;
    std::string digits;
    unsigned leftParity = 0, rightParity = 0;
    int pos = k + 3;
    if (!ReadHalf(runs, pos, halfDigits, true, module, digits, leftParity)) return false;
    pos += 4 * halfDigits;
    if (!Guard(runs, pos, 5, module)) return false;
    pos += 5;
    if (!ReadHalf(runs, pos, halfDigits, false, module, digits, rightParity)) return false;
    pos += 4 * halfDigits;
    if (!Guard(runs, pos, 3, module) || runs.Width(pos + 3) < kQuietModulesShort * module) return false;
    if (halfDigits == 6) {
        int first = -1;
        for (int d = 0; d < 10; ++d)
            if (kFirstDigitParity[d] == leftParity) first = d;
        if (first < 0) return false;
        digits.insert(digits.begin(), static_cast<char>('0' + first));
        hit.symbology = Symbology::Ean13;
    } else {
        if (leftParity != 0) return false;
        hit.symbology = Symbology::Ean8;
    }
    if (!CheckDigitHolds(digits)) return false;
    hit.text = digits;
    hit.begin = runs.Begin(k);
    hit.end = runs.End(pos + 2);
    return true;
}

}  // namespace

bool DecodeEan(const LineRuns& runs, int k, bool ean13, bool ean8, LineHit& hit) {
    if (k + 3 >= runs.Count()) return false;
    const double module = RunSum(runs, k, 3) / 3.0;
    if (!Guard(runs, k, 3, module) || runs.Width(k - 1) < kQuietModules * module) return false;
    return (ean13 && ReadSymbol(runs, k, 6, module, hit)) || (ean8 && ReadSymbol(runs, k, 4, module, hit));
}

}  // namespace orvbar
