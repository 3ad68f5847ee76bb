// Conversions between Win32 errors, HRESULTs and ISIS error codes.
#pragma once

#include <cstdint>

#include "orv/IsisErrors.h"

namespace orv {

// Win32 error e as an HRESULT: e itself when e <= 0, else (e & 0xFFFF) | 0x80070000.
constexpr int32_t HresultFromWin32(int32_t e) {
    return e <= 0 ? e : static_cast<int32_t>((static_cast<uint32_t>(e) & 0xFFFFu) | 0x80070000u);
}

constexpr int32_t kHrFileNotFound = static_cast<int32_t>(0x80070002u);
constexpr int32_t kHrModuleNotFound = static_cast<int32_t>(0x8007007Eu);
constexpr int32_t kHrProcNotFound = static_cast<int32_t>(0x8007007Fu);
constexpr int32_t kHrDiskFull = static_cast<int32_t>(0x80070070u);
constexpr int32_t kHrOutOfMemory = static_cast<int32_t>(0x8007000Eu);  // E_OUTOFMEMORY

// The ISIS core's rule: out of memory stays out of memory, any other failure is
// a bad argument. A success passes through unchanged.
constexpr int IsisErrorFromHresultCore(int32_t hr) {
    if (hr >= 0) return hr;
    return hr == kHrOutOfMemory ? isis::kOutOfMemory : isis::kBadArgument;
}

// The rule of the flatbed scan control, the scan information store and the
// feeder control: missing files and modules, a full disk and no memory keep
// their meaning; anything else takes the caller's default.
constexpr int IsisErrorFromHresult(int32_t hr, int defaultCode) {
    if (hr >= 0) return hr;
    switch (hr) {
    case kHrFileNotFound:
    case kHrModuleNotFound:
        return isis::kEmptyEntry;
    case kHrDiskFull:
        return isis::kDiskFull;
    case kHrOutOfMemory:
        return isis::kOutOfMemory;
    default:
        return defaultCode;
    }
}

// A handler's negative result composed with the driver's identifier: the 16-bit
// code in the high word, the identifier in the low word.
constexpr int32_t ComposeDriverError(int code, uint16_t driverId) {
    return static_cast<int32_t>((static_cast<uint32_t>(code) << 16) | driverId);
}

}  // namespace orv
