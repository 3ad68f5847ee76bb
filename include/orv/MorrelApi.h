// The outside direction-recognition library morrel20.dll: one entry
// (standard call, plain name) that the orientation step binds.
#pragma once

#include <cstdint>

#include "orv/Abi.h"

namespace orv::morrel {

constexpr const char* kLibraryName = "morrel20.dll";
constexpr const char* kRecognizeDirectionName = "OcrRecognizeDirection";

// The 20-byte query record (first pixel byte, bytes per line, width, length,
// horizontal resolution) is laid out by the orientation step.
struct DirectionQuery;

// 0 on success, with the direction written as 0, 90, 180 or 270.
using RecognizeDirectionFn = int32_t(ORV_STDCALL*)(DirectionQuery* query, int32_t* direction);

}  // namespace orv::morrel
