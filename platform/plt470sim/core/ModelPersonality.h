// The unit acting as one of the driver family's device models: its USB
// identity (from the shared model table) and what it answers differently.
#pragma once

#include <cstdint>

#include "ScanWindow.h"
#include "UnitConfig.h"

namespace plt470sim {

// Makes `config` the unit of `model` (1 to 22; the flatbed unit is 16):
// INQUIRY byte 91 (device kind), the second transport set's framing, the
// ramp records of model 1's units. False, with nothing changed, for a model
// the table lacks.
bool applyModel(UnitConfig& config, unsigned model);

// The flatbed unit's resolutions (its five native ones and any above 1200)
// are those of models 16 and 22 and of a model the table lacks.
bool flatbedResolutions(unsigned model);
// The resolutions of another model: the first family any from 50 dpi (model
// 18 from 75) up to 1200, the second family 75, 100, 150, 200, 300, 600 and 1200.
bool modelResolution(unsigned model, std::uint16_t dpi);

// One rendered line (pixel order, 1 = black) into the model's layout.
void toModelLayout(const LineFormat& format, const ScanWindow& window, std::uint8_t* line);

struct UsbIdentity {
    std::uint16_t vendorId;
    std::uint16_t productId;
};
// The identity the descriptor request answers for `model` (the flatbed unit's
// for a model the table lacks or that is found by INQUIRY alone).
UsbIdentity usbIdentity(unsigned model);

}  // namespace plt470sim
