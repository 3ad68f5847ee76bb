/*
 * Builds the memory blocks in which a source answers a capability query, and reads back the one
 * value an application sets. Each builder follows the same path: take a zeroed, locked block,
 * write the item type and values at the TWAIN struct offsets, unlock it and hand over the handle,
 * which the application then owns. Numbers travel as int32_t throughout; a FIX32 is scaled by
 * 65536, so that whole and fractional items share one route in both directions.
 */
#include "Containers.h"

#include <cstring>

#include "TwainContainer.h"

namespace orv::twainbridge {

using twain::ContainerItemStep;

namespace {
// A FIX32 item is held as its value times 65536; in memory it is Whole, then Frac.
void PutNumber(uint8_t* at, uint16_t type, int32_t v) {
    if (type == TWTY_FIX32) {
        const TW_FIX32 fix = ScaledToFix32(v);
        std::memcpy(at, &fix, sizeof fix);
        return;
    }
    // Narrow types take the low bytes of v, which come first on little-endian Windows: 300 as a
    // 16-bit item is stored as 2C 01.
    std::memcpy(at, &v, ContainerItemStep(type) < 4 ? ContainerItemStep(type) : 4);
}

// On success the block is still locked and *at points to its start, so each caller must end with
// Release. A failed lock frees the block, and 0 then means that nothing is left to free.
uint32_t Allocate(size_t bytes, uint8_t** at) {
    // GHND zeroes the block; the builders rely on this for string terminators and for bytes they
    // do not write.
    HGLOBAL block = GlobalAlloc(GHND, bytes);
    if (!block) return 0;
    *at = static_cast<uint8_t*>(GlobalLock(block));
    if (!*at) {
        GlobalFree(block);
        return 0;
    }
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block));
}

// Only unlocks: the block must outlive the call, since its handle is the result.
void Release(uint32_t handle) { GlobalUnlock(reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(handle))); }
}  // namespace

uint32_t MakeOneValue(const Item& item) {
    const size_t bytes = ContainerItemStep(item.type);
    uint8_t* at = nullptr;
    // The Item field is 32 bits wide, so a smaller type still gets 4 bytes.
    const uint32_t handle = Allocate(offsetof(TW_ONEVALUE, Item) + (bytes < 4 ? 4 : bytes), &at);
    if (!handle) return 0;
    std::memcpy(at, &item.type, 2);
    uint8_t* value = at + offsetof(TW_ONEVALUE, Item);
    // A text is cut to bytes - 1 characters, and the zeroed last byte ends it.
    if (item.type == TWTY_FRAME) std::memcpy(value, &item.frame, sizeof item.frame);
    else if (item.type >= TWTY_STR32 && item.type <= TWTY_STR255) std::strncpy(reinterpret_cast<char*>(value), item.text.c_str(), bytes - 1);
    else PutNumber(value, item.type, item.number);
    Release(handle);
    return handle;
}

namespace {
// An array (no indexes) or an enumeration: the count at the same place, the
// items after the header.
uint32_t MakeList(uint16_t conType, uint16_t type, const std::vector<int32_t>& items, uint32_t current,
                  uint32_t fallback) {
    const size_t bytes = ContainerItemStep(type);
    const size_t head = conType == TWON_ARRAY ? offsetof(TW_ARRAY, ItemList) : offsetof(TW_ENUMERATION, ItemList);
    uint8_t* at = nullptr;
    // The 4 spare bytes keep some room after the header even when the list is empty.
    const uint32_t handle = Allocate(head + bytes * items.size() + 4, &at);
    if (!handle) return 0;
    const uint32_t count = static_cast<uint32_t>(items.size());
    std::memcpy(at, &type, 2);
    std::memcpy(at + offsetof(TW_ARRAY, NumItems), &count, 4);
    if (conType == TWON_ENUMERATION) {
        // Both are positions in the items, not values: for {100, 200, 300}, a current of 1 selects
        // 200.
        std::memcpy(at + offsetof(TW_ENUMERATION, CurrentIndex), &current, 4);
        std::memcpy(at + offsetof(TW_ENUMERATION, DefaultIndex), &fallback, 4);
    }
    for (size_t i = 0; i < items.size(); ++i) PutNumber(at + head + i * bytes, type, items[i]);
    Release(handle);
    return handle;
}
}  // namespace

uint32_t MakeArray(uint16_t type, const std::vector<int32_t>& items) { return MakeList(TWON_ARRAY, type, items, 0, 0); }

uint32_t MakeEnumeration(uint16_t type, const std::vector<int32_t>& items, uint32_t current, uint32_t fallback) {
    return MakeList(TWON_ENUMERATION, type, items, current, fallback);
}

uint32_t MakeRange(uint16_t type, int32_t low, int32_t high, int32_t step, int32_t fallback, int32_t current) {
    uint8_t* at = nullptr;
    const uint32_t handle = Allocate(sizeof(TW_RANGE), &at);
    if (!handle) return 0;
    std::memcpy(at, &type, 2);
    // Each range field is 32 bits wide whatever the type; for a narrower one the upper bytes stay
    // zero.
    PutNumber(at + offsetof(TW_RANGE, MinValue), type, low);
    PutNumber(at + offsetof(TW_RANGE, MaxValue), type, high);
    PutNumber(at + offsetof(TW_RANGE, StepSize), type, step);
    PutNumber(at + offsetof(TW_RANGE, DefaultValue), type, fallback);
    PutNumber(at + offsetof(TW_RANGE, CurrentValue), type, current);
    Release(handle);
    return handle;
}

bool ReadSetValue(uint16_t conType, uint32_t handle, Item* item) {
    // A range or an array would constrain the values, which this source does not do.
    if (conType != TWON_ONEVALUE && conType != TWON_ENUMERATION) return false;
    HGLOBAL block = reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(handle));
    const uint8_t* at = block ? static_cast<const uint8_t*>(GlobalLock(block)) : nullptr;
    if (!at) return false;
    twain::TwainValue value;
    const bool read = twain::ReadCurrentValue(conType, at, GlobalSize(block), value) == TWRC_SUCCESS;
    GlobalUnlock(block);
    if (!read || value.itemType() > TWTY_STR255) return false;
    item->type = value.itemType();
    if (const TW_FRAME* frame = value.frame()) {
        item->frame = *frame;
    } else if (const char* text = value.text()) {
        item->text = text;
    } else if (value.itemType() == TWTY_FIX32) {
        TW_FIX32 fix;
        const uint32_t raw = value.raw();
        // The reader gives the item's four bytes as one integer; copying them back restores Whole
        // and Frac as they lay in memory.
        std::memcpy(&fix, &raw, sizeof fix);
        item->number = Fix32ToScaled(fix);
    } else {
        item->number = static_cast<int32_t>(value.raw());  // signed types come sign-extended
    }
    return true;
}

// Whole is signed but Frac always adds upwards: -1.5 is Whole -2 and Frac 32768, giving -131072 +
// 32768 = -98304. ScaledToFix32 splits it back the same way.
int32_t Fix32ToScaled(const TW_FIX32& fix) { return static_cast<int32_t>(fix.Whole) * 65536 + fix.Frac; }

TW_FIX32 ScaledToFix32(int32_t scaled) {
    TW_FIX32 fix;
    fix.Whole = static_cast<TW_INT16>(scaled >> 16);
    fix.Frac = static_cast<TW_UINT16>(scaled & 0xFFFF);
    return fix;
}

// Halves round up, also below zero: 98304 (1.5) gives 2, and -98304 (-1.5) gives -1.
int32_t RoundScaled(int32_t scaled) { return (scaled + 32768) >> 16; }

}  // namespace orv::twainbridge
