// A recording morrel20.dll: answers the scripted result and direction and
// keeps the last query.
#include <windows.h>

#include "RecordingDoubles.h"

using orv::morrel::DirectionQuery;

namespace {

int32_t g_result = 0;
int32_t g_direction = 0;
DirectionQuery g_last{};
int g_calls = 0;

}  // namespace

extern "C" {

void __cdecl MorrelDoubleScript(int32_t result, int32_t direction) {
    g_result = result;
    g_direction = direction;
    g_calls = 0;
    g_last = DirectionQuery{};
}

int __cdecl MorrelDoubleLast(DirectionQuery* query) {
    *query = g_last;
    return g_calls;
}

int32_t __stdcall OcrRecognizeDirection(DirectionQuery* query, int32_t* direction) {
    ++g_calls;
    g_last = *query;
    if (g_result == 0) *direction = g_direction;
    return g_result;
}

}  // extern "C"
