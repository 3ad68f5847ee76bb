// The reduction of lines as a plain reference, written from the rule alone:
// one sample at a time, 64-bit weighted sums and a division, pixels past a
// line's end read as its last. Samples of 8 bits or of 16 (host order; these
// average down in a smaller unit). The core tests, the line_reduction fuzz
// target and the kestrel_lines bench hold the fast code to it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kestrel::reference {

constexpr uint64_t kUnit = 1000000;
constexpr uint64_t kUnit16 = 10000;  // the vertical unit of 16-bit samples

// One channel of one line from `in` pixels to `out`, every `stride` samples;
// sums start at pixel `first` (colour: 1).
template <typename Sample>
inline void ReferenceX(const Sample* src, Sample* dst, uint32_t in, uint32_t out, uint32_t stride, uint32_t c,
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
            dst[size_t(produced++) * stride + c] = Sample((sum + share * value) / (weight + share));
            sum = position * value;
            weight = position;
        } else {
            sum += kUnit * value;
            weight += kUnit;
        }
        position += step;
    }
}

// Lines from `in` to `out`, `samples` each; returns the output lines.
template <typename Sample>
inline std::vector<std::vector<Sample>> ReferenceY(const std::vector<std::vector<Sample>>& lines, uint32_t in,
                                                   uint32_t out, uint64_t unit = kUnit) {
    const uint64_t step = in > 1 ? uint64_t(out) * unit / (in - 1) : unit;
    uint64_t remainder = unit - step, weight = 0;
    const size_t samples = lines.empty() ? 0 : lines[0].size();
    std::vector<uint64_t> sums(samples, 0);
    std::vector<std::vector<Sample>> result;
    for (const std::vector<Sample>& line : lines) {
        remainder += step;
        if (remainder < unit) {
            for (size_t i = 0; i < samples; ++i) sums[i] += line[i] * unit;
            weight += unit;
            continue;
        }
        remainder -= unit;
        const uint64_t share = step - remainder, total = weight + share;
        std::vector<Sample> produced(samples);
        for (size_t i = 0; i < samples; ++i) {
            produced[i] = total == 0 ? line[i] : Sample((sums[i] + share * line[i]) / total);
            sums[i] = remainder * line[i];
        }
        weight = remainder;
        result.push_back(produced);
    }
    return result;
}

}  // namespace kestrel::reference
