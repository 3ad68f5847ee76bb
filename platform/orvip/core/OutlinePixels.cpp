/*
 * Finds the dark border around a scanned page and paints it white, in two steps joined only by the
 * caller's record. FindOutline counts the dark pixels of each column and line in one pass, peels
 * the edges by those counts and stores the remaining rectangle in reserved12. MaskOutsideOutline
 * reads it back, so it needs a find first and no ForgetOutline in between.
 */
#include "OutlinePixels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace orv::ipcore {

namespace {

constexpr int32_t kPerMille = 1000;
constexpr int32_t kHeld = 1;

// Indexes into reserved12; right and bottom are exclusive.
enum Field { kLeft, kTop, kRight, kBottom, kState };

const uint8_t* LineOf(const IPImageDesc& d, int32_t y) { return d.data + static_cast<size_t>(y) * d.sync; }

bool IsDark(const IPImageDesc& image, const uint8_t* line, int32_t x, int32_t slice) {
    if (image.bps == 1) return (line[x / 8] >> (7 - x % 8)) & 1;
    // The comparison is strict, so a slice of 0 finds no dark pixel in gray or colour.
    if (image.spp == 3) return line[static_cast<size_t>(x) * 3 + 1] < slice;
    return line[x] < slice;
}


}  // namespace

int32_t CheckOutlineRecord(const OutlineParams& params) {
    // The sign of value36 is ignored here and in FindOutline; only its size, 1 to 1000, counts.
    const bool shares = params.value4 >= 1 && params.value4 <= kPerMille && params.value8 >= 1 &&
                        params.value8 <= kPerMille && std::abs(params.value36) >= 1 &&
                        std::abs(params.value36) <= kPerMille;
    const bool slice = params.black_slice >= 0 && params.black_slice <= 255;
    return shares && slice ? ip::kOk : ip::kErrParameter;
}

int32_t FindOutline(const IPImageDesc& image, OutlineParams& params) {
    // Counts span the whole image, so a dark band along the top also adds to every column's count.
    std::vector<int32_t> columns(static_cast<size_t>(image.width), 0);
    std::vector<int32_t> lines(static_cast<size_t>(image.length), 0);
    for (int32_t y = 0; y < image.length; ++y) {
        const uint8_t* line = LineOf(image, y);
        for (int32_t x = 0; x < image.width; ++x)
            if (IsDark(image, line, x, params.black_slice)) {
                ++columns[static_cast<size_t>(x)];
                ++lines[static_cast<size_t>(y)];
            }
    }
    const int64_t share = std::abs(params.value36);
    // A column of `length` pixels is border when dark x 1000 >= share x length.
    auto border = [share](int32_t dark, int32_t of) { return int64_t{dark} * kPerMille >= share * of; };
    // Rounded down: 2480 columns at 100 per mille allow 248 from each side, while 5 columns allow
    // none.
    const int32_t maxColumns = static_cast<int32_t>(int64_t{image.width} * params.value4 / kPerMille);
    const int32_t maxLines = static_cast<int32_t>(int64_t{image.length} * params.value8 / kPerMille);
    int32_t left = 0, right = image.width, top = 0, bottom = image.length;
    while (left < maxColumns && left < right && border(columns[left], image.length)) ++left;
    while (image.width - right < maxColumns && right > left && border(columns[right - 1], image.length)) --right;
    while (top < maxLines && top < bottom && border(lines[top], image.width)) ++top;
    while (image.length - bottom < maxLines && bottom > top && border(lines[bottom - 1], image.width)) --bottom;
    // Peels meet only when the limits let them: an all-dark page 100 wide with value4 at 300 stops
    // at 30 and 70 and does not come here.
    if (left >= right || top >= bottom) {
        left = top = 0;
        right = image.width;
        bottom = image.length;
    }
    params.reserved12[kLeft] = left;
    params.reserved12[kTop] = top;
    params.reserved12[kRight] = right;
    params.reserved12[kBottom] = bottom;
    params.reserved12[kState] = kHeld;
    return ip::kOk;
}

int32_t MaskOutsideOutline(const IPImageDesc& image, const OutlineParams& params) {
    if (params.reserved12[kState] != kHeld) return ip::kErrParameter;
    // Clamped to this image, which may be smaller than the one measured; each lower bound keeps
    // right and bottom from falling before left and top.
    const int32_t left = std::clamp(params.reserved12[kLeft], 0, image.width);
    const int32_t right = std::clamp(params.reserved12[kRight], left, image.width);
    const int32_t top = std::clamp(params.reserved12[kTop], 0, image.length);
    const int32_t bottom = std::clamp(params.reserved12[kBottom], top, image.length);
    const bool binary = image.bps == 1;
    const size_t bytesPerPixel = binary ? 0 : static_cast<size_t>(image.spp);
    for (int32_t y = 0; y < image.length; ++y) {
        uint8_t* line = image.data + static_cast<size_t>(y) * image.sync;
        const bool wholeLine = y < top || y >= bottom;
        for (int32_t x = 0; x < image.width; ++x) {
            if (!wholeLine && x >= left && x < right) {
                // Jumps over the kept span; the loop's own increment then lands on right.
                x = right - 1;
                continue;
            }
            // White is a cleared bit: x = 10 clears 0x20 in byte 1, the bit IsDark tests.
            if (binary)
                line[x / 8] = static_cast<uint8_t>(line[x / 8] & ~(0x80 >> (x % 8)));
            else
                std::memset(line + static_cast<size_t>(x) * bytesPerPixel, 255, bytesPerPixel);
        }
    }
    return ip::kOk;
}

void ForgetOutline(OutlineParams& params) {
    for (int32_t& field : params.reserved12) field = 0;
}

}  // namespace orv::ipcore
