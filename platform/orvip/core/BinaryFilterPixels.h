// Clean-up of 1-bit pages (1 = black) for BinFilter and EraseDot, from the
// source into a destination of the same size. The arguments are checked by
// the entries before these run.
#pragma once

#include <cstdint>

#include "orv/OrvIpApi.h"

namespace orv::ipcore {

// Notches and bumps: a white pixel with at least three black neighbours of
// its four becomes black, a black pixel with at least three white ones white.
void EraseNotches(const IPImageDesc& dest, const IPImageDesc& source);

// Specks: every black 8-connected blob whose bounding box fits in a square of
// `size` pixels becomes white. 0, or kErrDataSize when memory runs out.
int32_t EraseSpecks(const IPImageDesc& dest, const IPImageDesc& source, int32_t size);

// EraseDot's rule: black specks within 2 x 2 pixels go, and a white pixel
// whose eight neighbours are black is filled. 0 or kErrDataSize.
int32_t EraseDots(const IPImageDesc& dest, const IPImageDesc& source);

}  // namespace orv::ipcore
