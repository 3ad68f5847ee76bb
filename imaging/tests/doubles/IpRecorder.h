// A recording orvip.dll for the step tests: every entry notes what it was
// handed and answers as the test scripted it. The test reads the notes
// through the Recorder* exports of the same loaded module.
#pragma once

#include <climits>
#include <cstdint>

#include "orv/OrvIpApi.h"

namespace retouchtest {

struct IpCall {
    char entry[32];
    orv::IPImageDesc dest;     // zeros for none
    orv::IPImageDesc source;   // zeros for none
    uint8_t record[160];       // the record's first bytes, up to its size
    int32_t destLengthAfter;   // dest->length as the entry left it
    int32_t firstByte;         // dest's first pixel byte before the call, -1 without pixels
};

using RecorderResetFn = void(__stdcall*)();
using RecorderCountFn = int32_t(__stdcall*)();
using RecorderCallFn = int32_t(__stdcall*)(int32_t index, IpCall* out);
// The answer of an entry from now on (default 0; DetectWidth 1).
using RecorderAnswerFn = void(__stdcall*)(const char* entry, int32_t answer);
// The lines EdgeFuncStartEx holds back (default 0), or the length it and
// EdgeFuncFinishEx write into dest (kNotScripted: the held count's own).
constexpr int32_t kNotScripted = INT32_MIN;
using RecorderHoldFn = void(__stdcall*)(int32_t held, int32_t startLength, int32_t finishLength);
// The area DetectWidth reports.
using RecorderAreaFn = void(__stdcall*)(int32_t x, int32_t y, int32_t width, int32_t length);

}  // namespace retouchtest
