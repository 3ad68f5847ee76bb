// Border removal for DetectOutline, ImageMask and ReleaseOutline: the page's
// outline is the rectangle left when the dark lines along each edge are
// peeled off: from each side inward, a column (or line) belongs to the
// border while at least |+36| per mille of its pixels are dark (below +32's
// slice; the bit itself for 1-bit, the middle byte for colour), searching at
// most +4 per mille of the width and +8 per mille of the length. A page found
// all dark keeps its whole area. The outline is kept in the record (+12 left,
// +16 top, +20 right, +24 bottom, exclusive, +28 = 1) until it is released;
// the mask paints everything outside it white.
#pragma once

#include <cstdint>

#include "orv/OrvIpApi.h"

namespace orv::ipcore {

int32_t CheckOutlineRecord(const OutlineParams& params);
int32_t FindOutline(const IPImageDesc& image, OutlineParams& params);
// kErrParameter without an outline held.
int32_t MaskOutsideOutline(const IPImageDesc& image, const OutlineParams& params);
void ForgetOutline(OutlineParams& params);

}  // namespace orv::ipcore
