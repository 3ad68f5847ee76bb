// The area of one document place kept in inches while the user visits
// another place, and put back in pixels at the resolution of the return.
// Portable: no Windows header.
#pragma once

#include <cstdint>

#include "Rational.h"

namespace orv::ui {

using rational::Rational;

// Pixels at `resolution` (dots per inch) as reduced inches:
// pixels × denominator / numerator.
Rational PixelsToInches(int32_t pixels, Rational resolution);

// Inches back to pixels at `resolution`: the reduced product of 32-bit
// products, truncated.
int32_t InchesToPixels(Rational inches, Rational resolution);

}  // namespace orv::ui
