// The flatbed's page size detection area (tag 1961, inches): the whole
// glass, the length of A4 or of A5R. Portable: no Windows header.
#pragma once

#include "orv/IsisTags.h"

namespace orv::ui {

enum AutoSizeChoice : int { kAutoSizeAll = 0, kAutoSizeA4 = 1, kAutoSizeA5R = 2 };

// The choice's length, made from its pixel count at 300 dpi and reduced:
// 4200 -> 14/1, 3507 -> 1169/100, 1748 -> 437/75.
isis::Rational AutoSizeLength(int choice);

// A read value with a zero term stands for the whole glass (14/1).
bool IsUnsetLength(isis::Rational value);

// The choice a value stands for, compared exactly (cross products): with
// ambient light cancelling on, A4 above the A5R length, else A5R; otherwise
// A5R up to its length, A4 up to A4's, the whole glass above.
AutoSizeChoice PreselectAutoSize(isis::Rational value, bool ambientLight);

}  // namespace orv::ui
