// Which steps a page gets, in which order: the page list and the band list,
// each built from the scan information of the current window.
#pragma once

#include "StepList.h"
#include "orv/OrvAlmanac.h"

namespace orv {

// Appends the page list to `list`; 0 or -4500 (the steps added so far stay).
int create_ip_list(IOrvAlmanac* info, CStepList& list);
// Appends the band list; reads "EnableUpsideDown" and "RotateBlockSupported" afresh.
int create_ip_list_block(IOrvAlmanac* info, CStepList& list);

// Whether the window's area differs from the device's (pixels), the test of
// the cut-out step in every list.
bool AreaDiffers(IOrvAlmanac* info);

}  // namespace orv
