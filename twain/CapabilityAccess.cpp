/*
 * Reads and sets capability values through DS_Entry calls that carry them in global memory blocks.
 * GetCapabilityValues does the reading, GetCapabilityCurrent keeps its first value, and
 * PreReadCondition tests two such values. A block that comes back from a read is freed here, as is
 * the one built for a set.
 */
#include "CapabilityAccess.h"

#include "InfoLog.h"
#include "TwainContainer.h"

namespace orv::ds {

using twain::TwainValue;

TW_UINT16 GetCapabilityValues(IDS_EntryCallback& own, TW_IDENTITY* origin, TW_UINT16 capability,
                              std::vector<TwainValue>* values) {
    // Emptied first, so an early return leaves no values from a previous call.
    values->clear();
    TW_CAPABILITY cap{capability, TWON_ONEVALUE, 0};
    const TW_UINT16 rc = own.DS_Entry(origin, DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &cap);
    if (rc != TWRC_SUCCESS) return rc;
    const HGLOBAL container = TwPtr(cap.hContainer);
    if (!container) return TWRC_FAILURE;
    TW_UINT16 result = TWRC_FAILURE;
    if (const auto* bytes = static_cast<const uint8_t*>(GlobalLock(container))) {
        result = twain::ReadContainerValues(cap.ConType, bytes, GlobalSize(container), *values);
        // GlobalUnlock returns 0 both when the last lock is released and when it fails. Only the
        // last error tells them apart, so it is cleared beforehand.
        SetLastError(0);
        if (!GlobalUnlock(container) && GetLastError() != 0) {
            LogError("GlobalUnlock error %d", static_cast<int>(GetLastError()));
        }
    }
    if (GlobalFree(container)) LogError("GlobalUnlock error %d", static_cast<int>(GetLastError()));
    return result;
}

TW_UINT16 GetCapabilityCurrent(IDS_EntryCallback& own, TW_IDENTITY* origin, TW_UINT16 capability,
                               TwainValue* value) {
    std::vector<TwainValue> values;
    const TW_UINT16 rc = GetCapabilityValues(own, origin, capability, &values);
    if (!values.empty()) *value = values.front();
    return rc;
}

TW_UINT16 SetCapabilityOneValue(IDS_EntryCallback& own, TW_IDENTITY* origin, TW_UINT16 capability,
                                const TwainValue& value) {
    const size_t size = value.OneValueBlockSize();
    // GHND gives a movable block filled with zeros, so bytes that the value does not write are 0.
    const HGLOBAL block = GlobalAlloc(GHND, size);
    if (!block) return TWRC_FAILURE;
    if (auto* bytes = static_cast<uint8_t*>(GlobalLock(block))) value.WriteOneValue(bytes, size);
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
    // Queries through this wrapper clear *passThrough whatever they return, so a handler cannot
    // expect the flag to be 1 afterwards. Autosize is asked for only once the transfer mechanism
    // has matched.
    CDsEntryWrapper own(passThrough, wrapped, origin);
    TwainValue mech;
    int32_t value = 0;
    if (GetCapabilityCurrent(own, origin, ICAP_XFERMECH, &mech) != TWRC_SUCCESS || !mech.SmallInteger(value) ||
        value != TWSX_MEMORY)
        return false;
    TwainValue autosize;
    if (GetCapabilityCurrent(own, origin, ICAP_AUTOSIZE, &autosize) != TWRC_SUCCESS || !autosize.SmallInteger(value))
        return false;
    return value != 0;
}

}  // namespace orv::ds
