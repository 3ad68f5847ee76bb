/*
 * Converts the colour matrix between the caller's decimal coefficients and the unit's big-endian
 * words; the whole-matrix functions run the single-word ones over the nine coefficients.
 */
#include "ColorMatrix.h"

#include "ByteOrder.h"

namespace kestrel {

namespace {
constexpr uint16_t kSignBit = 0x1000;
constexpr uint32_t kFractionSteps = 1024;
constexpr uint16_t kWordBits = 0x1FFF;
}  // namespace

ColorMatrixRecord UnityColorMatrix() {
    ColorMatrixRecord r{};
    r.Count = kColorMatrixCount;
    // Indices 0, 4 and 8 are the diagonal.
    for (int i = 0; i < 3; ++i) r.Coefficient[4 * i] = kColorMatrixUnit;
    return r;
}

bool EncodeMatrixWord(int32_t value, uint16_t& word) {
    // 64 bits let the lowest int32_t be negated.
    const int64_t magnitude = value < 0 ? -int64_t(value) : int64_t(value);
    if (magnitude >= kColorMatrixLimit) return false;
    const uint32_t whole = uint32_t(magnitude / kColorMatrixUnit);
    // For -12345 the whole part is 1 and the fraction 2345 x 1024 / 10000 = 240, giving 0x14F0.
    const uint32_t fraction = uint32_t(magnitude % kColorMatrixUnit) * kFractionSteps / kColorMatrixUnit;
    word = uint16_t((value < 0 ? kSignBit : 0) | whole << 10 | fraction);
    return true;
}

int32_t DecodeMatrixWord(uint16_t word) {
    const uint32_t whole = (word >> 10) & 3;
    const uint32_t fraction = word & (kFractionSteps - 1);
    // 0x14F0 decodes to -12344, which encodes to 0x14F0 again.
    const int32_t magnitude =
        int32_t(whole * kColorMatrixUnit + (fraction * kColorMatrixUnit + kFractionSteps - 1) / kFractionSteps);
    return (word & kSignBit) ? -magnitude : magnitude;
}

bool EncodeColorMatrix(const ColorMatrixRecord& record, uint8_t* wire) {
    if (record.Count != kColorMatrixCount) return false;
    // The words are collected here first, so a refused coefficient leaves `wire` untouched.
    uint16_t words[9];
    for (int i = 0; i < 9; ++i)
        if (!EncodeMatrixWord(record.Coefficient[i], words[i])) return false;
    for (int i = 0; i < 9; ++i) StoreBe16(wire + 2 * i, words[i]);
    return true;
}

ColorMatrixRecord DecodeColorMatrix(const uint8_t* wire) {
    ColorMatrixRecord r{};
    r.Count = kColorMatrixCount;
    for (int i = 0; i < 9; ++i) r.Coefficient[i] = DecodeMatrixWord(uint16_t(LoadBe16(wire + 2 * i) & kWordBits));
    return r;
}

}  // namespace kestrel
