#include "CapabilityAccess.h"

#include <cstring>

#include "InfoLog.h"

namespace orv::ds {

namespace {

// TODO(s5-38a TwainContainer.h): the shared container reading replaces this.
size_t ItemSize(TW_UINT16 type) {
    switch (type) {
    case TWTY_INT8: case TWTY_UINT8: return 1;
    case TWTY_INT16: case TWTY_UINT16: case TWTY_BOOL: return 2;
    case TWTY_INT32: case TWTY_UINT32: case TWTY_FIX32: return 4;
    case TWTY_FRAME: return 16;
    case TWTY_STR32: return 34;
    case TWTY_STR64: return 66;
    case TWTY_STR128: return 130;
    case TWTY_STR255: return 256;
    case TWTY_STR1024: return 1026;
    case TWTY_UNI512: return 1024;
    default: return 0;
    }
}

TW_UINT32 ReadItem(const uint8_t* p, TW_UINT16 type) {
    TW_UINT32 v = 0;
    std::memcpy(&v, p, std::min<size_t>(ItemSize(type), 4));
    return v;
}

TW_UINT16 Decode(const uint8_t* bytes, size_t size, TW_UINT16 conType, std::vector<CapValue>* values) {
    if (size < 2) return TWRC_FAILURE;
    TW_UINT16 type;
    std::memcpy(&type, bytes, 2);
    if (type > TWTY_UNI512) return TWRC_FAILURE;
    const size_t item = ItemSize(type);
    auto add = [&](size_t offset) {
        if (offset + item > size) return;
        values->push_back(CapValue{type, conType, ReadItem(bytes + offset, type)});
    };
    switch (conType) {
    case TWON_ONEVALUE: add(kTwOneValueItem); return TWRC_SUCCESS;
    case TWON_RANGE: add(kTwRangeCurrent); return TWRC_SUCCESS;
    case TWON_ARRAY:
    case TWON_ENUMERATION: {
        if (size < 6) return TWRC_FAILURE;
        TW_UINT32 count;
        std::memcpy(&count, bytes + 2, 4);
        const size_t first = conType == TWON_ARRAY ? kTwArrayItems : kTwEnumItems;
        for (TW_UINT32 i = 0; i < count && first + (i + 1) * item <= size; ++i) add(first + i * item);
        return TWRC_SUCCESS;
    }
    default: return TWRC_SUCCESS;
    }
}

}  // namespace

TW_UINT16 GetCapabilityValues(IDS_EntryCallback& own, TW_IDENTITY* origin, TW_UINT16 capability,
                              std::vector<CapValue>* values) {
    values->clear();
    TW_CAPABILITY cap{capability, TWON_ONEVALUE, 0};
    const TW_UINT16 rc = own.DS_Entry(origin, DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &cap);
    if (rc != TWRC_SUCCESS) return rc;
    const HGLOBAL container = TwPtr(cap.hContainer);
    if (!container) return TWRC_FAILURE;
    TW_UINT16 result = TWRC_FAILURE;
    if (const auto* bytes = static_cast<const uint8_t*>(GlobalLock(container))) {
        result = Decode(bytes, GlobalSize(container), cap.ConType, values);
        SetLastError(0);
        if (!GlobalUnlock(container) && GetLastError() != 0) {
            LogError("GlobalUnlock error %d", static_cast<int>(GetLastError()));
        }
    }
    if (GlobalFree(container)) LogError("GlobalUnlock error %d", static_cast<int>(GetLastError()));
    return result;
}

TW_UINT16 GetCapabilityCurrent(IDS_EntryCallback& own, TW_IDENTITY* origin, TW_UINT16 capability, CapValue* value) {
    std::vector<CapValue> values;
    const TW_UINT16 rc = GetCapabilityValues(own, origin, capability, &values);
    if (!values.empty()) *value = values.front();
    return rc;
}

TW_UINT16 SetCapabilityOneValue(IDS_EntryCallback& own, TW_IDENTITY* origin, TW_UINT16 capability,
                                const CapValue& value) {
    const size_t item = ItemSize(value.itemType);
    const HGLOBAL block = GlobalAlloc(GHND, (item < 4 ? 4 : item) + 6);
    if (!block) return TWRC_FAILURE;
    if (auto* bytes = static_cast<uint8_t*>(GlobalLock(block))) {
        std::memcpy(bytes, &value.itemType, 2);
        std::memcpy(bytes + kTwOneValueItem, &value.bits, std::min<size_t>(item, 4));
    }
    TW_CAPABILITY cap{capability, TWON_ONEVALUE, TwAddr(block)};
    const TW_UINT16 rc = own.DS_Entry(origin, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
    SetLastError(0);
    if (!GlobalUnlock(block) && GetLastError() != 0) {
        LogError("GlobalUnlock failed %d", static_cast<int>(GetLastError()));
    }
    if (GlobalFree(block)) LogError("GlobalFree failed %d", static_cast<int>(GetLastError()));
    return rc;
}

bool PreReadCondition(TW_IDENTITY* origin, IDS_EntryCallback* wrapped, BYTE* passThrough) {
    CDsEntryWrapper own(passThrough, wrapped, origin);
    auto numeric = [](const CapValue& v, TW_UINT32* out) {
        switch (v.itemType) {
        case TWTY_INT8: *out = static_cast<TW_UINT32>(static_cast<int8_t>(v.bits)); return true;
        case TWTY_UINT8: *out = static_cast<uint8_t>(v.bits); return true;
        case TWTY_INT16: *out = static_cast<TW_UINT32>(static_cast<int16_t>(v.bits)); return true;
        case TWTY_UINT16: *out = static_cast<uint16_t>(v.bits); return true;
        default: return false;
        }
    };
    CapValue mech;
    TW_UINT32 value = 0;
    if (GetCapabilityCurrent(own, origin, ICAP_XFERMECH, &mech) != TWRC_SUCCESS || !numeric(mech, &value) ||
        value != TWSX_MEMORY)
        return false;
    CapValue autosize;
    if (GetCapabilityCurrent(own, origin, ICAP_AUTOSIZE, &autosize) != TWRC_SUCCESS || !numeric(autosize, &value))
        return false;
    return value != 0;
}

}  // namespace orv::ds
