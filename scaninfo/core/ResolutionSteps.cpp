// The resolution step table: the first row whose limit holds the requested dpi.
#include "AreaRules.h"

namespace orv::area {

namespace {

struct Step {
    int32_t upTo;       // requested dpi up to this
    int32_t scan[3];    // change_res_mode 0 (and unknown), 1, 2
};

constexpr Step kSteps[] = {
    {75, {75, 100, 100}},
    {100, {200, 100, 100}},
    {150, {150, 150, 300}},
    {200, {200, 200, 200}},
    {240, {300, 240, 300}},
    {300, {300, 300, 300}},
    {400, {400, 400, 600}},
    {600, {600, 600, 600}},
};
constexpr int32_t kAbove600 = 1200;

}  // namespace

int32_t ResolutionStep(int32_t mode, int32_t dpi) {
    const int column = (mode == 1 || mode == 2) ? mode : 0;
    for (const Step& step : kSteps)
        if (dpi <= step.upTo) return step.scan[column];
    return kAbove600;
}

}  // namespace orv::area
