// The outside slant-removal library quillet.dll: six entries (standard call,
// plain names), all bound; the deskew step and pipit call rm_slant and
// rms_modeset.
#pragma once

#include <cstdint>

#include "orv/Abi.h"

namespace orv::quillet {

constexpr const char* kLibraryName = "quillet.dll";

constexpr const char* kEntryNames[] = {"rm_slant", "get_slant", "rms_getwidth", "rms_getheight", "rms_modeset",
                                       "rms_getinfo"};
constexpr int kEntryCount = 6;
static_assert(sizeof(kEntryNames) / sizeof(kEntryNames[0]) == kEntryCount);

// Modes of rms_modeset.
constexpr int32_t kModeBinary = 4;  // before a 1-bit page (its lines inverted: 1 = white)
constexpr int32_t kModeOther = 5;   // before any other page

// Answers of rm_slant (and of the entries it does not support).
constexpr int32_t kSlantDone = 0;              // straightened (also when it was straight)
constexpr int32_t kSlantNothingToMeasure = 1;  // the page gives no lines to measure: a copy
constexpr int32_t kSlantBadBuffer = -1;        // a null source or destination: nothing written
constexpr int32_t kSlantBadDepth = -2;         // not 1, 8 or 24 bits per pixel
constexpr int32_t kSlantBadGeometry = -3;      // width, length or sync
constexpr int32_t kSlantBadSlice = -4;         // slice outside 0 to 255 (8 and 24 bits)
constexpr int32_t kSlantBadMode = -5;          // rms_modeset's value, or a thread's mode that does not fit the page
constexpr int32_t kSlantNoMemory = -6;
constexpr int32_t kSlantNotSupported = -7;     // get_slant, rms_getwidth, rms_getheight, rms_getinfo

// Straightens the source lines into the destination (same width, length and
// sync; sync x length bytes each): 1-bit lines come with 1 = white and leave
// so; slice is the lightness below which 8- and 24-bit pixels are ink. The
// thread's mode (rms_modeset) must fit the page: 4 for 1 bit, 5 otherwise.
// Whenever both buffers are given the destination holds a whole page on
// return, a copy of the source at worst (when sync x length makes sense).
using RmSlantFn = int32_t(ORV_STDCALL*)(uint8_t* source, uint8_t* destination, int32_t sync, int32_t width,
                                        int32_t length, int32_t bpp, int32_t slice);
// Bound, never called by the pipeline: each answers kSlantNotSupported and writes nothing.
using GetSlantFn = int32_t(ORV_STDCALL*)(const uint8_t* source, int32_t sync, int32_t width, int32_t length,
                                         int32_t bpp, int32_t* slant);
using GetWidthFn = int32_t(ORV_STDCALL*)();
using GetHeightFn = int32_t(ORV_STDCALL*)();
// Sets the mode of the calling thread (kept per thread): 0, or kSlantBadMode
// for a value other than 4 and 5 (the mode stays as it was).
using ModeSetFn = int32_t(ORV_STDCALL*)(int32_t mode);
using GetInfoFn = int32_t(ORV_STDCALL*)(void* info);

}  // namespace orv::quillet
