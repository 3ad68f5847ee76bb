// Rational tag values (resolutions, area edges in inches) reduced the one way
// the system reduces them. Portable: no Windows header.
#pragma once

#include <cstdint>

#include "orv/IsisTags.h"

namespace orv::rational {

// Rational::ReduceWide (orv/IsisTags.h) is defined with these: a 64-bit
// numerator over a 32-bit denominator, reduced by their 64-bit greatest common
// divisor (then as Reduce); terms that still do not fit in 32 bits are halved
// as FromWide does.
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

// a + b and a - b through 64-bit cross products, then as FromWide.
Rational Add(Rational a, Rational b);
Rational Subtract(Rational a, Rational b);

// -1, 0 or 1 as a is below, equal to or above b (64-bit cross products of the
// reduced terms, so no sum can overflow).
int Compare(Rational a, Rational b);

// value × factor (an integer such as a resolution) reduced from 64-bit terms
// and truncated toward zero.
int64_t TruncatedProduct(Rational value, int64_t factor);

// numerator / denominator as a double (0 for a zero denominator).
double ToDouble(Rational value);

}  // namespace orv::rational
