#include "BinalizePixels.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace orv::ipcore {

namespace {

constexpr int32_t kTextWindow = 15;          // half size: a 31 x 31 window
constexpr int32_t kTextContrastBase = 16;    // plus the second level
constexpr int32_t kMaxWindow = 255;

uint8_t* LineOf(const IPImageDesc& d, int32_t y) { return d.data + static_cast<size_t>(y) * d.sync; }

// One 1-bit line from a rule per pixel; bits past the width stay 0.
template <typename IsBlack>
void WriteLine(const IPImageDesc& dest, int32_t y, IsBlack isBlack) {
    uint8_t* out = LineOf(dest, y);
    std::memset(out, 0, static_cast<size_t>(dest.sync));
    for (int32_t x = 0; x < dest.width; ++x)
        if (isBlack(x)) out[x / 8] = static_cast<uint8_t>(out[x / 8] | (0x80 >> (x % 8)));
}

void Threshold(const IPImageDesc& dest, const IPImageDesc& source, int32_t slice) {
    for (int32_t y = 0; y < source.length; ++y) {
        const uint8_t* in = LineOf(source, y);
        WriteLine(dest, y, [&](int32_t x) { return in[x] < slice; });
    }
}

// Floyd-Steinberg: each pixel's error (value minus 0 or 255) goes 7/16 right,
// 3/16 down left, 5/16 down, 1/16 down right.
int32_t Diffuse(const IPImageDesc& dest, const IPImageDesc& source, int32_t slice) {
    std::vector<int32_t> current, next;
    try {
        current.assign(static_cast<size_t>(source.width) + 2, 0);
        next.assign(static_cast<size_t>(source.width) + 2, 0);
    } catch (const std::bad_alloc&) {
        return ip::kErrDataSize;
    }
    for (int32_t y = 0; y < source.length; ++y) {
        const uint8_t* in = LineOf(source, y);
        std::fill(next.begin(), next.end(), 0);
        WriteLine(dest, y, [&](int32_t x) {
            const size_t i = static_cast<size_t>(x) + 1;
            const int32_t value = in[x] + current[i] / 16;
            const bool black = value < slice;
            const int32_t error = value - (black ? 0 : 255);
            current[i + 1] += error * 7;
            next[i - 1] += error * 3;
            next[i] += error * 5;
            next[i + 1] += error;
            return black;
        });
        std::swap(current, next);
    }
    return ip::kOk;
}

// Black below the slice, or darker than the mean of the window around the
// pixel by more than the contrast. Column sums over the window's lines slide
// down the page, so the work is linear in its size.
int32_t Enhance(const IPImageDesc& dest, const IPImageDesc& source, int32_t slice, int32_t half, int32_t contrast) {
    const int32_t w = source.width;
    std::vector<int32_t> columns;
    std::vector<int64_t> prefix;
    try {
        columns.assign(static_cast<size_t>(w), 0);
        prefix.assign(static_cast<size_t>(w) + 1, 0);
    } catch (const std::bad_alloc&) {
        return ip::kErrDataSize;
    }
    auto addLine = [&](int32_t y, int32_t sign) {
        const uint8_t* in = LineOf(source, y);
        for (int32_t x = 0; x < w; ++x) columns[static_cast<size_t>(x)] += sign * in[x];
    };
    for (int32_t y = 0; y < std::min(half, source.length); ++y) addLine(y, 1);
    for (int32_t y = 0; y < source.length; ++y) {
        if (y + half < source.length) addLine(y + half, 1);
        if (y - half - 1 >= 0) addLine(y - half - 1, -1);
        const int32_t lines = std::min(source.length - 1, y + half) - std::max(0, y - half) + 1;
        for (int32_t x = 0; x < w; ++x) prefix[static_cast<size_t>(x) + 1] = prefix[static_cast<size_t>(x)] + columns[static_cast<size_t>(x)];
        const uint8_t* in = LineOf(source, y);
        WriteLine(dest, y, [&](int32_t x) {
            const int32_t left = std::max(0, x - half);
            const int32_t right = std::min(w - 1, x + half);
            const int64_t sum = prefix[static_cast<size_t>(right) + 1] - prefix[static_cast<size_t>(left)];
            const int64_t mean = sum / (static_cast<int64_t>(right - left + 1) * lines);
            return in[x] < slice || mean - in[x] > contrast;
        });
    }
    return ip::kOk;
}

}  // namespace

int32_t SliceForLevel(int32_t level) { return 32 + (level - 1) * 192 / 254; }

void SetUpTextHandle(BinalizeParams& params) {
    params.library[0] = kTextWindow;
    params.library[1] = kTextContrastBase + params.second_level;
}

void ReleaseTextHandle(BinalizeParams& params) { params.library[0] = params.library[1] = 0; }

bool HasTextHandle(const BinalizeParams& params) { return params.library[0] > 0 && params.library[1] > 0; }

int32_t Binalize(const IPImageDesc& dest, const IPImageDesc& source, const BinalizeParams& params) {
    switch (params.mode) {
    case ip::kBinalizeFixed: Threshold(dest, source, params.slice); return ip::kOk;
    case ip::kBinalizeDither: return Diffuse(dest, source, params.slice);
    default:
        if (!HasTextHandle(params)) return ip::kErrParameter;
        return Enhance(dest, source, params.slice, std::min(params.library[0], kMaxWindow), params.library[1]);
    }
}

}  // namespace orv::ipcore
