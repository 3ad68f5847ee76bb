// DetectResolution's rule: the height of the page's text lines. Lines of
// small text need more dots than large ones: a median text line below 2.5 mm
// asks for 300 dpi, below 4 mm for 200, a larger one for 150, and a page
// without text for 200. The answer is never 0.
#pragma once

#include <cstdint>

#include "orv/OrvIpApi.h"

namespace orv::ipcore {

constexpr int32_t kResolutionNoText = 200;   // a page with no line of text

// The resolution for a checked image (1-bit, gray or colour) with a vertical
// resolution above 0.
int32_t DetectTextResolution(const IPImageDesc& image);

}  // namespace orv::ipcore
