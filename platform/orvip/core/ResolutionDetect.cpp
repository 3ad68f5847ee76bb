#include "ResolutionDetect.h"

#include <algorithm>
#include <vector>

namespace orv::ipcore {

namespace {

constexpr int32_t kDark = 128;              // gray below this is ink
constexpr int32_t kInkPerMille = 1;         // a line with ink: dark pixels of at least 1/1000 of the width
constexpr int32_t kSmallestTextTenthsMm = 5;   // runs of lines below 0.5 mm are specks or rules
constexpr int32_t kLargestTextTenthsMm = 200;  // above 20 mm: pictures, not text

bool Dark(const IPImageDesc& d, const uint8_t* line, int32_t x) {
    if (d.bps == 1) return (line[x / 8] >> (7 - x % 8)) & 1;
    if (d.spp == 1) return line[x] < kDark;
    const uint8_t* p = line + 3 * x;
    return (p[0] + 2 * p[1] + p[2]) / 4 < kDark;
}

}  // namespace

int32_t DetectTextResolution(const IPImageDesc& image) {
    const int32_t needed = std::max(1, image.width * kInkPerMille / 1000);
    std::vector<int32_t> heights;
    int32_t run = 0;
    auto close = [&] {
        const int32_t tenths = static_cast<int32_t>(int64_t{run} * 254 / image.yres);
        if (tenths >= kSmallestTextTenthsMm && tenths <= kLargestTextTenthsMm) heights.push_back(tenths);
        run = 0;
    };
    for (int32_t y = 0; y < image.length; ++y) {
        const uint8_t* line = image.data + static_cast<size_t>(y) * image.sync;
        int32_t dark = 0;
        for (int32_t x = 0; x < image.width && dark < needed; ++x) dark += Dark(image, line, x);
        if (dark >= needed) ++run;
        else if (run > 0) close();
    }
    if (run > 0) close();
    if (heights.empty()) return kResolutionNoText;
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    const int32_t median = heights[heights.size() / 2];
    if (median < 25) return 300;
    if (median < 40) return 200;
    return 150;
}

}  // namespace orv::ipcore
