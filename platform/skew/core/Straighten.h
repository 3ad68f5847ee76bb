// The whole straightening of a page: check the buffers, find the skew, turn
// the page back. Whenever both buffers are given and sync x length makes
// sense, the destination holds a complete page on return, a copy at worst.
#pragma once

#include "SkewPage.h"

namespace skew {

// Skews smaller than this (degrees) leave the page as it is: the turn would
// move no pixel by more than a fraction on any page the unit scans.
constexpr double kStraightEnough = 0.005;

// Copies sync x length bytes when both buffers are given and that is a
// buffer size; false when nothing was copied.
bool CopyPage(const uint8_t* source, uint8_t* destination, const PageLayout& layout);

// Source and destination hold sync x length bytes each; they may be the same
// buffer. Never throws.
Result Straighten(const uint8_t* source, uint8_t* destination, const PageLayout& layout, const InkRule& rule);

}  // namespace skew
