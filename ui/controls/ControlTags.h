// Tag numbers the setting controls use that the shared tag list does not name.
#pragma once

#include <cstdint>

#include "orv/IsisTags.h"

namespace orv::ui {

constexpr uint16_t TAG_USER32 = 1831;                                // folio
constexpr uint16_t TAG_USER49 = isis::TAG_TEXT_ENHANCE_MODE;         // 1848: text enhancement kind
constexpr uint16_t TAG_USER51 = isis::TAG_TEXT_ENHANCE_BRIGHTNESS;   // 1850
constexpr uint16_t TAG_USER91 = 1890;                                // bit 0x01 mode locked, 0x02 resolution locked
constexpr uint16_t TAG_USER103 = isis::TAG_TEXT_ENHANCE_CONTRAST;    // 1902
constexpr uint16_t TAG_USER124 = 1924;                               // page type detection under the TWAIN bridge
constexpr uint16_t TAG_USER125 = isis::TAG_FEEDER_AUTOMATIC_OPTION;  // 1925: side in automatic place

// Tag 2177's values.
constexpr int32_t kPlaceAutomatic = 0;
constexpr int32_t kPlaceFlatbed = 1;
constexpr int32_t kPlaceMainScanner = 2;

}  // namespace orv::ui
