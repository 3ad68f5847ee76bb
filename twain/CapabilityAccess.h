// The wrapper's own capability calls into the wrapped data source, always
// under the application's origin (through a CDsEntryWrapper).
#pragma once

#include <vector>

#include "DsEntryCallback.h"

namespace orv::ds {

// One numeric item as the wrapper reads and writes it (types 0 to 7).
struct CapValue {
    TW_UINT16 itemType = 0;
    TW_UINT16 conType = 0;
    TW_UINT32 bits = 0;
};

// MSG_GETCURRENT of one capability: every value of the container that came
// back (a range gives its current value). A non-zero return code comes back
// as it came; no container gives TWRC_FAILURE.
TW_UINT16 GetCapabilityValues(IDS_EntryCallback& own, TW_IDENTITY* origin, TW_UINT16 capability,
                              std::vector<CapValue>* values);
// The first of them; `value` untouched when there is none.
TW_UINT16 GetCapabilityCurrent(IDS_EntryCallback& own, TW_IDENTITY* origin, TW_UINT16 capability, CapValue* value);
// MSG_SET of a one-value container that the wrapper allocates and frees.
TW_UINT16 SetCapabilityOneValue(IDS_EntryCallback& own, TW_IDENTITY* origin, TW_UINT16 capability,
                                const CapValue& value);

// ICAP_XFERMECH is TWSX_MEMORY and ICAP_AUTOSIZE is on (8- and 16-bit items only).
bool PreReadCondition(TW_IDENTITY* origin, IDS_EntryCallback* wrapped, BYTE* passThrough);

}  // namespace orv::ds
