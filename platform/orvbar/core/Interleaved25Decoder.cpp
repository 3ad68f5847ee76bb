#include <string>
#include <utility>

#include "Decoders.h"
#include "RunPatterns.h"
#include "orv/OrvBarApi.h"

namespace orvbar {
namespace {

// Interleaved 2 of 5: a pair of digits in ten elements, the first digit in
// the five bars, the second in the five spaces, two of each five wide.
// Start: four narrow elements; stop: wide bar, narrow space, narrow bar.
constexpr unsigned kDigits[10] = {0x06, 0x11, 0x09, 0x18, 0x05, 0x14, 0x0C, 0x03, 0x12, 0x0A};
// Shorter symbols are too easily met by chance in text (and the symbology
// carries no check character of its own).
constexpr int kMinDigits = 6;
constexpr int kMaxDigits = 80;

int DigitOf(unsigned pattern) {
    for (int d = 0; d < 10; ++d)
        if (kDigits[d] == pattern) return d;
    return -1;
}

bool Near(double width, double expected) { return width > 0.5 * expected && width < 1.6 * expected; }

}  // namespace

bool DecodeInterleaved25(const LineRuns& runs, int k, SymbologyOptions options, LineHit& hit) {
    const int count = runs.Count();
    if (k + 4 + 10 + 3 >= count) return false;
    const double narrow = RunSum(runs, k, 4) / 4.0;
    for (int j = 0; j < 4; ++j)
        if (!Near(runs.Width(k + j), narrow)) return false;
    if (runs.Width(k - 1) < kQuietModules * narrow) return false;
    std::string digits;
    double wide = 0.0;  // learnt from the first pair
    int pos = k + 4;
    while (true) {
        if (pos + 3 >= count) return false;
        // The stop: a wide bar, then two narrow elements and the quiet zone.
        if (wide > 0.0 && Near(runs.Width(pos), wide) && runs.Width(pos) > 1.4 * narrow &&
            Near(runs.Width(pos + 1), narrow) && Near(runs.Width(pos + 2), narrow) &&
            runs.Width(pos + 3) >= kQuietModules * narrow) {
            hit.end = runs.End(pos + 2);
            break;
        }
        if (pos + 10 >= count || static_cast<int>(digits.size()) >= kMaxDigits) return false;
        unsigned bars = 0, spaces = 0;
        double narrowBars = 0.0, narrowSpaces = 0.0;
        // Every second run: bars at pos, pos+2, ...; spaces at pos+1, pos+3, ...
        int barWidths[5], spaceWidths[5];
        for (int j = 0; j < 5; ++j) {
            barWidths[j] = runs.Width(pos + 2 * j);
            spaceWidths[j] = runs.Width(pos + 2 * j + 1);
        }
        auto classify = [&](const int* widths, unsigned& pattern, double& narrowMean) {
            int order[5] = {0, 1, 2, 3, 4};
            for (int a = 0; a < 5; ++a)
                for (int b = a + 1; b < 5; ++b)
                    if (widths[order[b]] > widths[order[a]]) std::swap(order[a], order[b]);
            const int wideMin = widths[order[1]], narrowMax = widths[order[2]];
            if (wideMin <= narrowMax) return false;
            const double wideMean = (widths[order[0]] + widths[order[1]]) / 2.0;
            narrowMean = (widths[order[2]] + widths[order[3]] + widths[order[4]]) / 3.0;
            if (wideMean < 1.5 * narrowMean || wideMean > 4.0 * narrowMean) return false;
            if (!Near(narrowMean, narrow)) return false;
            if (wide > 0.0 && !Near(wideMean, wide)) return false;
            pattern = 1u << (4 - order[0]) | 1u << (4 - order[1]);
            if (wide == 0.0) wide = wideMean;
            return true;
        };
        if (!classify(barWidths, bars, narrowBars) || !classify(spaceWidths, spaces, narrowSpaces)) return false;
        const int first = DigitOf(bars), second = DigitOf(spaces);
        if (first < 0 || second < 0) return false;
        digits += static_cast<char>('0' + first);
        digits += static_cast<char>('0' + second);
        pos += 10;
    }
    if (static_cast<int>(digits.size()) < kMinDigits) return false;
    if (options.bits & orv::bar::kOptionCheckCharacter) {
        // Weights 3 and 1 from the rightmost digit before the check digit.
        int sum = 0;
        for (size_t i = 0; i + 1 < digits.size(); ++i) {
            const bool three = (digits.size() - 2 - i) % 2 == 0;
            sum += (digits[i] - '0') * (three ? 3 : 1);
        }
        if ((10 - sum % 10) % 10 != digits.back() - '0') return false;
        if (!(options.bits & orv::bar::kOptionKeepCheck)) digits.pop_back();
    }
    hit.symbology = Symbology::Interleaved25;
    hit.text = digits;
    hit.begin = runs.Begin(k);
    return true;
}

}  // namespace orvbar
