// One device driver call with its "[LLD]" start, end and error lines.
#pragma once

#include "InfoLog.h"

namespace robin {

// Start and end lines at `level`, the error line at the error level.
template <typename Call>
int DeviceCall(int level, const char* name, Call call) {
    orv::LogAt(level, "[LLD]%s() start", name);
    const int result = call();
    if (result) orv::LogAt(level, "[LLD]%s() end", name);
    else orv::LogError("[LLD]%s() error", name);
    return result;
}

template <typename Call>
int TracedCall(const char* name, Call call) {
    return DeviceCall(orv::kLogTrace, name, call);
}

}  // namespace robin
