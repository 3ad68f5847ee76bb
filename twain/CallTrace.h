// TODO(s5-38a TwainTrace.h): the call trace of every DS_Entry call.
#pragma once

#include "orv/Twain.h"

namespace orv::ds {
inline void TraceCallBefore(TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, void*) {}
inline void TraceCallAfter(TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, void*, TW_UINT16) {}
}  // namespace orv::ds
