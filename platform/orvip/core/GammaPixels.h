// GammaFuncEx's pixel work: 8-bit samples through table 0, byte k of each
// 24-bit pixel through table k (a null table 1 or 2 takes table 0); line
// padding stays as it is.
#pragma once

#include <cstdint>

#include "orv/OrvIpApi.h"

namespace orv::ipcore {

// The image and record passed the entry's checks; a 1-bit image answers
// kErrNotSupported and stays unchanged.
int32_t MapThroughTables(const IPImageDesc& image, const GammaParams& params);

}  // namespace orv::ipcore
