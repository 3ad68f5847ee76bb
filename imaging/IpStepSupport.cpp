/*
 * Small helpers for scaling, 1-bit destinations and line counts. Scaled() drops the fraction: 1100
 * x 200 / 300 gives 733.
 */
#include "IpStepSupport.h"

#include <algorithm>
#include <new>

#include "ImageDescriptor.h"
#include "InfoLog.h"
#include "orv/IsisErrors.h"

namespace orv {

int32_t Scaled(int64_t value, int64_t numerator, int64_t denominator) {
    return denominator == 0 ? 0 : static_cast<int32_t>(value * numerator / denominator);
}

CImg* NewBinaryImageLike(IOrvImage* image) {
    IPImageDesc desc = DescribeImage(image);
    desc.bps = 1;
    desc.spp = 1;
    desc.data = nullptr;
    desc.sync = 0;
    return ImageForDescriptor(desc);
}

// The inner max keeps the upper bound from falling below 0, as std::clamp requires ordered bounds.
int32_t ClampLines(int32_t reported, int32_t allocated) { return std::clamp(reported, 0, std::max(0, allocated)); }

void KeepFirstLines(CImg* image, int32_t lines) {
    image->trim(0, 0, image->get_width(), std::clamp(lines, 0, image->get_length()), 1);
}

}  // namespace orv
