// The outside hole-removal library Tessit.dll: one entry (standard call,
// plain name) that the hole-removal step binds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "orv/Abi.h"

namespace orv::tessit {

constexpr const char* kLibraryName = "Tessit.dll";
constexpr const char* kDeleteHoleName = "ImgDeleteHole1";

// The page the holes are removed from, in place: lines sync bytes apart, top
// line first; 1 bit (1 = black, first pixel in the high bit), 8-bit gray or
// 24-bit interleaved colour.
#pragma pack(push, 1)
struct HoleImageRecord {
    uint8_t* data;            // +0: first pixel byte
    int32_t width;            // +4: pixels
    int32_t length;           // +8: lines
    int32_t sync;             // +12: bytes per line
    int32_t data_size;        // +16: sync x length
    int32_t xres;             // +20: dpi
    uint8_t bpp;              // +24: 1, 8 or 24
    uint8_t reserved25[3];    // +25: 0
    int32_t reserved28;       // +28: 0
};
#pragma pack(pop)
ORV_CHECK_SIZE32(HoleImageRecord, 32);
ORV_CHECK_OFFSET32(HoleImageRecord, xres, 20);
ORV_CHECK_OFFSET32(HoleImageRecord, bpp, 24);
ORV_CHECK_OFFSET32(HoleImageRecord, reserved28, 28);

struct DeleteHoleParams {
    uint32_t size;            // +0: 12
    int32_t slice;            // +4: 128; gray (or mean colour) below it counts as dark
    int32_t reserved8;        // +8: 0
};
ORV_CHECK_SIZE(DeleteHoleParams, 12);
ORV_CHECK_OFFSET(DeleteHoleParams, slice, 4);

constexpr uint32_t kDeleteHoleParamsSize = 12;
constexpr int32_t kDefaultSlice = 128;

// Works on the record's lines in place; a negative answer is an error,
// otherwise the number of holes filled.
using DeleteHoleFn = int32_t(ORV_STDCALL*)(HoleImageRecord* image, int32_t reserved, DeleteHoleParams* params);

// Errors of ImgDeleteHole1.
constexpr int32_t kErrNullArgument = -1;  // record, lines or parameters null
constexpr int32_t kErrRecordSize = -2;    // parameter record size not 12
constexpr int32_t kErrGeometry = -3;      // width or length not above 0
constexpr int32_t kErrDepth = -4;         // bits per pixel not 1, 8 or 24
constexpr int32_t kErrSync = -5;          // bytes per line hold no line of the width
constexpr int32_t kErrDataSize = -6;      // data size below sync x length
constexpr int32_t kErrResolution = -7;    // xres not 1..9600
constexpr int32_t kErrSlice = -8;         // slice outside 0..255
constexpr int32_t kErrNoMemory = -9;

}  // namespace orv::tessit
