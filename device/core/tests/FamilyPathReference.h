// The second family's delivered page worked from its rules alone, for the
// tests: each device pixel repeated k times across (gray repeats the byte
// after it, as the enlargement reads it) and each line k times down; across
// to the caller's pixels (equal counts copied, fewer pixels repeating the
// last, more averaged by the plain reduction reference); down by the plain
// vertical reference; lineart set where the gray is below 127. Without
// resampling the line is copied.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "LineResampling.h"
#include "ReductionReference.h"
#include "ScanPathPlan.h"

namespace kestreltest {

// Pixel x of an enlarged line: device pixel x / k (gray: the byte after it);
// the pixels past the whole groups repeat the pixel after the last group.
inline std::vector<uint8_t> Enlarged(const uint8_t* line, uint32_t outPixels, uint32_t k, uint32_t channels) {
    std::vector<uint8_t> out(size_t(outPixels) * channels);
    const uint32_t groups = outPixels / k;
    for (uint32_t x = 0; x < outPixels; ++x) {
        const uint32_t group = std::min(x / k, groups);
        for (uint32_t c = 0; c < channels; ++c)
            out[size_t(x) * channels + c] = channels == 3 ? line[group * 3 + c] : line[group + 1];
    }
    return out;
}

// Across to the caller's pixels: equal counts copy, fewer pixels repeat the
// last, more are averaged (colour sums from the second pixel, gray from the first).
inline std::vector<uint8_t> Across(const std::vector<uint8_t>& line, uint32_t pixels, uint32_t outPixels, uint32_t channels) {
    std::vector<uint8_t> out(size_t(outPixels) * channels);
    for (uint32_t x = 0; x < outPixels; ++x)
        for (uint32_t c = 0; c < channels; ++c)
            out[size_t(x) * channels + c] = line[size_t(std::min(x, pixels - 1)) * channels + c];
    if (outPixels < pixels)
        for (uint32_t c = 0; c < channels; ++c)
            kestrel::reference::ReferenceX(line.data(), out.data(), pixels, outPixels, channels, c, channels == 3 ? 1 : 0);
    return out;
}

inline std::vector<uint8_t> Bits(const std::vector<uint8_t>& gray) {
    std::vector<uint8_t> out((gray.size() + 7) / 8, 0);
    for (size_t x = 0; x < gray.size(); ++x)
        if (gray[x] < 127) out[x / 8] |= uint8_t(0x80 >> (x % 8));
    return out;
}

// The caller's page from the unit's lines (`device`, the window's lines, the
// device's bytes per line apart; the stagger already repaired).
inline std::vector<uint8_t> FamilyPage(const kestrel::ScanPathPlan& plan, const uint8_t* device) {
    const orv::LldScanParameter& w = plan.window;
    const uint32_t channels = w.ScanMode >= 3 ? 3 : 1, bpl = plan.deviceBytesPerLine;
    const uint32_t k = plan.areaFactor ? kestrel::EnlargeFactor(plan.areaFactor) : 1;
    std::vector<std::vector<uint8_t>> lines;  // across, before the vertical averaging
    for (uint32_t y = 0; y < w.LineNum; ++y) {
        const uint8_t* row = device + size_t(y) * bpl;
        std::vector<uint8_t> line;
        uint32_t pixels;
        if (plan.areaFactor) {
            line = Enlarged(row, plan.enlarge.Pixels, k, channels);
            pixels = plan.enlarge.Pixels;
        } else {
            const uint32_t from = plan.rescale ? plan.leftCut : 0;
            pixels = plan.rescale ? w.PixelNum - plan.leftCut - plan.rightCut : w.PixelNum;
            line.assign(row + size_t(from) * channels, row + size_t(from + pixels) * channels);
        }
        const std::vector<uint8_t> across = Across(line, pixels, plan.callerPixels, channels);
        for (uint32_t i = 0; i < k; ++i) lines.push_back(across);
    }
    if (plan.rescale) lines = kestrel::reference::ReferenceY(lines, plan.resampleInputLines(), plan.callerLines);
    std::vector<uint8_t> page;
    for (uint32_t y = 0; y < plan.callerLines && y < lines.size(); ++y) {
        const std::vector<uint8_t> out = plan.lineartActive() ? Bits(lines[y]) : lines[y];
        page.insert(page.end(), out.begin(), out.begin() + plan.callerBytesPerLine);
    }
    return page;
}

}  // namespace kestreltest
