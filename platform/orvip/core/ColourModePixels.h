// DetectColorMode's pixel work: whether a 24-bit page is colour, gray or
// black-and-white (the rule is written out in ../README.md).
#pragma once

#include <cstdint>

#include "orv/OrvIpApi.h"

namespace orv::ipcore {

// Answer written for black-and-white.
constexpr int32_t kPageBinary = 0x1;

// The image and record passed the entry's checks; writes the answer into
// params->result.
void JudgeColourMode(const IPImageDesc& image, DetectColorModeParams* params);

}  // namespace orv::ipcore
