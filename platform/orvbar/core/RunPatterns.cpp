/*
 * Judges consecutive run widths in two ways, neither keeping state between calls. MatchPattern
 * scales the runs to modules and looks for the nearest row of a table, while WideNarrow needs no
 * table and splits the runs at the gap between their sorted widths. Both work in small fixed
 * arrays and refuse a longer request.
 */
#include "RunPatterns.h"

#include <algorithm>
#include <cmath>

namespace orvbar {

int RunSum(const LineRuns& runs, int k, int n) { return runs.Begin(k + n) - runs.Begin(k); }

PatternMatch MatchPattern(const LineRuns& runs, int k, int n, int modules, const uint8_t* table, int count,
                          double limit) {
    constexpr int kMaxElements = 8;
    const int sum = RunSum(runs, k, n);
    // A zero sum would divide by zero in the scale, and more than eight elements would overrun
    // `measured`.
    if (sum <= 0 || n > kMaxElements) return {};
    const double scale = static_cast<double>(modules) / sum;
    double measured[kMaxElements];
    for (int j = 0; j < n; ++j) measured[j] = runs.Width(k + j) * scale;
    double best = 1e9, second = 1e9;
    int bestIndex = -1;
    for (int p = 0; p < count; ++p) {
        const uint8_t* pattern = table + p * n;
        double cost = 0.0;
        for (int j = 0; j < n; ++j) {
            cost += std::fabs(measured[j] - pattern[j]);
            // Widths 2.3 and 0.7 against 2 and 1 cost 0.6 as elements but nothing as a pair, since
            // their sum is still 3.
            if (j + 1 < n) cost += std::fabs(measured[j] + measured[j + 1] - pattern[j] - pattern[j + 1]);
        }
        if (cost < best) {
            second = best;
            best = cost;
            bestIndex = p;
        } else if (cost < second) {
            second = cost;
        }
    }
    // Patterns differ by at least one module in two elements (cost 2 and more).
    if (bestIndex < 0 || best > limit || second - best < 0.5) return {};
    return {bestIndex, best};
}

bool WideNarrow(const LineRuns& runs, int k, int n, int wides, unsigned& pattern, double& narrow) {
    constexpr int kMaxElements = 10;
    if (n > kMaxElements || wides >= n) return false;
    int sorted[kMaxElements];
    for (int j = 0; j < n; ++j) {
        // Insertion: at most ten elements.
        int i = j;
        const int w = runs.Width(k + j);
        for (; i > 0 && sorted[i - 1] > w; --i) sorted[i] = sorted[i - 1];
        sorted[i] = w;
    }
    const int narrowMax = sorted[n - wides - 1];
    const int wideMin = sorted[n - wides];
    // Equal widths on both sides of the split leave no gap for a threshold.
    if (wideMin <= narrowMax) return false;
    double narrowSum = 0.0, wideSum = 0.0;
    for (int j = 0; j < n - wides; ++j) narrowSum += sorted[j];
    for (int j = n - wides; j < n; ++j) wideSum += sorted[j];
    narrow = narrowSum / (n - wides);
    const double wide = wideSum / wides;
    // Printed ratios lie from 2:1 to 3:1.
    if (wide < 1.5 * narrow || wide > 4.0 * narrow) return false;
    // With a widest narrow run of 3 and a narrowest wide run of 6, the threshold is 4.5.
    const double threshold = (narrowMax + wideMin) / 2.0;
    pattern = 0;
    int counted = 0;
    for (int j = 0; j < n; ++j) {
        const bool isWide = runs.Width(k + j) > threshold;
        pattern = pattern << 1 | (isWide ? 1u : 0u);
        counted += isWide;
    }
    return counted == wides;
}

}  // namespace orvbar
