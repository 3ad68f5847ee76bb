// Turns a page about its centre within its own frame: 8 and 24 bits
// interpolated between the four nearest pixels, 1 bit taking the nearest;
// what the turn uncovers is white.
#pragma once

#include "SkewPage.h"

namespace skew {

// Writes the source page turned by degrees into destination (same layout;
// the two must not overlap). Positive degrees lift lines that fall to the
// right, so turning by the angle FindSkew gives straightens the page. White
// is 255 for 8 and 24 bits and the non-ink bit of the rule for 1 bit. Padding
// bytes and bits past the width are copied from the source.
void TurnPage(const uint8_t* source, uint8_t* destination, const PageLayout& layout, const InkRule& rule,
              double degrees);

}  // namespace skew
