/*
 * Builds 256-entry lookup tables from key values and user settings. Brightness and contrast are
 * first brought into range, then each input level goes through a power curve with gain and offset,
 * and TableEntry limits the result to a byte. FirstWhiteInput searches a finished table.
 */
#include "ToneCurves.h"

#include <cmath>

namespace orv::tone {

int32_t BrightnessLevel(int32_t brightness) {
    if (brightness <= 0) return 128;
    return brightness > 255 ? 255 : brightness;
}

int32_t ContrastIndex(int32_t contrast) {
    // Small values are taken as the index itself and larger ones are scaled: 128 gives 896 / 255 +
    // 1 = 4. The result counts from 1, so callers subtract 1 before indexing.
    int32_t index = contrast <= 0 ? 4 : contrast <= kContrastLevels ? contrast : contrast * 7 / 255 + 1;
    if (index < 1) index = 1;
    return index > kContrastLevels ? kContrastLevels : index;
}

double BrightnessOffset(int32_t brightness, int32_t zHigh, int32_t zMid, int32_t zLow) {
    if (brightness >= 128) {
        // Equal keys would divide by zero, so the slope becomes 0 and the offset is then zHigh for
        // this whole range.
        const int32_t d = zHigh == zMid ? 0 : 127 / (zHigh - zMid);
        return zHigh - 255.0 * d + static_cast<double>(brightness) * d;
    }
    const int32_t d = zMid == zLow ? 0 : 127 / (zMid - zLow);
    return static_cast<double>(zLow) - d + static_cast<double>(brightness) * d;
}

uint8_t TableEntry(double value) {
    if (!(value > 0)) return 0;  // also NaN
    if (value > 255) return 255;
    // The cast drops the fraction; callers that want rounding add 0.5 first.
    return static_cast<uint8_t>(value);
}

namespace {

// A power whose base is negative gives an entry of 0 in the second version.
double PowerOrNothing(double base, double exponent, bool* negative) {
    *negative = base < 0;
    return *negative ? 0 : std::pow(base, exponent);
}

}  // namespace

void ToneTable(Curve curve, const ToneKeys& keys, int32_t brightness, int32_t contrast, uint8_t table[256]) {
    const int32_t b = BrightnessLevel(brightness);
    const int32_t c = ContrastIndex(contrast) - 1;
    const double gain = static_cast<double>(keys.k) * keys.k1[c];
    const double exponent = 1.0 / keys.k2;
    const double offset = BrightnessOffset(b, keys.zHigh, keys.zMid, keys.zLow) + keys.d[c];
    for (int i = 0; i < 256; ++i) {
        if (curve == Curve::First) {
            table[i] = TableEntry(gain * std::pow(i / 255.0, exponent) + offset + 0.5);
            continue;
        }
        // Up to input 25 the power is held at its value for 25 and the result falls by one per
        // level, so input 20 lies 5 below. At 25 both formulas agree, which joins the two parts
        // without a step.
        const bool toe = curve == Curve::SecondWithToe && i <= 25;
        const double base = toe ? (offset + 25) / 255.0 : (i + offset) / 255.0;
        bool negative = false;
        const double power = PowerOrNothing(base, exponent, &negative);
        // Leaves before z1 is added, so the entry is 0 whatever z1 is.
        if (negative) {
            table[i] = 0;
            continue;
        }
        const double value = gain * power + keys.z1;
        table[i] = TableEntry(toe ? i - 25 + value : value);
    }
}

void BinaryTable(const BinaryKeys& keys, int32_t contrast, uint8_t table[256]) {
    const int32_t c = ContrastIndex(contrast) - 1;
    const double gain = keys.k1 * static_cast<double>(keys.k);
    const double exponent = 1.0 / keys.k2[c];
    for (int i = 0; i < 256; ++i)
        table[i] = TableEntry(gain * std::pow(i / 255.0, exponent) + keys.z[c] + keys.d + 0.5);
}

uint8_t FirstWhiteInput(const uint8_t table[256]) {
    for (int i = 0; i < 256; ++i)
        if (table[i] == 255) return static_cast<uint8_t>(i);
    // Also the answer when no entry reaches 255, so callers cannot tell that case from a table
    // that first does so at 128.
    return 128;
}

}  // namespace orv::tone
