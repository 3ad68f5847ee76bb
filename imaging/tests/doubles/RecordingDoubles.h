// What the recording doubles of orvbar.dll and morrel20.dll keep of each call
// and how a test scripts their answers. The test program finds the hooks by
// name in the loaded double.
#pragma once

#include <cstdint>

#include "orv/MorrelApi.h"
#include "orv/OrvBarApi.h"

namespace recording {

constexpr int kMaxTypes = 24;
constexpr int kMaxFound = 8;
constexpr int kMaxCalls = 8;

// One detection call as the double saw it.
struct BarCall {
    orv::bar::DetectParams params;
    orv::IPImageDesc image;
    int32_t typeCount;
    orv::bar::TypeEntry types[kMaxTypes];
};

// The answer to one detection call: its result and what it finds.
struct BarAnswer {
    int32_t result;
    int32_t count;
    orv::bar::FoundEntry found[kMaxFound];  // texts are copied by the double
};

// Scripts the answer of call `index` (0 first); calls not scripted answer 0,
// nothing found. Forgets the calls recorded and every earlier script.
using BarResetFn = void(__cdecl*)();
using BarScriptFn = void(__cdecl*)(int index, const BarAnswer* answer);
// The number of detection calls and releases so far, and one call.
using BarCountsFn = void(__cdecl*)(int* detections, int* releases, int* pendingEntries);
using BarCallFn = void(__cdecl*)(int index, BarCall* call);

// morrel20: the next answers, and the last query seen.
using MorrelScriptFn = void(__cdecl*)(int32_t result, int32_t direction);
using MorrelLastFn = int(__cdecl*)(orv::morrel::DirectionQuery* query);  // number of calls

}  // namespace recording
