/*
 * Integer arithmetic for line bytes, block heights and 150 dpi lengths: divisions truncate, and
 * the two resolution conversions multiply in 64 bits first.
 */
#include "BlockGeometry.h"

#include <algorithm>

namespace glassbed {

namespace {

constexpr int32_t kTenthMillimetresPerInch = 254;
constexpr int32_t kRoundLines = 100;
constexpr int32_t kBackResolution = 150;

}  // namespace

int32_t ScanLineBytes(int32_t width, int32_t bpp) { return bpp == 24 ? width * 3 : width; }

int32_t BlockLines(int32_t lines, int32_t yres, bool round) {
    // 100 mm = 1000 / 254 inch.
    const int64_t hundredMm = static_cast<int64_t>(yres) * 1000 / kTenthMillimetresPerInch;
    int32_t block = static_cast<int32_t>(std::min<int64_t>(lines, hundredMm));
    // 1181 % 100 is 81, so 1181 becomes 1100; blocks of 100 lines or fewer skip this and cannot be
    // cut to 0.
    if (round && block > kRoundLines) block -= block % kRoundLines;
    return block;
}

int32_t At150Dpi(int32_t length, int32_t unit) {
    if (unit == 0) return 0;
    return static_cast<int32_t>(static_cast<int64_t>(length) * kBackResolution / unit);
}

}  // namespace glassbed
