// Rational tag values (resolutions, area edges in inches) reduced the one way
// the system reduces them. Portable: no Windows header.
#pragma once

#include <cstdint>

#include "orv/IsisTags.h"

namespace orv::rational {

using Rational = isis::Rational;

// A zero denominator becomes 1; both terms are divided by their greatest
// common divisor; a negative denominator flips both signs; a zero numerator
// gets the denominator 1.
Rational Reduce(Rational value);

// From 64-bit terms: while either does not fit in a signed 32-bit value both
// are halved (truncating), then the result is reduced.
Rational FromWide(int64_t numerator, int64_t denominator);

// a × b as a reduced rational of 32-bit products of the reduced terms (the
// products wrap as 32-bit values do).
Rational Multiply(Rational a, Rational b);

// numerator / denominator truncated toward zero; 0 for a zero denominator.
int32_t Truncate(Rational value);

}  // namespace orv::rational
