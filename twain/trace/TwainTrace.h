// The data source's call trace through the logging library: bound by its bare
// name "orvinfolog.dll" at attach with the thread name "TWAIN", lines at the
// trace level (1). Without the library nothing is written and nothing is read.
#pragma once

#include <windows.h>

#include "orv/Twain.h"

namespace orv::twain {

// Process attach: bind the library, create the module's log handle, name the thread.
void OpenTwainLog(HINSTANCE instance);
// Process detach: release the handle, free the library.
void CloseTwainLog();

// "DS_Entry [pOrigin = ...] [DG = ...] [DAT = ...] [MSG = ...] [pData = ...]",
// the first line of every call.
void TraceDsEntry(const TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, const void* data);
// "Operation: ..." before the call is handled.
void TraceCallBefore(const TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, const void* data);
// The structures as the call left them, then "  Return Code: ...". A null data
// argument prints no structure; containers are read within their GlobalSize.
void TraceCallAfter(const TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, const void* data,
                    TW_UINT16 rc);

}  // namespace orv::twain
