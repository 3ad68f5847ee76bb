/*
 * Turns a page size choice into a fractional length and a read length back into a choice.
 * PreselectAutoSize first replaces an unset value, then compares it with the lengths
 * AutoSizeLength makes.
 */
#include "AutoSizeArea.h"

#include <cstdint>

#include "Rational.h"

namespace orv::ui {

namespace {

constexpr int32_t kDotsPerInch = 300;
constexpr int32_t kPixels[] = {4200, 3507, 1748};

// a compared with b: negative, 0 or positive. Both with a non-zero
// denominator; a negative denominator counts with its sign moved up.
int Compare(isis::Rational a, isis::Rational b) {
    int64_t an = a.numerator, ad = a.denominator, bn = b.numerator, bd = b.denominator;
    if (ad < 0) an = -an, ad = -ad;
    if (bd < 0) bn = -bn, bd = -bd;
    // Cross products avoid division and rounding: 17/2 against 437/75 gives 1275 and 874, so 17/2
    // is the longer.
    const int64_t left = an * bd, right = bn * ad;
    return left < right ? -1 : (left > right ? 1 : 0);
}

}  // namespace

isis::Rational AutoSizeLength(int choice) {
    if (choice < kAutoSizeAll || choice > kAutoSizeA5R) choice = kAutoSizeAll;
    return rational::Reduce({kPixels[choice], kDotsPerInch});
}

bool IsUnsetLength(isis::Rational value) { return value.numerator == 0 || value.denominator == 0; }

AutoSizeChoice PreselectAutoSize(isis::Rational value, bool ambientLight) {
    // A zero denominator would spoil the cross products, so this replacement must come before the
    // comparisons.
    if (IsUnsetLength(value)) value = AutoSizeLength(kAutoSizeAll);
    const isis::Rational a5r = AutoSizeLength(kAutoSizeA5R);
    if (ambientLight) return Compare(value, a5r) > 0 ? kAutoSizeA4 : kAutoSizeA5R;
    if (Compare(value, a5r) <= 0) return kAutoSizeA5R;
    if (Compare(value, AutoSizeLength(kAutoSizeA4)) <= 0) return kAutoSizeA4;
    return kAutoSizeAll;
}

}  // namespace orv::ui
