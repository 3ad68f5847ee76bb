// The scan area across a resolution change: the area tags hold pixels at the
// current resolution, so they are carried in 1/1200 inch while it changes.
#pragma once

#include <cstdint>

namespace orv::ui {

constexpr int32_t kAreaUnitsPerInch = 1200;

// Pixels at `dpi` to 1/1200 inch. When 2·v is a multiple of the resolution the
// value is exact; otherwise v + 1 pixels are taken down to whole millimetres
// first (the driver's own rounding, which the stored areas were made with).
// Integer divisions truncate. `dpi` must not be 0.
int32_t PixelsToAreaUnits(int32_t pixels, int32_t dpi);

// 1/1200 inch to pixels at `dpi`, truncating.
int32_t AreaUnitsToPixels(int32_t units, int32_t dpi);

}  // namespace orv::ui
