// Ambient light cancelling for DetectSlantAndSizeEx (the cover-open scan's
// lamp removal). With the cover open the room's light falls on the glass and
// adds to what the unit's lamp lights; the back image, read with the lamp
// off over the same area, holds that light alone. Mode 5 takes it off the
// page in place: each page sample less the back image's level at the same
// place of the area (the pixel at its share of the width and the length;
// a colour back image's level for a gray page is 30/59/11 per cent of its
// three samples, a gray back image's level serves every channel), at least
// 0. Mode 4 ends the removal; nothing is held between the calls, so it only
// answers 0.
#pragma once

#include <cstdint>

#include "orv/OrvIpApi.h"

namespace orv::ipcore {

// page and back gray or 24-bit, checked before. kErrDataSize without memory.
int32_t CancelAmbientLight(const IPImageDesc& page, const IPImageDesc& back);

}  // namespace orv::ipcore
