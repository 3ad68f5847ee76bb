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

// Straightens the source lines into the destination (same width, length and
// sync): 0 success, positive no slant found, negative an error. The
// destination holds a whole page whatever the answer.
using RmSlantFn = int32_t(ORV_STDCALL*)(uint8_t* source, uint8_t* destination, int32_t sync, int32_t width,
                                        int32_t length, int32_t bpp, int32_t slice);
// Bound, never called by the pipeline.
using GetSlantFn = int32_t(ORV_STDCALL*)(const uint8_t* source, int32_t sync, int32_t width, int32_t length,
                                         int32_t bpp, int32_t* slant);
using GetWidthFn = int32_t(ORV_STDCALL*)();
using GetHeightFn = int32_t(ORV_STDCALL*)();
using ModeSetFn = int32_t(ORV_STDCALL*)(int32_t mode);
using GetInfoFn = int32_t(ORV_STDCALL*)(void* info);

}  // namespace orv::quillet
