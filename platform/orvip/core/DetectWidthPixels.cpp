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

// The longest run of lines holding at least a quarter of the median count of the
// lines that hold any paper pixel. The median stands for the paper's own
// lines, and the longest run keeps out the white wedges that a turned page
// leaves along its frame.
bool Span(const std::vector<int32_t>& counts, int32_t* first, int32_t* last) {
    std::vector<int32_t> nonZero;
    for (int32_t count : counts)
        if (count > 0) nonZero.push_back(count);
    if (nonZero.empty()) return false;
    const auto middle = nonZero.begin() + static_cast<ptrdiff_t>(nonZero.size() / 2);
    std::nth_element(nonZero.begin(), middle, nonZero.end());
    const int32_t enough = (*middle + 3) / 4;
    int32_t bestStart = -1, bestLength = 0, start = 0;
    for (int32_t i = 0; i <= static_cast<int32_t>(counts.size()); ++i) {
        const bool paper = i < static_cast<int32_t>(counts.size()) && counts[static_cast<size_t>(i)] >= enough;
        if (paper) continue;
        if (i - start > bestLength) {
            bestStart = start;
            bestLength = i - start;
        }
        start = i + 1;
    }
    if (bestLength == 0) return false;
    *first = bestStart;
    *last = bestStart + bestLength - 1;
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
