// The 32-bit item data of the settings combo boxes: a tag number in the low
// word and the value to write in the high word; the plain scan modes keep 0 in
// the low word and the image format in the high word (samples per pixel in
// bits 16 to 23, bits per sample in bits 24 to 31).
#pragma once

#include <cstdint>

namespace orv::ui {

constexpr uint32_t MakeItemValue(uint16_t tag, uint16_t value) {
    return (static_cast<uint32_t>(value) << 16) | tag;
}
constexpr uint32_t MakeFormatValue(uint8_t samples, uint8_t bits) {
    return (static_cast<uint32_t>(bits) << 24) | (static_cast<uint32_t>(samples) << 16);
}
constexpr uint16_t ItemTag(uint32_t item) { return static_cast<uint16_t>(item & 0xFFFF); }
constexpr uint16_t ItemHigh(uint32_t item) { return static_cast<uint16_t>(item >> 16); }
constexpr uint8_t ItemSamples(uint32_t item) { return static_cast<uint8_t>(item >> 16); }
constexpr uint8_t ItemBits(uint32_t item) { return static_cast<uint8_t>(item >> 24); }

// Whether an item stands for the wanted value: same low word, and for a tag
// item the same high word, for a format item the same samples and bits.
constexpr bool ItemMatches(uint32_t item, uint32_t wanted) {
    if (ItemTag(item) != ItemTag(wanted)) return false;
    if (ItemTag(wanted) != 0) return ItemHigh(item) == ItemHigh(wanted);
    return ItemSamples(item) == ItemSamples(wanted) && ItemBits(item) == ItemBits(wanted);
}

// A resolution choice {numerator, denominator} in dots per inch: the quotient,
// or the numerator itself when the denominator is 0.
constexpr int32_t ResolutionOf(int32_t numerator, int32_t denominator) {
    return denominator == 0 ? numerator : numerator / denominator;
}

}  // namespace orv::ui
