// The tone curves of the gamma steps: brightness and contrast as the scan
// settings give them, the brightness offset and the 256-entry tables of both
// curve versions. Portable: no Windows header.
#pragma once

#include <cstdint>

namespace orv::tone {

constexpr int32_t kContrastLevels = 7;

// Brightness: 0 or less is 128, above 255 is 255.
int32_t BrightnessLevel(int32_t brightness);
// Contrast index 1..7: 0 or less is 4, 1..7 themselves, above 7 C x 7 / 255 + 1.
int32_t ContrastIndex(int32_t contrast);

// The offset O from the brightness and the three Z keys. A zero divisor on
// the side the brightness selects (Zh = Zm above 127, Zm = Zl below 128)
// takes d = 0 for that side instead of dividing by zero.
double BrightnessOffset(int32_t brightness, int32_t zHigh, int32_t zMid, int32_t zLow);

// The keys of [PFS_Color], [PFS_Gray] and [PFS_Dither].
struct ToneKeys {
    uint32_t k = 388;
    int32_t zHigh = 123, zMid = -4, zLow = -131;
    double k2 = 2.2;
    double k1[kContrastLevels] = {0.7, 0.8, 0.9, 1.0, 1.2, 1.4, 1.6};
    double d[kContrastLevels] = {82, 54, 27, 0, -54, -109, -163};
    double z1 = -132;
};

// The keys of [PFS_Bin].
struct BinaryKeys {
    uint32_t k = 255;
    double k1 = 1.0;
    double d = 0;
    double k2[kContrastLevels] = {0.3, 0.5, 0.7, 1.0, 1.5, 2.0, 3.0};
    double z[kContrastLevels] = {0, 0, 0, 0, -10, -10, -10};
};

enum class Curve {
    First,         // colour, gray and dither, first version
    SecondWithToe, // colour and gray, second version: a toe of slope 1 below input 26
    Second,        // dither, second version
};

// Clamped to 0..255, then truncated.
uint8_t TableEntry(double value);

// Brightness and contrast as the scan settings answer them (not yet levelled).
void ToneTable(Curve curve, const ToneKeys& keys, int32_t brightness, int32_t contrast, uint8_t table[256]);
void BinaryTable(const BinaryKeys& keys, int32_t contrast, uint8_t table[256]);

// The first input the table maps to 255; 128 when none does.
uint8_t FirstWhiteInput(const uint8_t table[256]);

}  // namespace orv::tone
