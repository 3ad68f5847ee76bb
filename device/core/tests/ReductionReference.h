// The reduction of lines as a plain reference, written from the rule alone:
// one sample at a time, 64-bit weighted sums and a division, pixels past a
// line's end read as its last. Samples of 8 bits or of 16 (host order; these
// average down in a smaller unit). The core tests, the line_reduction fuzz
// target and the kestrel_lines bench hold the fast code to it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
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

// The flatbed's reduction to the window (WindowReduction.h), written from its
// rule: `device` unit pixels (or lines) at D dpi to `asked` at X dpi, the
// window's corner first or last. The asked pixel at the corner is the unit
// pixel there; asked pixel t, m pixels from the corner, is the mean of the
// unit pixels whose cells [j - 1/2, j + 1/2) meet [m - 1/2, m + 1/2) x D / X
// from the corner's unit pixel, weighed by the length they share (in 1/(2X)
// of a unit pixel); the first and last cells reach on without end. Returns
// each asked pixel's (unit pixel, weight) pairs.
inline std::vector<std::vector<std::pair<uint32_t, uint64_t>>> WindowWeights(uint32_t device, uint32_t asked,
                                                                            uint32_t X, uint32_t D, bool cornerLast) {
    std::vector<std::vector<std::pair<uint32_t, uint64_t>>> weights(asked);
    for (uint32_t t = 0; t < asked; ++t) {
        const int64_t m = cornerLast ? int64_t(asked) - 1 - t : t;
        const uint32_t cornerPixel = cornerLast ? device - 1 : 0;
        if (m == 0) {
            weights[t].push_back({cornerPixel, 1});
            continue;
        }
        const int64_t centre = 2 * int64_t(X) * cornerPixel + (cornerLast ? -1 : 1) * 2 * m * int64_t(D);
        for (uint32_t j = 0; j < device; ++j) {
            const int64_t from = std::max<int64_t>(centre - D, j == 0 ? INT64_MIN / 4 : (2 * int64_t(j) - 1) * X);
            const int64_t to = std::min<int64_t>(centre + D, j + 1 == device ? INT64_MAX / 4 : (2 * int64_t(j) + 1) * X);
            if (to > from) weights[t].push_back({j, uint64_t(to - from)});
        }
    }
    return weights;
}

// One line (`stride` samples a pixel) through those weights.
template <typename Sample>
inline void ReferenceWindowX(const Sample* src, Sample* dst, uint32_t device, uint32_t asked, uint32_t X, uint32_t D,
                             bool cornerLast, uint32_t stride) {
    const auto weights = WindowWeights(device, asked, X, D, cornerLast);
    for (uint32_t t = 0; t < asked; ++t)
        for (uint32_t c = 0; c < stride; ++c) {
            uint64_t sum = 0, total = 0;
            for (const auto& [j, w] : weights[t]) {
                sum += w * src[size_t(j) * stride + c];
                total += w;
            }
            dst[size_t(t) * stride + c] = Sample(sum / total);
        }
}

// Whole lines through those weights.
template <typename Sample>
inline std::vector<std::vector<Sample>> ReferenceWindowY(const std::vector<std::vector<Sample>>& lines, uint32_t asked,
                                                         uint32_t X, uint32_t D, bool cornerLast) {
    const auto weights = WindowWeights(uint32_t(lines.size()), asked, X, D, cornerLast);
    const size_t samples = lines.empty() ? 0 : lines[0].size();
    std::vector<std::vector<Sample>> result(asked, std::vector<Sample>(samples));
    for (uint32_t t = 0; t < asked; ++t)
        for (size_t i = 0; i < samples; ++i) {
            uint64_t sum = 0, total = 0;
            for (const auto& [j, w] : weights[t]) {
                sum += w * lines[j][i];
                total += w;
            }
            result[t][i] = Sample(sum / total);
        }
    return result;
}

}  // namespace kestrel::reference
