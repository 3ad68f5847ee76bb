// A recording quillet.dll: rm_slant keeps its arguments and writes the
// source into the destination with its lines in reverse order (something a
// test can tell from a copy); the answer is the test's.
#include <cstring>

#include "LibraryRecording.h"

using retouchtest::QuilletRecording;

namespace {
QuilletRecording g_recording;
}

extern "C" {

QuilletRecording* __stdcall Recording() { return &g_recording; }

int32_t __stdcall rm_slant(uint8_t* source, uint8_t* dest, int32_t sync, int32_t width, int32_t length, int32_t bpp,
                           int32_t slice) {
    ++g_recording.slantCalls;
    g_recording.sync = sync;
    g_recording.width = width;
    g_recording.length = length;
    g_recording.bpp = bpp;
    g_recording.slice = slice;
    g_recording.firstSourceByte = source[0];
    for (int32_t y = 0; y < length; ++y) memcpy(dest + y * sync, source + (length - 1 - y) * sync, sync);
    return g_recording.slantAnswer;
}

int32_t __stdcall rms_modeset(int32_t mode) {
    if (g_recording.modeCalls < 8) g_recording.modes[g_recording.modeCalls] = mode;
    ++g_recording.modeCalls;
    return 0;
}

int32_t __stdcall QuilletUnused() { return -7; }

}  // extern "C"
