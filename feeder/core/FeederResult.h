// The feeder control's two result conversions, used throughout Hopper.dll.
#pragma once

#include <cstdint>

#include "orv/HResultMap.h"

namespace orv::feeder {

// A host driver's result that carries the ISIS code in its high word (a
// negative value whose high word is not 0xFFFF) becomes that code; a plain
// ISIS code or any other value passes unchanged.
constexpr int32_t HResultToPixError(int32_t v) {
    const uint32_t high = static_cast<uint32_t>(v) >> 16;
    if (v < 0 && high != 0xFFFFu) return static_cast<int16_t>(high);
    return v;
}

// A Win32 HRESULT as an ISIS code: missing file or module -4514, disk full
// -4509, out of memory -4500, anything else the caller's default.
constexpr int32_t MapWin32HResultToPixError(int32_t v, int32_t defaultCode) {
    return v >= 0 ? defaultCode : IsisErrorFromHresult(v, defaultCode);
}

}  // namespace orv::feeder
