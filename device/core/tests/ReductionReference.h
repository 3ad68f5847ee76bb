// The reduction of 8-bit lines as a plain reference, written from the rule
// alone: one sample at a time, 64-bit weighted sums and a division, pixels
// past a line's end read as its last. The core tests and the line_reduction
// fuzz target hold the fast code to it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kestrel::reference {

constexpr uint64_t kUnit = 1000000;

// One channel of one line from `in` pixels to `out`, every `stride` samples;
// sums start at pixel `first` (colour: 1).
inline void ReferenceX(const uint8_t* src, uint8_t* dst, uint32_t in, uint32_t out, uint32_t stride, uint32_t c,
                uint32_t first) {
    const uint64_t step = uint64_t(out) * kUnit / (in - 1);
    dst[c] = src[c];
    uint64_t position = step, sum = 0, weight = 0;
    uint32_t pixel = first;
    for (uint32_t produced = 1; produced < out; ++pixel) {
        const uint64_t value = src[size_t(std::min(pixel, in - 1)) * stride + c];
        if (position >= kUnit) {
            position -= kUnit;
            const uint64_t share = kUnit - position;
            dst[size_t(produced++) * stride + c] = uint8_t((sum + share * value) / (weight + share));
            sum = position * value;
            weight = position;
        } else {
            sum += kUnit * value;
            weight += kUnit;
        }
        position += step;
    }
}

// Lines from `in` to `out`, `samples` bytes each; returns the output lines.
inline std::vector<std::vector<uint8_t>> ReferenceY(const std::vector<std::vector<uint8_t>>& lines, uint32_t in,
                                             uint32_t out) {
    const uint64_t step = in > 1 ? uint64_t(out) * kUnit / (in - 1) : kUnit;
    uint64_t remainder = kUnit - step, weight = 0;
    const size_t samples = lines.empty() ? 0 : lines[0].size();
    std::vector<uint64_t> sums(samples, 0);
    std::vector<std::vector<uint8_t>> result;
    for (const std::vector<uint8_t>& line : lines) {
        remainder += step;
        if (remainder < kUnit) {
            for (size_t i = 0; i < samples; ++i) sums[i] += line[i] * kUnit;
            weight += kUnit;
            continue;
        }
        remainder -= kUnit;
        const uint64_t share = step - remainder, total = weight + share;
        std::vector<uint8_t> produced(samples);
        for (size_t i = 0; i < samples; ++i) {
            produced[i] = total == 0 ? line[i] : uint8_t((sums[i] + share * line[i]) / total);
            sums[i] = remainder * line[i];
        }
        weight = remainder;
        result.push_back(produced);
    }
    return result;
}

}  // namespace kestrel::reference
