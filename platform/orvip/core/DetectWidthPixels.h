// DetectWidth's pixel work: the paper's rectangle on a dark backing. A pixel
// is paper when it is brighter than the slice (gray: its value; colour: the
// mean of its three samples; 1 bit: a clear bit, 1 being black). A line (row
// or column) belongs to the paper when it holds at least half as many paper
// pixels as the line of its direction that holds the most; the rectangle runs
// from the first to the last such row and column.
#pragma once

#include <cstdint>

#include "orv/OrvIpApi.h"

namespace orv::ipcore {

// The image and record passed the entry's checks. True with the rectangle in
// the record; false (record untouched) when no pixel is paper.
bool FindPaper(const IPImageDesc& image, DetectWidthParams* params);

}  // namespace orv::ipcore
