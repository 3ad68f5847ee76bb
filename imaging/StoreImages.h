// Taking the detection images that CCreateImageForIP leaves in a page's
// information store (keys 2 and 5): each is used once, by one step.
#pragma once

#include <cstdint>

#include "orv/OrvImage.h"
#include "orv/OrvInformationStore.h"

namespace orv {

// The image at the key, with the key cleared; null (and logged as the steps
// log it) when the key is empty, cannot be cleared or holds no image.
IOrvImage* TakeStoreImage(IOrvInformationStore* store, int32_t key);

}  // namespace orv
