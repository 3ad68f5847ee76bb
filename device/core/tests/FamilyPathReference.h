// The second family's delivered page worked from its rules alone, for the
// tests: the enlargement, the cuts and the line counts from the caller's
// parameters, the window the unit scanned and model 7's resolution table
// (never from the driver's plan); each device pixel repeated k times across
// (gray repeats the byte after it, as the enlargement reads it) and each
// line k times down; across to the caller's pixels (equal counts copied,
// fewer pixels repeating the last, more averaged by the plain reduction
// reference); down by the plain vertical reference; lineart set where the
// gray is below 127. Without resampling the line is copied.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ReductionReference.h"
#include "orv/LldRecords.h"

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

// Model 7's resolution table, row for row: the device resolution D, the
// enlargement k (0: none) and its target k x D, the lines scanned beyond
// the page and, of those, the ones before it, and whether the row rescales.
struct FamilyRow {
    uint32_t device = 0, k = 0, extraLines = 0, skipLines = 0;
    bool rescale = false;
};
inline FamilyRow Model7Row(uint32_t r, bool glass, bool colour, uint8_t glassMode, bool lowResolution) {
    const auto row = [](uint32_t d, uint32_t k = 0, bool rescale = false, uint32_t extra = 0, uint32_t skip = 0) {
        return FamilyRow{d, k, extra, skip, rescale};
    };
    const auto glass1200 = [&](bool always) {
        if (glassMode == 1) return row(1200, 0, always, 4, 4);
        if (glassMode == 2) return row(600, 2, true);
        return row(0, 0, always);
    };
    if (r == 100 || r == 150) return row(r);
    if (glass) {
        if (r == 200 || r == 300 || r == 600) return row(r);
        if (r == 1200) return glass1200(false);
    } else if (colour) {
        if (r == 200) return row(150, 4, true);
        if (r == 300) return row(150, 2, true, 4);
        if (r == 600) return row(150, 4, true, 4);
        if (r == 1200) return row(150, 8, false, 4);
    } else {
        if (r == 200 || r == 300) return row(r);
        if (r == 600) return row(300, 2, true);
        if (r == 1200) return row(300, 4, true);
    }
    // Other values: always rescaled.
    if (r < 100) return row(r < 50 && lowResolution ? 75 : 100, 0, true);
    if (glass) return r < 200 ? row(200, 0, true) : r < 300 ? row(300, 0, true) : r < 600 ? row(600, 0, true) : glass1200(true);
    if (colour) return r < 200 ? row(150, 4, true) : r < 300 ? row(150, 2, true) : r < 600 ? row(150, 4, true, 3) : row(150, 8, true);
    return r < 200 ? row(150, 4, true) : r < 600 ? row(300, 2, true) : row(300, 4, true);
}

// What the page is worked from: the caller's parameters, the unit (its pixel
// alignment and glass mode) and the window it scanned; the cuts, the line
// counts and the enlargement follow from them and the table above.
struct FamilyScan {
    orv::LldScanParameter caller{};
    uint32_t alignment = 8;
    uint8_t glassMode = 0;
    bool lowResolution = false;
    uint32_t windowPixels = 0, windowLines = 0;
};

// The caller's page from the unit's lines (`device`, the window's lines, its
// bytes per line apart; the stagger already repaired).
inline std::vector<uint8_t> FamilyPage(const FamilyScan& scan, const uint8_t* device) {
    const orv::LldScanParameter& caller = scan.caller;
    const bool lineart = caller.ScanMode == 0;
    const bool gray = lineart || caller.ScanMode == 2;  // lineart is scanned as gray
    const bool colour = caller.ScanMode == 4;
    const bool glass = caller.Source != 1 && caller.Source != 4;
    const uint32_t channels = caller.ScanMode >= 3 ? 3 : 1;
    const uint32_t bits = lineart ? 8 : caller.BitsPerPixel;
    const uint32_t bpl = scan.windowPixels * bits / 8;
    const uint32_t r = caller.XRes, callerPixels = caller.PixelNum, callerLines = caller.LineNum;
    const uint32_t callerBytes = lineart ? (callerPixels + 7) / 8 : callerPixels * caller.BitsPerPixel / 8;
    const FamilyRow row = Model7Row(r, glass, colour, scan.glassMode, scan.lowResolution);
    const uint32_t k = row.k, target = row.k * row.device;

    // The caller's copy as the window steps see it: lineart 4 lines longer
    // at 1200 dpi, gray a unit wider; its size in 1/300 inch at R.
    const uint32_t lines = callerLines + (lineart && r == 1200 ? 4 : 0);
    const uint32_t pixels = callerPixels + (gray ? scan.alignment : 0);
    const uint32_t width = (pixels + 1) * 300 / r, length = (lines + 1) * 300 / r;
    bool rescale = row.rescale || gray;
    if (r == 99 && scan.windowPixels == callerPixels) rescale = false;
    // Enlarged lines: the width at the target, rounded; the length, truncated.
    const uint32_t enlargedPixels = (width * target + 150) / 300, enlargedLines = target * length / 300;

    // The cuts: 3 from the feeder on the left, 15 in gray from the glass on
    // the right; where the line less the cuts falls short of the caller's
    // pixels they give way, the right one first.
    uint32_t left = glass ? 0 : 3, right = gray && glass ? 15 : 0;
    if (scan.windowPixels < left + right + callerPixels) {
        uint32_t missing = left + right + callerPixels - scan.windowPixels;
        const uint32_t fromRight = std::min(missing, right);
        right -= fromRight;
        missing -= fromRight;
        left -= std::min(missing, left);
    }
    const uint32_t inputLines = k ? enlargedLines : scan.windowLines - row.skipLines;

    std::vector<std::vector<uint8_t>> across;  // before the vertical averaging
    for (uint32_t y = 0; y < scan.windowLines; ++y) {
        const uint8_t* source = device + size_t(y) * bpl;
        std::vector<uint8_t> line;
        uint32_t n;
        if (k) {
            line = Enlarged(source, enlargedPixels, k, channels);
            n = enlargedPixels;
        } else {
            const uint32_t from = rescale ? left : 0;
            n = rescale ? scan.windowPixels - left - right : scan.windowPixels;
            line.assign(source + size_t(from) * channels, source + size_t(from + n) * channels);
        }
        const std::vector<uint8_t> out = Across(line, n, callerPixels, channels);
        for (uint32_t i = 0; i < std::max(k, 1u); ++i) across.push_back(out);
    }
    if (rescale) across = kestrel::reference::ReferenceY(across, inputLines, callerLines);
    std::vector<uint8_t> page;
    for (uint32_t y = 0; y < callerLines && y < across.size(); ++y) {
        const std::vector<uint8_t> out = lineart ? Bits(across[y]) : across[y];
        page.insert(page.end(), out.begin(), out.begin() + callerBytes);
    }
    return page;
}

}  // namespace kestreltest
