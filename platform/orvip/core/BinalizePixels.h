// Gray to 1-bit (1 = black) for BinalizeRectEx: a fixed threshold at the
// slice (mode 0), error diffusion around the slice (mode 1), and text
// enhancement against the local background (mode 8), whose window and
// contrast the handle keeps in the record's last two fields. The arguments
// are checked by the entries before these run.
#pragma once

#include <cstdint>

#include "orv/OrvIpApi.h"

namespace orv::ipcore {

// 1..255 to the slice level 32..224, rising with the level (128 stays 128).
int32_t SliceForLevel(int32_t level);

// Mode 8's state: the window's half size in pixels and the contrast below
// the local background that counts as black, taken from the second level.
void SetUpTextHandle(BinalizeParams& params);
void ReleaseTextHandle(BinalizeParams& params);
bool HasTextHandle(const BinalizeParams& params);

// Fills every line of dest (padding bits 0). 0, or kErrParameter for mode 8
// without a handle, kErrDataSize when memory runs out.
int32_t Binalize(const IPImageDesc& dest, const IPImageDesc& source, const BinalizeParams& params);

}  // namespace orv::ipcore
