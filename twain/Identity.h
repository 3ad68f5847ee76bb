// The two identity calls the wrapper adds to: presets after the open, and the
// combined device's product name.
#pragma once

#include "DsEntryCallback.h"

namespace orv::ds {

/* DG_CONTROL / DAT_IDENTITY / MSG_OPENDS */
TW_UINT16 IdentityOnOpenDS(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data,
                           IDS_EntryCallback* wrapped, BYTE* passThrough);
/* DG_CONTROL / DAT_IDENTITY / MSG_GET */
TW_UINT16 IdentityOnGet(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data,
                        IDS_EntryCallback* wrapped, BYTE* passThrough);

}  // namespace orv::ds
