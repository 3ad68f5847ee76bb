// The capability presets that the data source sets after the wrapped source
// opened, in the order they are sent.
#pragma once

#include <cstdint>
#include <vector>

#include "TwainValue.h"

namespace orv::twain {

struct Preset {
    uint16_t cap;
    TwainValue value;
};

// ICAP_XFERMECH file, ICAP_PIXELTYPE RGB, ICAP_COMPRESSION JPEG,
// ICAP_IMAGEFILEFORMAT JFIF, each a TWTY_UINT16 one-value.
std::vector<Preset> FilePresets();
// The four file presets, both resolutions 200.0 (TWTY_FIX32), then 0x8000 = 1 (TWTY_INT32).
std::vector<Preset> Resolution200Presets();

}  // namespace orv::twain
