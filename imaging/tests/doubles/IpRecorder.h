// The recording orvip.dll (and Grellin_Ex.dll) of the step tests. Every call
// is kept: entry, descriptors, the record before and after, the length the
// entry left in dest and dest's first byte before the call.
//
// By default an entry does the portable core's real work. A scripted entry
// answers its code and writes the chosen values instead. In stand-in mode no
// entry works: each answers its scripted code (0 without one, DetectWidth 1),
// EraseBackPage inverts the bytes it is handed (so a test sees where it was
// applied), EdgeFuncStartEx/FinishEx give lines as RecorderHold says and
// DetectWidth reports RecorderArea's area. Four entries also keep, in stand-in
// mode, what the deskew, gamma and page-type tests look at in the record that
// "Recording" gives (LibraryRecording.h), and answer its codes unless scripted.
#pragma once

#include <climits>
#include <cstdint>

#include "orv/OrvIpApi.h"

namespace iprecorder {

constexpr int32_t kUnset = INT32_MIN;

struct RecordedCall {
    char entry[32];
    int32_t result;
    int32_t level;                   // BrightnessToSlicelevel's level, Table_Bina_Ex's level
    bool hasDest, hasSource;
    orv::IPImageDesc dest;           // as handed in, zeros for none
    orv::IPImageDesc source;
    uint8_t before[160];             // the record as handed in
    uint8_t after[160];              // and as it went back
    int32_t destLengthAfter;         // dest->length as the entry left it
    int32_t firstByte;               // dest's first pixel byte before the call, -1 without pixels
    int32_t grellin[11];             // Table_Bina_Ex's arguments (pointers as 0 or 1)
};

// What a scripted entry answers (and writes, outside stand-in mode).
struct Answer {
    int32_t result = 0;
    int32_t destLength = kUnset;     // written to dest->length
    int32_t heldLines = kUnset;      // ReduceMoire: +72
    int32_t allocated = kUnset;      // ReduceMoire: +56
    int32_t detected = kUnset;       // DetectResolution: +44
};

using ResetFn = void(__stdcall*)();                                         // RecorderReset: work, no script
using StandInFn = void(__stdcall*)(int32_t on);                             // RecorderStandIn
using ScriptFn = void(__stdcall*)(const char* entry, const Answer* answer);  // null answer: unscripted again
using CountFn = int32_t(__stdcall*)();                                      // RecorderCount
using GetFn = int32_t(__stdcall*)(int32_t index, RecordedCall* call);       // RecorderGet: 0 past the end
// Stand-in mode: the lines EdgeFuncStartEx holds back (default 0), or the
// length it and EdgeFuncFinishEx write into dest (kUnset: the held count's own).
using HoldFn = void(__stdcall*)(int32_t held, int32_t startLength, int32_t finishLength);
// Stand-in mode: the area DetectWidth reports.
using AreaFn = void(__stdcall*)(int32_t x, int32_t y, int32_t width, int32_t length);
// The stand-in record of DetectWidth, RotateImage, GammaFuncEx and
// DetectColorMode: retouchtest::IpRecordingFn, "Recording".

}  // namespace iprecorder
