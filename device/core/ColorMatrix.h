// The second family's colour matrix: the caller's record (nine coefficients in
// 1/10000) and the unit's 18 bytes (nine words of sign, integer part and a
// fraction in 1/1024).
#pragma once

#include <cstdint>

#include "orv/Abi.h"

namespace kestrel {

#pragma pack(push, 1)
struct ColorMatrixRecord {
    uint16_t Count;            // 3
    int32_t Coefficient[9];    // 1/10000
};
#pragma pack(pop)
ORV_CHECK_SIZE(ColorMatrixRecord, 38);

constexpr uint16_t kColorMatrixCount = 3;
constexpr uint32_t kColorMatrixBytes = 18;
constexpr int32_t kColorMatrixUnit = 10000;
// Integer parts 0 to 3: a magnitude of four or more would reach the sign bit.
constexpr int32_t kColorMatrixLimit = 4 * kColorMatrixUnit;

// The matrix that changes nothing.
ColorMatrixRecord UnityColorMatrix();

// One coefficient as the unit's word: bit 12 sign, bits 10-11 integer part,
// bits 0-9 fraction in 1/1024, truncated. False when |value| is 40000 or more.
bool EncodeMatrixWord(int32_t value, uint16_t& word);
// A word back in 1/10000; bits 13-15 are not the coefficient's. The fraction
// rounds up, so that encoding the result gives the word back.
int32_t DecodeMatrixWord(uint16_t word);

// False (nothing written) when the count is not 3 or a coefficient does not fit.
bool EncodeColorMatrix(const ColorMatrixRecord& record, uint8_t* wire /* 18 bytes */);
ColorMatrixRecord DecodeColorMatrix(const uint8_t* wire /* 18 bytes */);

}  // namespace kestrel
