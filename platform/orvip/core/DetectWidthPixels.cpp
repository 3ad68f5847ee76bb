#include "DetectWidthPixels.h"

#include <algorithm>
#include <vector>

namespace orv::ipcore {

namespace {

bool IsPaper(const uint8_t* line, int32_t x, const IPImageDesc& image, int32_t slice) {
    if (image.bps == 1) return (line[x >> 3] & (0x80 >> (x & 7))) == 0;
    if (image.spp == 1) return line[x] > slice;
    const uint8_t* p = line + 3 * x;
    return (p[0] + p[1] + p[2]) > 3 * slice;
}

// The first and last index whose count reaches half the greatest count.
bool Span(const std::vector<int32_t>& counts, int32_t* first, int32_t* last) {
    const int32_t most = *std::max_element(counts.begin(), counts.end());
    if (most == 0) return false;
    const int32_t enough = (most + 1) / 2;
    const auto isPaper = [enough](int32_t count) { return count >= enough; };
    *first = static_cast<int32_t>(std::find_if(counts.begin(), counts.end(), isPaper) - counts.begin());
    *last = static_cast<int32_t>(counts.rend() - std::find_if(counts.rbegin(), counts.rend(), isPaper)) - 1;
    return true;
}

}  // namespace

bool FindPaper(const IPImageDesc& image, DetectWidthParams* params) {
    std::vector<int32_t> rows(static_cast<size_t>(image.length)), columns(static_cast<size_t>(image.width));
    for (int32_t y = 0; y < image.length; ++y) {
        const uint8_t* line = image.data + static_cast<intptr_t>(y) * image.sync;
        for (int32_t x = 0; x < image.width; ++x) {
            if (!IsPaper(line, x, image, params->slice)) continue;
            ++rows[static_cast<size_t>(y)];
            ++columns[static_cast<size_t>(x)];
        }
    }
    int32_t top, bottom, left, right;
    if (!Span(rows, &top, &bottom) || !Span(columns, &left, &right)) return false;
    params->x = left;
    params->y = top;
    params->width = right - left + 1;
    params->length = bottom - top + 1;
    return true;
}

}  // namespace orv::ipcore
