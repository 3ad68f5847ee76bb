// Lamp-shadow removal for DetectSlantAndSizeEx: the lamp lights the glass
// unevenly across the scan width, and the back image (a plain white surface
// scanned with the page) shows by how much. Mode 5 measures that profile,
// the mean of each back image column (the mean of the three samples for
// colour), and flattens the page in place: each page column is raised by
// the brightest column's mean over its own (columns matched by their share
// of the width; a column darker than 16 counts as 16). Mode 4 ends the
// removal; nothing is held between the calls, so it only answers 0.
#pragma once

#include <cstdint>

#include "orv/OrvIpApi.h"

namespace orv::ipcore {

// page and back gray or 24-bit, checked before. kErrDataSize without memory.
int32_t FlattenLampShadow(const IPImageDesc& page, const IPImageDesc& back);

}  // namespace orv::ipcore
