#include "Containers.h"

#include <cstring>

namespace orv::twainbridge {

namespace {
size_t ItemBytes(uint16_t type) {
    switch (type) {
    case TWTY_INT8: case TWTY_UINT8: return 1;
    case TWTY_INT16: case TWTY_UINT16: case TWTY_BOOL: return 2;
    case TWTY_FRAME: return sizeof(TW_FRAME);
    case TWTY_STR32: return sizeof(TW_STR32);
    case TWTY_STR64: return sizeof(TW_STR64);
    case TWTY_STR128: return sizeof(TW_STR128);
    case TWTY_STR255: return sizeof(TW_STR255);
    default: return 4;
    }
}

// A FIX32 item is held as its value times 65536; in memory it is Whole, then Frac.
void PutNumber(uint8_t* at, uint16_t type, int32_t v) {
    if (type == TWTY_FIX32) {
        const TW_FIX32 fix = ScaledToFix32(v);
        std::memcpy(at, &fix, sizeof fix);
        return;
    }
    std::memcpy(at, &v, ItemBytes(type) < 4 ? ItemBytes(type) : 4);
}

int32_t GetNumber(const uint8_t* at, uint16_t type) {
    switch (type) {
    case TWTY_INT8: return static_cast<int8_t>(at[0]);
    case TWTY_UINT8: return at[0];
    case TWTY_INT16: { int16_t v; std::memcpy(&v, at, 2); return v; }
    case TWTY_UINT16: case TWTY_BOOL: { uint16_t v; std::memcpy(&v, at, 2); return v; }
    case TWTY_FIX32: { TW_FIX32 fix; std::memcpy(&fix, at, sizeof fix); return Fix32ToScaled(fix); }
    default: { int32_t v; std::memcpy(&v, at, 4); return v; }
    }
}

uint32_t Allocate(size_t bytes, uint8_t** at) {
    HGLOBAL block = GlobalAlloc(GHND, bytes);
    if (!block) return 0;
    *at = static_cast<uint8_t*>(GlobalLock(block));
    if (!*at) {
        GlobalFree(block);
        return 0;
    }
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block));
}

void Release(uint32_t handle) { GlobalUnlock(reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(handle))); }
}  // namespace

uint32_t MakeOneValue(const Item& item) {
    const size_t bytes = ItemBytes(item.type);
    uint8_t* at = nullptr;
    const uint32_t handle = Allocate(offsetof(TW_ONEVALUE, Item) + (bytes < 4 ? 4 : bytes), &at);
    if (!handle) return 0;
    std::memcpy(at, &item.type, 2);
    uint8_t* value = at + offsetof(TW_ONEVALUE, Item);
    if (item.type == TWTY_FRAME) std::memcpy(value, &item.frame, sizeof item.frame);
    else if (item.type >= TWTY_STR32 && item.type <= TWTY_STR255) std::strncpy(reinterpret_cast<char*>(value), item.text.c_str(), bytes - 1);
    else PutNumber(value, item.type, item.number);
    Release(handle);
    return handle;
}

uint32_t MakeArray(uint16_t type, const std::vector<int32_t>& items) {
    const size_t bytes = ItemBytes(type);
    uint8_t* at = nullptr;
    const uint32_t handle = Allocate(offsetof(TW_ARRAY, ItemList) + bytes * items.size() + 4, &at);
    if (!handle) return 0;
    const uint32_t count = static_cast<uint32_t>(items.size());
    std::memcpy(at, &type, 2);
    std::memcpy(at + offsetof(TW_ARRAY, NumItems), &count, 4);
    for (size_t i = 0; i < items.size(); ++i) PutNumber(at + offsetof(TW_ARRAY, ItemList) + i * bytes, type, items[i]);
    Release(handle);
    return handle;
}

uint32_t MakeEnumeration(uint16_t type, const std::vector<int32_t>& items, uint32_t current, uint32_t fallback) {
    const size_t bytes = ItemBytes(type);
    uint8_t* at = nullptr;
    const uint32_t handle = Allocate(offsetof(TW_ENUMERATION, ItemList) + bytes * items.size() + 4, &at);
    if (!handle) return 0;
    const uint32_t count = static_cast<uint32_t>(items.size());
    std::memcpy(at, &type, 2);
    std::memcpy(at + offsetof(TW_ENUMERATION, NumItems), &count, 4);
    std::memcpy(at + offsetof(TW_ENUMERATION, CurrentIndex), &current, 4);
    std::memcpy(at + offsetof(TW_ENUMERATION, DefaultIndex), &fallback, 4);
    for (size_t i = 0; i < items.size(); ++i)
        PutNumber(at + offsetof(TW_ENUMERATION, ItemList) + i * bytes, type, items[i]);
    Release(handle);
    return handle;
}

bool ReadSetValue(uint16_t conType, uint32_t handle, Item* item) {
    HGLOBAL block = reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(handle));
    if (!block) return false;
    const size_t size = GlobalSize(block);
    const uint8_t* at = static_cast<const uint8_t*>(GlobalLock(block));
    if (!at) return false;
    bool ok = false;
    if (size >= 2) {
        std::memcpy(&item->type, at, 2);
        const size_t bytes = ItemBytes(item->type);
        const uint8_t* value = nullptr;
        if (conType == TWON_ONEVALUE && size >= offsetof(TW_ONEVALUE, Item) + bytes) {
            value = at + offsetof(TW_ONEVALUE, Item);
        } else if (conType == TWON_ENUMERATION && size >= offsetof(TW_ENUMERATION, ItemList)) {
            uint32_t count = 0, current = 0;
            std::memcpy(&count, at + offsetof(TW_ENUMERATION, NumItems), 4);
            std::memcpy(&current, at + offsetof(TW_ENUMERATION, CurrentIndex), 4);
            const size_t room = (size - offsetof(TW_ENUMERATION, ItemList)) / bytes;
            if (current < count && current < room) value = at + offsetof(TW_ENUMERATION, ItemList) + current * bytes;
        }
        if (value && item->type <= TWTY_STR255) {
            ok = true;
            if (item->type == TWTY_FRAME) std::memcpy(&item->frame, value, sizeof item->frame);
            else if (item->type >= TWTY_STR32) item->text.assign(reinterpret_cast<const char*>(value), strnlen(reinterpret_cast<const char*>(value), bytes));
            else item->number = GetNumber(value, item->type);
        }
    }
    GlobalUnlock(block);
    return ok;
}

int32_t Fix32ToScaled(const TW_FIX32& fix) { return static_cast<int32_t>(fix.Whole) * 65536 + fix.Frac; }

TW_FIX32 ScaledToFix32(int32_t scaled) {
    TW_FIX32 fix;
    fix.Whole = static_cast<TW_INT16>(scaled >> 16);
    fix.Frac = static_cast<TW_UINT16>(scaled & 0xFFFF);
    return fix;
}

int32_t RoundScaled(int32_t scaled) { return (scaled + 32768) >> 16; }

}  // namespace orv::twainbridge
