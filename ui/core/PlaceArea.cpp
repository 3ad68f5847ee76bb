/*
 * Converts pixels to fractional inches and back, widening the pixel product to 64 bits before it
 * is reduced.
 */
#include "PlaceArea.h"

namespace orv::ui {

Rational PixelsToInches(int32_t pixels, Rational resolution) {
    return rational::FromWide(static_cast<int64_t>(pixels) * resolution.denominator, resolution.numerator);
}

int32_t InchesToPixels(Rational inches, Rational resolution) {
    return rational::Truncate(rational::Multiply(inches, resolution));
}

}  // namespace orv::ui
