// TWAIN capability containers as a source hands them out (global memory that
// the application frees) and the one value an application sets.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "orv/Twain.h"

namespace orv::twainbridge {

// One item: a number (whole or FIX32 as 16.16), a frame or a text.
struct Item {
    uint16_t type = TWTY_INT32;
    int32_t number = 0;
    TW_FRAME frame{};
    std::string text;
};

// The container's handle (as a TW_CAPABILITY holds it), or 0 when memory ran out.
uint32_t MakeOneValue(const Item& item);
uint32_t MakeArray(uint16_t type, const std::vector<int32_t>& items);
uint32_t MakeEnumeration(uint16_t type, const std::vector<int32_t>& items, uint32_t current, uint32_t fallback);
uint32_t MakeRange(uint16_t type, int32_t low, int32_t high, int32_t step, int32_t fallback, int32_t current);

// The value of a TW_ONEVALUE (or an enumeration's current item) that an
// application set, up to TWTY_STR255; false for another container or one
// that twain/core's reader cannot read within the block's GlobalSize.
bool ReadSetValue(uint16_t conType, uint32_t handle, Item* item);

// FIX32 <-> a whole number scaled by 65536 (and back to whole units).
int32_t Fix32ToScaled(const TW_FIX32& fix);
TW_FIX32 ScaledToFix32(int32_t scaled);
int32_t RoundScaled(int32_t scaled);

}  // namespace orv::twainbridge
