// The host scanner driver's core library, KelvoCore.dll. The system never loads
// it: it asks for it with GetModuleHandle and, when it is there, reads a few
// parameters through KelvoParGet.
#pragma once

#include <cstdint>

#include "orv/Abi.h"

namespace orv::kelvo {

constexpr const char* kModuleName = "KelvoCore.dll";
constexpr const char* kParGetName = "KelvoParGet";

// 0 on success with *value written; anything else is a failure.
using KelvoParGetFn = int32_t(ORV_STDCALL*)(int32_t id, int32_t* value);

// Parameter ids the system reads.
constexpr int32_t kParFeatureSwitch = 315;    // non-zero: the host core decides page type
constexpr int32_t kParPageType = 326;         // 5, 6 or 7
constexpr int32_t kParBinaryMode = 350;       // 2, 11 or 15

// The stand-in's own entry for tests: what KelvoParGet answers for one id
// (result 0 with the value, or the failure result given).
constexpr const char* kParSetName = "KelvoParSet";
using KelvoParSetFn = void(ORV_STDCALL*)(int32_t id, int32_t value, int32_t result);

}  // namespace orv::kelvo
