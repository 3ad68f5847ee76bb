// DetectWidth's pixel work: the paper's rectangle on a dark backing. A pixel
// is paper when it is brighter than the slice (gray: its value; colour: the
// mean of its three samples; 1 bit: a clear bit, 1 being black). A line (row
// or column) is paper-like when it holds at least a quarter as many paper pixels
// as the median of the lines of its direction that hold any; the rectangle
// spans the longest run of consecutive paper-like rows and columns.
#pragma once

#include <cstdint>

#include "orv/OrvIpApi.h"

namespace orv::ipcore {

// The image and record passed the entry's checks. True with the rectangle in
// the record; false (record untouched) when no pixel is paper.
bool FindPaper(const IPImageDesc& image, DetectWidthParams* params);

}  // namespace orv::ipcore
