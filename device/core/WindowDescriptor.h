// The data of SET WINDOW: an 8-byte header and one 62-byte window, built from
// the caller's scan parameters (1/300 inch) in the unit's units (1/1200 inch).
#pragma once

#include <array>
#include <cstdint>

#include "orv/LldRecords.h"

namespace kestrel {

constexpr int kWindowHeaderBytes = 8;
constexpr int kWindowBytes = 62;
using WindowData = std::array<uint8_t, kWindowHeaderBytes + kWindowBytes>;

constexpr uint16_t kDefaultColorPercent = 100;

struct ColorPercent {
    uint16_t red = kDefaultColorPercent;
    uint16_t green = kDefaultColorPercent;
    uint16_t blue = kDefaultColorPercent;
};

// The colour gains the model keeps (zero when unset), taken once by the next window.
struct ColorGains {
    float red = 0, green = 0, blue = 0;
};

// Which percentages go into the window. Clears the gains when it used them.
ColorPercent ChooseColorPercent(const orv::LldScanParameter& p, const orv::LldScannerAbility& ability,
                                ColorGains& gains);

WindowData BuildWindowData(const orv::LldScanParameter& p, uint8_t halftonePatternCount, ColorPercent percent);

}  // namespace kestrel
