/*
 * Packs a sense key, its two codes and the information word into the 22-byte block the host reads,
 * with the unused bytes left zero.
 */
#include "Sense.h"

namespace plt470sim {

namespace {
constexpr std::uint8_t kResponseCurrent = 0x70;  // fixed format, current error
// Counts the bytes that follow byte 7: 22 - 8 = 14.
constexpr std::uint8_t kAdditionalLength = kSenseLength - 8;
}  // namespace

Bytes Sense::encode() const
{
    Bytes data(kSenseLength, 0);
    data[0] = kResponseCurrent;
    data[2] = key & 0x0F;
    data[3] = static_cast<std::uint8_t>(information >> 24);
    data[4] = static_cast<std::uint8_t>(information >> 16);
    data[5] = static_cast<std::uint8_t>(information >> 8);
    data[6] = static_cast<std::uint8_t>(information);
    data[7] = kAdditionalLength;
    data[12] = asc;
    data[13] = ascq;
    return data;
}

}  // namespace plt470sim
