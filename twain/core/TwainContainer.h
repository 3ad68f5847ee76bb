// Reading a capability's container block into values, as the wrapper does after
// its own MSG_GETCURRENT (GetCapabilityValues). The block is read only within
// the size its owner reports (GlobalSize).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "TwainValue.h"

namespace orv::twain {

// By container type: a one-value gives its item, a range its current value,
// an array or an enumeration every item; each value records the container type.
// Returns TWRC_SUCCESS (0) with the values; 0 with no values for any other
// container type; TWRC_FAILURE (1) when the item type is above 14 or an item,
// or the count of items, lies beyond the block.
uint16_t ReadContainerValues(uint16_t conType, const uint8_t* block, size_t size, std::vector<TwainValue>& values);

// The one value a container holds as current, as a source reads what an
// application sets: a one-value's item, a range's current value, an
// enumeration's item at its CurrentIndex. TWRC_FAILURE, with value untouched,
// for an array or any other container type (none is current), for a block
// ReadContainerValues refuses, and for a CurrentIndex past the items.
uint16_t ReadCurrentValue(uint16_t conType, const uint8_t* block, size_t size, TwainValue& value);

}  // namespace orv::twain
