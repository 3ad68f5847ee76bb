// The recording host driver double of the feeder tests (built as KS3482V.pxn,
// KS7356V.pxn and KS6247V.pxn): a tag table per window, sheets in a feeder,
// and a log of every message it receives.
#pragma once

#include <cstdint>

#include "orv/Abi.h"

namespace hostdouble {

struct Call {
    uint16_t msg;
    int32_t p1;
    int32_t p2;
    int32_t value;  // a SET_LONG's value, a SET_RATIONAL's numerator, a handle's entry non-zero
};

using ResetFn = void(ORV_STDCALL*)();
using SetLongFn = void(ORV_STDCALL*)(uint16_t tag, int32_t window, int32_t value);
using GetLongFn = int32_t(ORV_STDCALL*)(uint16_t tag, int32_t window);
using SetIntFn = void(ORV_STDCALL*)(int32_t value);
using CallsFn = int32_t(ORV_STDCALL*)(Call* out, int32_t max);
using CallCallbackFn = int32_t(ORV_STDCALL*)();

// Exports by name: HostReset, HostSetLong, HostGetLong (window 0 for the tags
// that have no window), HostSetSheets, HostSetJobSepSheet, HostSetDataCount
// (a PIX_DRV_DATA result to answer instead of page bytes), HostSetPassNData (0:
// the end of data is not passed on), HostCalls, HostCallCallback (calls the
// function that tag 2176 holds; -1 when none).
constexpr int32_t kPageBytes = 10000;  // one sheet: 8192 + 1808 bytes of its number

}  // namespace hostdouble
