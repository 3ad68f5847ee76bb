// The recording orvip.dll and Grellin_Ex.dll of the step tests: every call is
// kept (entry, descriptors, the record before and after), and an entry may be
// told to answer a code and write chosen values instead of doing its work.
#pragma once

#include <cstdint>

#include "orv/OrvIpApi.h"

namespace iprecorder {

constexpr int32_t kUnset = INT32_MIN;

struct RecordedCall {
    char entry[32];
    int32_t result;
    int32_t level;                   // BrightnessToSlicelevel's level, Table_Bina_Ex's level
    bool hasDest, hasSource;
    orv::IPImageDesc dest;           // as handed in
    orv::IPImageDesc source;
    uint8_t before[80];              // the record as handed in
    uint8_t after[80];               // and as it went back
    int32_t grellin[11];             // Table_Bina_Ex's arguments (pointers as 0 or 1)
};

// What a scripted entry does instead of its work.
struct Answer {
    int32_t result = 0;
    int32_t destLength = kUnset;     // written to dest->length
    int32_t heldLines = kUnset;      // ReduceMoire: +72
    int32_t allocated = kUnset;      // ReduceMoire: +56
    int32_t detected = kUnset;       // DetectResolution: +44
};

using ResetFn = void(__cdecl*)();
using ScriptFn = void(__cdecl*)(const char* entry, const Answer* answer);  // null answer: work again
using CountFn = int32_t(__cdecl*)();
using GetFn = void(__cdecl*)(int32_t index, RecordedCall* call);

}  // namespace iprecorder
