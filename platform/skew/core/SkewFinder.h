// Finds the skew of a page of text: the angle at which its ink, projected
// along lines of that slope, gives the sharpest profile (rows of text and the
// gaps between them). A coarse search over strips of the page, then a
// refinement on every ink pixel at full resolution.
#pragma once

#include <optional>

#include "SkewPage.h"

namespace skew {

// Widest skew searched, degrees either way.
constexpr double kSearchRange = 12.0;

// The angle of the page's lines in degrees (positive when they fall to the
// right), or nothing when the page gives no lines to measure (too little ink,
// no angle clearly sharper than the others, or the sharpest at the edge of the
// search). The layout must fit (FitsLayout). Throws std::bad_alloc.
std::optional<double> FindSkew(const uint8_t* lines, const PageLayout& layout, const InkRule& rule);

}  // namespace skew
