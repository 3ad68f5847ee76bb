// The simulated unit serves raw sensor levels (linear in light, white paper
// at about plt470sim::kSensorWhite); the driver's default tone curve turns
// them into display levels. The benches that take the unit's rendering as
// the page a step gets apply the same curve through the renderer's tone.
#pragma once

#include <algorithm>
#include <cmath>

#include "PageRenderer.h"

namespace benchpages {

inline plt470sim::Tone DisplayTone() {
    plt470sim::Tone tone;
    for (auto& table : tone.gamma) {
        table.resize(256);
        for (int v = 0; v < 256; ++v) {
            const double display = 255.0 * std::pow(v / plt470sim::kSensorWhite, 1.0 / plt470sim::kDisplayGamma);
            table[size_t(v)] = static_cast<uint8_t>(std::min(255.0, std::lround(display) * 1.0));
        }
    }
    return tone;
}

}  // namespace benchpages
