// For the recording doubles (fixture DLLs): they write what happens to them
// into the test program's event list and read their answers from it.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <cstdio>

namespace orvtest {

using RecordFn = void (*)(const char* event);
using ValueFn = int (*)(const char* key, int fallback);
using HoldFn = int (*)(const char* point);
// A test program's scripted tag table for a double's DrvSend: non-zero when
// the program answered the message (its result in *result).
using TagSendFn = int (*)(const char* side, WORD msg, LONG p1, LONG p2, int* result);

inline void Record(const char* format, ...) {
    auto record = reinterpret_cast<RecordFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(nullptr), "OrvTestRecord")));
    if (record == nullptr) return;
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    record(text);
}

inline int Value(const char* key, int fallback) {
    auto value = reinterpret_cast<ValueFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(nullptr), "OrvTestValue")));
    return value ? value(key, fallback) : fallback;
}

// Waits here while the test program holds this point (its OrvTestHold);
// true when it was held.
inline bool HoldAt(const char* point) {
    auto hold = reinterpret_cast<HoldFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(nullptr), "OrvTestHold")));
    return hold != nullptr && hold(point) != 0;
}

inline bool ScriptedTagSend(const char* side, WORD msg, LONG p1, LONG p2, int* result) {
    auto send = reinterpret_cast<TagSendFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(nullptr), "OrvTestTagSend")));
    return send != nullptr && send(side, msg, p1, p2, result) != 0;
}

}  // namespace orvtest
