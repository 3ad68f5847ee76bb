// Punch-hole removal of Tessit.dll in portable C++: round dark blobs of a
// punch hole's size near an edge of the page are filled with the paper
// around them, in place.
#pragma once

#include <cstdint>

#include "orv/TessitApi.h"

namespace tessit {

// ImgDeleteHole1's work: the number of holes filled, or a negative code of
// orv/TessitApi.h when the record or the parameters are unsound (checked
// before a byte is read or written).
int32_t DeleteHoles(const orv::tessit::HoleImageRecord* image, const orv::tessit::DeleteHoleParams* params);

}  // namespace tessit
