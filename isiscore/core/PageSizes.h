// Page sizes and rational values of the page size, resolution and area tags
// (portable: no Windows headers). A packed value holds inches as a fraction:
// low 16 bits numerator, high 16 bits denominator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv::core {

struct Fraction {
    int64_t numerator;
    int64_t denominator;
};

// Reduced by the greatest common divisor; a zero numerator makes the
// denominator 1, a negative denominator negates both, a zero denominator
// counts as 1.
Fraction ReduceFraction(int64_t numerator, int64_t denominator);

// A zero denominator counts as 1.
int64_t DenominatorOrOne(int64_t denominator);

// a/b == c/d, the products taken in 64 bits (2/4 equals 1/2).
bool RationalsEqual(int64_t a, int64_t b, int64_t c, int64_t d);

// Two 16-bit halves into one packed value, unreduced.
int32_t PackFraction(int64_t numerator, int64_t denominator);
uint32_t PackedNumerator(int32_t packed);
uint32_t PackedDenominator(int32_t packed);

// A side measured in pixels at 600 dpi: 600 under the pixel count; a count
// beyond 16 bits is reduced by the common divisor with 600 and then halved
// (both terms) until it fits.
int32_t PackMeasuredSide(int32_t pixels);

// packed <= c/d (a zero d counts as 1), compared exactly in 64 bits with the
// halves of the packed value unsigned.
bool PackedAtMost(int32_t packed, int64_t c, int64_t d);

// numerator / denominator as an integer; the numerator itself for a zero
// denominator.
int32_t RationalAsInteger(int32_t numerator, int32_t denominator);

// inches x (resolution) in pixels: (w/x) * (r/s) reduced, remainder dropped,
// multiplied in 64 bits; zero denominators count as 1.
int32_t InchesAtResolution(int64_t w, int64_t x, int64_t r, int64_t s);

struct FlatbedPageSize {
    const char* code;         // "A4"
    const char* displayName;  // "A4 - 210 x 297 mm"
    int32_t width;            // packed, reduced
    int32_t length;
};

// The flatbed's size table in its fixed order: table A (pixels at 300 dpi) or
// table B (tenths of mm or of an inch), each side reduced once.
const std::vector<FlatbedPageSize>& FlatbedPageSizes(bool tableB);

// The long display form of a size code; any other text unchanged
// (case-sensitive).
std::string PageSizeDisplayName(const std::string& code);

// "A4,LETTER" -> {"A4", "LETTER"}.
std::vector<std::string> SplitCommaList(const std::string& text);

}  // namespace orv::core
