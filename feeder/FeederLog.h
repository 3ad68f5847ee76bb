// Log helpers of Hopper.dll: every line at the trace level unless stated, and
// the source file's own name for the lines that carry "%s %d".
#pragma once

#include <cstring>

#include "InfoLog.h"

namespace orv::feeder {
inline const char* SourceName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    const char* back = std::strrchr(path, '\\');
    if (back > slash) slash = back;
    return slash ? slash + 1 : path;
}
}  // namespace orv::feeder

#define FEEDER_FILE ::orv::feeder::SourceName(__FILE__)
