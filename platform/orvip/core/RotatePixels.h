// RotateImage's pixel work on the skew core: the source page straightened
// into the destination of the same geometry (1 bit: 1 = black; 8 and 24
// bits: pixels darker than 128 are the ink the lines are measured by).
#pragma once

#include <cstdint>

#include "orv/OrvIpApi.h"

namespace orv::ipcore {

// Answered when the page gives no lines to measure: the caller keeps its page.
constexpr int32_t kRotateNothingToMeasure = 1;

// The descriptors and record passed the entry's checks. A destination of
// another width, length or sync than the source answers kErrNotSupported.
int32_t StraightenInto(const IPImageDesc& source, IPImageDesc& dest);

}  // namespace orv::ipcore
