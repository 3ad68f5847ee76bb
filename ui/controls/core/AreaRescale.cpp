/*
 * Converts area values between pixels and 1/1200 inch in integer arithmetic, one function each
 * way.
 */
#include "AreaRescale.h"

namespace orv::ui {

namespace {
constexpr int64_t kTenthMillimetresPerInch = 254;
}

int32_t PixelsToAreaUnits(int32_t pixels, int32_t dpi) {
    // Widened before multiplying: 2,000,000 pixels times 1200 is 2.4e9, past the 32-bit range.
    const int64_t v = pixels;
    const int64_t r = dpi;
    if ((2 * v) % r == 0) return static_cast<int32_t>(v * kAreaUnitsPerInch / r);
    const int64_t millimetres = (v + 1) * kTenthMillimetresPerInch / (10 * r);
    return static_cast<int32_t>(millimetres * 10 * kAreaUnitsPerInch / kTenthMillimetresPerInch);
}

int32_t AreaUnitsToPixels(int32_t units, int32_t dpi) {
    return static_cast<int32_t>(static_cast<int64_t>(dpi) * units / kAreaUnitsPerInch);
}

}  // namespace orv::ui
