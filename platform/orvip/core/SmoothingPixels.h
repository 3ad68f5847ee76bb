// Background smoothing for ColorSaturation: the paper's background is taken
// at the four points the caller found on the paper's edges (each the mean of
// the largest square around it that the image holds, up to 5 x 5), a plane
// is laid through the four per channel, and every pixel within the record's
// tolerance (+16) of that plane is moved by the plane's distance from its
// mean, so a background shaded across the page comes out even while print
// stays as it is.
#pragma once

#include <cstdint>

#include "orv/OrvIpApi.h"

namespace orv::ipcore {

// Gray or 24-bit interleaved, in place; points outside the image count at
// the nearest pixel. kErrParameter for a tolerance outside 0..255.
int32_t EvenBackground(const IPImageDesc& image, const SmoothingParams& params);

// std::lround's result as an int32_t (halves away from zero), without the
// library call the per-pixel loop cannot afford.
int32_t RoundHalfAway(double v);

}  // namespace orv::ipcore
