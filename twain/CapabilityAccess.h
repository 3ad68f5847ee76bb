// The wrapper's own capability calls into the wrapped data source, always
// under the application's origin (through a CDsEntryWrapper).
#pragma once

#include <vector>

#include "DsEntryCallback.h"
#include "TwainValue.h"

namespace orv::ds {

// MSG_GETCURRENT of one capability: every value of the container that came
// back (a range gives its current value), read within the block's GlobalSize.
// A non-zero return code comes back as it came; no container gives TWRC_FAILURE.
TW_UINT16 GetCapabilityValues(IDS_EntryCallback& own, TW_IDENTITY* origin, TW_UINT16 capability,
                              std::vector<twain::TwainValue>* values);
// The first of them; `value` untouched when there is none.
TW_UINT16 GetCapabilityCurrent(IDS_EntryCallback& own, TW_IDENTITY* origin, TW_UINT16 capability,
                               twain::TwainValue* value);
// MSG_SET of a one-value container that the wrapper allocates and frees.
TW_UINT16 SetCapabilityOneValue(IDS_EntryCallback& own, TW_IDENTITY* origin, TW_UINT16 capability,
                                const twain::TwainValue& value);

// ICAP_XFERMECH is TWSX_MEMORY and ICAP_AUTOSIZE is on (8- and 16-bit items only).
bool PreReadCondition(TW_IDENTITY* origin, IDS_EntryCallback* wrapped, BYTE* passThrough);

}  // namespace orv::ds
