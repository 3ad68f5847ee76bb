// Show-through erasing for EraseBackPage: what shows through from the back
// of the sheet is light and nearly without colour, so such pixels become
// paper white; dark and coloured pixels stay. The level 0..6 lowers the
// brightness from which a pixel counts as show-through (224 down to 164) and
// widens the colour spread it may have (24 up to 48). Line by line, so the
// result does not depend on how a page is cut into chunks.
#pragma once

#include <cstdint>

#include "orv/OrvIpApi.h"

namespace orv::ipcore {

// 24-bit interleaved dest and source of one geometry (or the same image).
void EraseShowThrough(const IPImageDesc& dest, const IPImageDesc& source, int32_t level);

}  // namespace orv::ipcore
