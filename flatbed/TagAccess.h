// Reading and writing LONG tags through the driver adapter's IOrvSDKDriverC2.
#pragma once

#include <unknwn.h>

#include <cstdint>

namespace glassbed {

enum class TagSide { Feeder, Flatbed };

// 0 and the value in *value, or the adapter's error; -4433 when the driver
// offers no IOrvSDKDriverC2.
int TagGetLong(IUnknown* driver, TagSide side, uint16_t tag, int32_t* value);
int TagSetLong(IUnknown* driver, TagSide side, uint16_t tag, int32_t value);

// Whether the driver offers IOrvSDKDriverC2 at all.
bool OffersDriverC2(IUnknown* driver);

// Whether the application cancelled or stopped the batch: the kit's flags
// behind the driver adapter; false for a driver that offers no adapter.
bool KitCancelRequested(IUnknown* driver);

}  // namespace glassbed
