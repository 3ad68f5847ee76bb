// What robinscan makes of the unit's page before writing it. The unit reads
// the glass turned by 180 degrees (its carriage starts at the far end, its
// sensor reads each line from the right), so the page is turned back as the
// flatbed driver reads it. The older interface hands out the unit's raw sensor levels (linear in light, paper
// near 105: a dark page) and has no tone call that reaches the unit (its
// SetSecondGamma sends an identity table), so a readable page gets here what
// the driver family's own pipeline gives every other road: the default
// sensor-to-sRGB matrix on colour, then the default tone curve (first
// version, brightness 128, contrast 4). Lineart comes thresholded by the
// unit. Portable: no Windows header.
#pragma once

#include <cstdint>
#include <vector>

#include "ScanRequest.h"

namespace robinscan {

// In place; `pixels` holds whole lines of the mode's samples.
void ApplyDefaultTone(Mode mode, std::vector<uint8_t>& pixels);

// The page of `format` in `page` turned by 180 degrees in place: the last
// line first, each line's pixels (1-bit ones too) in reverse order; false
// when `page` does not hold the format's lines.
bool TurnUpright(const LineFormat& format, std::vector<uint8_t>& page);

}  // namespace robinscan
