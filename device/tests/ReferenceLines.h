// What the driver must make of the unit's lines, computed here on its own so
// that a fault in the driver's resampling, smoothing or conversion shows: each
// target sample is the weighted mean of the source samples that the reduction
// rule gives it, with the weights listed explicitly rather than accumulated,
// and the smoothing is read straight from its rule.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace kestreltest {

// One source sample and its weight in a target sample.
struct Share {
    uint32_t source;
    uint64_t weight;
};

// Horizontal reduction of d pixels to e (fixed-point unit U): target 0 is
// source 0; target t > 0 is produced at the first source pixel c_t with
// (c_t + 1) x l >= t x U, l = floor(e x U / (d - 1)). With f_t = (c_t + 1) x l
// - t x U, target t takes pixel c_{t-1} with weight f_{t-1} (t > 1), the
// pixels between with weight U and pixel c_t with weight U - f_t.
inline std::vector<std::vector<Share>> HorizontalShares(uint32_t d, uint32_t e) {
    constexpr uint64_t U = 1000000;
    const uint64_t l = uint64_t(e) * U / (d - 1);
    std::vector<std::vector<Share>> shares(e);
    shares[0].push_back({0, 1});
    uint32_t previous = 0;
    uint64_t carry = 0;
    bool first = true;
    uint32_t i = 0;
    for (uint32_t t = 1; t < e; ++t) {
        while ((uint64_t(i) + 1) * l < uint64_t(t) * U) ++i;
        const uint64_t f = (uint64_t(i) + 1) * l - uint64_t(t) * U;
        auto& list = shares[t];
        const uint32_t from = first ? 0 : previous + 1;
        if (!first) list.push_back({previous, carry});
        for (uint32_t k = from; k < i; ++k) list.push_back({k, U});
        list.push_back({i, U - f});
        previous = i;
        carry = f;
        first = false;
        ++i;
    }
    return shares;
}

// Vertical reduction of `source` lines to `target` (unit U, 10000 for 16-bit
// samples): S = floor(target x U / (source - 1)); target t is produced at the
// first line c_t with c_t x S >= t x U; P_t = c_t x S - t x U. Target t takes
// line c_{t-1} with weight P_{t-1}, the lines between with U and line c_t with
// S - P_t. Returns the shares of every target line produced.
inline std::vector<std::vector<Share>> VerticalShares(uint32_t source, uint32_t target, uint64_t U = 1000000) {
    const uint64_t S = uint64_t(target) * U / (source - 1);
    std::vector<std::vector<Share>> shares;
    uint32_t previous = 0;
    uint64_t carry = 0;
    uint32_t c = 0;
    for (uint32_t t = 0;; ++t) {
        while (c < source && uint64_t(c) * S < uint64_t(t) * U) ++c;
        if (c >= source) break;
        const uint64_t P = uint64_t(c) * S - uint64_t(t) * U;
        std::vector<Share> list;
        if (t > 0) {
            list.push_back({previous, carry});
            for (uint32_t k = previous + 1; k < c; ++k) list.push_back({k, U});
        }
        list.push_back({c, S - P});
        shares.push_back(list);
        previous = c;
        carry = P;
        ++c;
    }
    return shares;
}

template <typename Sample>
Sample WeightedMean(const std::vector<Share>& list, const Sample* samples, size_t stride) {
    uint64_t sum = 0, weight = 0;
    for (const Share& s : list) {
        sum += s.weight * samples[s.source * stride];
        weight += s.weight;
    }
    return static_cast<Sample>(weight ? sum / weight : 0);
}

// `lines` device lines of `pixels` x `spp` samples reduced to `outPixels` x
// `outLines` (lines beyond those the rule produces are not made).
template <typename Sample>
std::vector<Sample> ReferenceReduce(const std::vector<Sample>& device, uint32_t pixels, uint32_t lines, uint32_t spp,
                                    uint32_t outPixels, uint32_t outLines, uint64_t unitY = 1000000) {
    std::vector<Sample> across(size_t(outPixels) * spp * lines);
    const auto xs = outPixels < pixels ? HorizontalShares(pixels, outPixels) : std::vector<std::vector<Share>>();
    for (uint32_t y = 0; y < lines; ++y)
        for (uint32_t x = 0; x < outPixels; ++x)
            for (uint32_t c = 0; c < spp; ++c) {
                const Sample* row = device.data() + size_t(y) * pixels * spp + c;
                across[(size_t(y) * outPixels + x) * spp + c] =
                    outPixels < pixels ? WeightedMean(xs[x], row, spp) : row[size_t(x) * spp];
            }
    if (outLines >= lines) return across;
    const size_t bpl = size_t(outPixels) * spp;
    const auto ys = VerticalShares(lines, outLines, unitY);
    std::vector<Sample> out(ys.size() * bpl);
    for (size_t t = 0; t < ys.size(); ++t)
        for (size_t j = 0; j < bpl; ++j) out[t * bpl + j] = WeightedMean(ys[t], across.data() + j, bpl);
    return out;
}

// The smoothing of delivered 8-bit lines: gray (scan mode 2) bytes from the
// second to the third from the end become (previous + next + 6 x self) / 8 when
// the unsmoothed neighbours differ by less than 10; colour (scan mode 4) pixels
// likewise by channel when the neighbours' 3R + 6G + B differ by less than 100.
inline std::vector<uint8_t> ReferenceSmooth(const std::vector<uint8_t>& lines, uint32_t bytesPerLine, int scanMode) {
    std::vector<uint8_t> out = lines;
    const uint32_t spp = scanMode == 4 ? 3 : 1;
    const uint32_t pixels = bytesPerLine / spp;
    for (size_t start = 0; start + bytesPerLine <= lines.size(); start += bytesPerLine) {
        const uint8_t* in = lines.data() + start;
        for (uint32_t x = 1; x + 2 < pixels; ++x) {
            const uint8_t* prev = in + (x - 1) * spp;
            const uint8_t* next = in + (x + 1) * spp;
            const int a = spp == 3 ? 3 * prev[0] + 6 * prev[1] + prev[2] : prev[0];
            const int b = spp == 3 ? 3 * next[0] + 6 * next[1] + next[2] : next[0];
            if (std::abs(a - b) >= (spp == 3 ? 100 : 10)) continue;
            for (uint32_t c = 0; c < spp; ++c)
                out[start + x * spp + c] = static_cast<uint8_t>((prev[c] + next[c] + 6 * in[x * spp + c]) / 8);
        }
    }
    return out;
}

// Lineart: a bit (first pixel in the top bit) per value below 127.
inline std::vector<uint8_t> ReferenceBits(const std::vector<uint8_t>& gray, uint32_t pixels) {
    const uint32_t bytes = pixels / 8;
    const size_t lines = gray.size() / pixels;
    std::vector<uint8_t> out(lines * bytes, 0);
    for (size_t y = 0; y < lines; ++y)
        for (uint32_t x = 0; x < bytes * 8; ++x)
            if (gray[y * pixels + x] < 127) out[y * bytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return out;
}

// 4-bit gray: the top four bits of each value, first pixel in the high nibble.
inline std::vector<uint8_t> ReferenceNibbles(const std::vector<uint8_t>& gray, uint32_t pixels) {
    const uint32_t bytes = pixels * 4 / 8;
    const size_t lines = gray.size() / pixels;
    std::vector<uint8_t> out(lines * bytes, 0);
    for (size_t y = 0; y < lines; ++y)
        for (uint32_t x = 0; x < bytes * 2; ++x)
            out[y * bytes + x / 2] |= static_cast<uint8_t>(x % 2 ? gray[y * pixels + x] >> 4 : gray[y * pixels + x] & 0xF0);
    return out;
}

}  // namespace kestreltest
