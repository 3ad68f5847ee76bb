// Measuring runs against the element widths of symbol characters, shared by
// the decoders.
#pragma once

#include <cstdint>

#include "LineRuns.h"

namespace orvbar {

// Quiet zones counted in narrow modules; the symbologies ask for 10 (EAN and
// UPC 7 on the right), and a little is lost to measuring.
constexpr double kQuietModules = 7.0;
constexpr double kQuietModulesShort = 5.0;  // the right side of EAN and UPC

int RunSum(const LineRuns& runs, int k, int n);

struct PatternMatch {
    int index = -1;     // -1: nothing close enough
    double cost = 0.0;  // modules off, summed over elements and neighbouring pairs
};

// Runs k .. k+n-1 against `count` patterns of n element widths each (rows of
// `table`), every pattern `modules` wide. The cost counts each element and
// each pair of neighbouring elements, so that ink spread (bars wider, spaces
// narrower by the same amount) costs little; the best pattern counts when its
// cost stays below `limit` and it stands clear of the next best.
PatternMatch MatchPattern(const LineRuns& runs, int k, int n, int modules, const uint8_t* table, int count,
                          double limit);

// Runs k .. k+n-1 as narrow (0) and wide (1), `wides` of them wide: a bit per
// run, the first run in the highest bit. False when the wide ones do not stand
// clear of the narrow ones. `narrow` is the mean narrow width.
bool WideNarrow(const LineRuns& runs, int k, int n, int wides, unsigned& pattern, double& narrow);

}  // namespace orvbar
