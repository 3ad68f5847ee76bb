// What the driver must make of the unit's lines, computed here on its own so
// that a fault in the driver's resampling, smoothing or conversion shows: each
// target sample is the weighted mean of the source samples that the reduction
// rule gives it, with the weights listed explicitly rather than accumulated,
// and the smoothing is read straight from its rule.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace kestreltest {

// One source sample and its weight in a target sample.
struct Share {
    uint32_t source;
    uint64_t weight;
};

// The flatbed's reduction of `device` unit pixels (or lines) at D dpi to
// `asked` at X dpi, both sampled from the window's corner, which the unit
// delivers first or last (`cornerLast`): the asked pixel at the corner is the
// unit's pixel there; every other asked pixel t is the mean of the unit pixels
// j whose cells [j - 1/2, j + 1/2) meet its box, one asked pixel wide and
// centred t x D / X unit pixels from the corner, each weighed by the length
// they share (counted here in 1/(2X) of a unit pixel, whole numbers). The
// unit's first and last pixels stand for anything beyond them.
inline std::vector<std::vector<Share>> WindowShares(uint32_t device, uint32_t asked, uint32_t X, uint32_t D,
                                                    bool cornerLast) {
    std::vector<std::vector<Share>> shares(asked);
    for (uint32_t t = 0; t < asked; ++t) {
        const int64_t fromCorner = cornerLast ? int64_t(asked) - 1 - t : t;
        if (fromCorner == 0) {
            shares[t].push_back({cornerLast ? device - 1 : 0, 1});
            continue;
        }
        const int64_t cornerAt = cornerLast ? 2 * int64_t(X) * (device - 1) : 0;
        const int64_t centre = cornerAt + (cornerLast ? -2 : 2) * fromCorner * int64_t(D);
        const int64_t boxFrom = centre - D, boxTo = centre + D;
        for (uint32_t j = 0; j < device; ++j) {
            const int64_t cellFrom = j == 0 ? boxFrom : (2 * int64_t(j) - 1) * X;
            const int64_t cellTo = j + 1 == device ? boxTo : (2 * int64_t(j) + 1) * X;
            const int64_t shared = std::min(boxTo, cellTo) - std::max(boxFrom, cellFrom);
            if (shared > 0) shares[t].push_back({j, uint64_t(shared)});
        }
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

// `lines` device lines of `pixels` x `spp` samples at `deviceDpi` reduced to
// `outPixels` x `outLines` at `dpi` (square pixels), as the flatbed does with
// the lines of a glass window (the corner last both ways) or, `sheet`, of a
// feeder page (first both ways).
template <typename Sample>
std::vector<Sample> ReferenceReduce(const std::vector<Sample>& device, uint32_t pixels, uint32_t lines, uint32_t spp,
                                    uint32_t outPixels, uint32_t outLines, uint32_t dpi, uint32_t deviceDpi,
                                    bool sheet = false) {
    std::vector<Sample> across(size_t(outPixels) * spp * lines);
    const auto xs = WindowShares(pixels, outPixels, dpi, deviceDpi, !sheet);
    for (uint32_t y = 0; y < lines; ++y)
        for (uint32_t x = 0; x < outPixels; ++x)
            for (uint32_t c = 0; c < spp; ++c) {
                const Sample* row = device.data() + size_t(y) * pixels * spp + c;
                across[(size_t(y) * outPixels + x) * spp + c] = WeightedMean(xs[x], row, spp);
            }
    const size_t bpl = size_t(outPixels) * spp;
    const auto ys = WindowShares(lines, outLines, dpi, deviceDpi, !sheet);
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
