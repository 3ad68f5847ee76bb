// The two entries the pipeline calls, on the blocks it passes: checks every
// field, reads the barcodes and leaves them in the result block in one
// allocation that only ReleaseBarcodes frees. orvbar.dll's exports forward
// here.
#pragma once

#include <cstdint>

#include "orv/OrvBarApi.h"

namespace orvbar {

int32_t DetectBarcodes(orv::bar::DetectParams* params, orv::bar::DetectResult* result);
int32_t ReleaseBarcodes(orv::bar::DetectResult* result);

}  // namespace orvbar
