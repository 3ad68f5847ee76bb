// What robinscan makes of the unit's levels before writing them. The older
// interface hands out the unit's raw sensor levels (linear in light, paper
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

}  // namespace robinscan
