// The outside direction-recognition library morrel20.dll: one entry
// (standard call, plain name) that the orientation step binds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "orv/Abi.h"

namespace orv::morrel {

constexpr const char* kLibraryName = "morrel20.dll";
constexpr const char* kRecognizeDirectionName = "OcrRecognizeDirection";

#pragma pack(push, 1)
// The 20-byte query record, filled by the orientation step from its 1-bit
// detection image (1 = black). It carries no depth: the image is always 1 bit.
struct DirectionQuery {
    const uint8_t* pixels;  // first byte of the top line
    int32_t sync;           // bytes per line
    int32_t width;          // pixels
    int32_t length;         // lines
    int32_t xres;           // horizontal resolution, dpi
};
#pragma pack(pop)
ORV_CHECK_SIZE32(DirectionQuery, 20);
ORV_CHECK_OFFSET32(DirectionQuery, sync, 4);
ORV_CHECK_OFFSET32(DirectionQuery, width, 8);
ORV_CHECK_OFFSET32(DirectionQuery, length, 12);
ORV_CHECK_OFFSET32(DirectionQuery, xres, 16);

// Directions written: the page's content is turned this many degrees
// clockwise (the rotation step turns it back by 360 - d). A page whose text
// does not decide answers 0.
constexpr int32_t kDirectionUpright = 0;
constexpr int32_t kDirection90 = 90;
constexpr int32_t kDirection180 = 180;
constexpr int32_t kDirection270 = 270;

// Results. 0: the direction was written. A refused query leaves the direction
// untouched.
constexpr int32_t kOk = 0;
constexpr int32_t kErrNullQuery = -1;       // no query record
constexpr int32_t kErrNullDirection = -2;   // nowhere to write the direction
constexpr int32_t kErrNullPixels = -3;      // the record names no pixels
constexpr int32_t kErrBadSize = -4;         // width or length not above 0
constexpr int32_t kErrBadSync = -5;         // bytes per line below (width + 7) / 8
constexpr int32_t kErrBadResolution = -6;   // resolution outside 50 to 1200 dpi
constexpr int32_t kErrTooLarge = -7;        // sync x length beyond 2^31 - 1 bytes

// Resolutions the recognition was built for (the detection image is made at
// most at 300 dpi; lower and higher ones still scale its measures).
constexpr int32_t kMinResolution = 50;
constexpr int32_t kMaxResolution = 1200;

// 0 on success, with the direction written as 0, 90, 180 or 270.
using RecognizeDirectionFn = int32_t(ORV_STDCALL*)(DirectionQuery* query, int32_t* direction);

}  // namespace orv::morrel
