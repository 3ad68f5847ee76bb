// The connected dark areas of a page (8-neighbourhood), found from runs of
// dark pixels line by line: memory follows the number of runs, time the page.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace tessit {

struct DarkRun {
    int32_t y, x0, x1;  // pixels x0 .. x1 - 1 of line y
};

struct DarkBlob {
    int32_t x0, y0, x1, y1;  // bounding box, x1 and y1 past its last pixel
    int64_t area;            // dark pixels
    std::vector<DarkRun> runs;
};

// `darkLine(y, mask)` sets mask[x] to 1 for each dark pixel of line y, 0
// otherwise. Blobs whose bounding box passes `keep` come back with their runs.
std::vector<DarkBlob> FindDarkBlobs(int32_t width, int32_t length,
                                    const std::function<void(int32_t, std::vector<uint8_t>&)>& darkLine,
                                    const std::function<bool(const DarkBlob&)>& keep);

}  // namespace tessit
