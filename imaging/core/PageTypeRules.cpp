/*
 * Unpacks levels from packed 32-bit parameters, and builds a 256-entry table by passing each input
 * through a power curve, shifting the result and passing it back.
 */
#include "PageTypeRules.h"

#include <cmath>

namespace orv::pagetype {

namespace {

int32_t ClampLevel(uint32_t value) { return value < 1 ? 1 : value > 7 ? 7 : static_cast<int32_t>(value); }

int32_t ThreeStep(uint32_t value) { return value == 2 ? 3 : value == 3 ? 5 : 2; }

}  // namespace

JudgeLevels LevelsOf(uint32_t v) {
    const uint32_t b2 = (v >> 16) & 0xFF;
    const uint32_t b3 = v >> 24;
    JudgeLevels levels;
    // 0x03020001 has low bits set, so l1 = 3 and l2 = 5; 0x03020000 has none, so they stay 2 and
    // 3.
    levels.fromThreeSteps = (v & 0xFFFF) != 0;
    levels.l1 = levels.fromThreeSteps ? ThreeStep(b2) : ClampLevel(b2);
    levels.l2 = levels.fromThreeSteps ? ThreeStep(b3) : ClampLevel(b3);
    return levels;
}

GrayLevels GrayLevelsOf(uint32_t w) { return {ClampLevel(w >> 24), ClampLevel((w >> 16) & 0xFF)}; }

void ThresholdTable(double yOffset, uint8_t table[256]) {
    for (int i = 0; i < 256; ++i) {
        table[i] = static_cast<uint8_t>(i);
        double v = 347.0 * std::pow(i / 255.0, 0.45454545454545453) - 55.0;
        if (v >= 255) v = 255;
        // These inputs keep the identity entry, and the divisor v - 45 below stays above zero.
        if (v <= 45) continue;
        const double shifted = v - (5.0 / (v - 45.0) + yOffset) * v;
        if (shifted < 0 || i == 0) continue;
        // Inverts the curve above: p is the input level that belongs to the shifted value. The
        // entry is then about i - p, held within 0 to i.
        const double p = 255.0 * std::pow((shifted + 55.0) / 347.0, 2.2);
        const double c = std::trunc((i - p) / i * i + 0.5);
        const double entry = c < i ? c : i;
        table[i] = entry < 0 ? 0 : static_cast<uint8_t>(entry);
    }
}

int32_t FiveMillimetres(int32_t dpi) { return dpi * 50 / 254; }

}  // namespace orv::pagetype
