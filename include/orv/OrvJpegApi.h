// The outside JPEG library orvjpeg.dll: one entry, "save_JPEG" (standard
// call, plain name), that writes a baseline JFIF file of the given lines.
#pragma once

#include <cstdint>

#include "orv/Abi.h"

namespace orv::jpeg {

constexpr const char* kLibraryName = "orvjpeg.dll";
constexpr const char* kSaveJpegName = "save_JPEG";

// Component modes: 1 for 8-bit gray lines, 2 for 24-bit lines whose pixels
// the caller has turned to blue, green, red (bytes 0 and 2 exchanged).
constexpr int32_t kGray = 1;
constexpr int32_t kColourBgr = 2;

constexpr int32_t kMaxSide = 65500;     // pixels or lines; the format's limit
constexpr int32_t kMinQuality = 1;      // qualities outside 1..100 are clamped
constexpr int32_t kMaxQuality = 100;

// Results. On any failure the file under a given path is left empty.
constexpr int32_t kOk = 0;
constexpr int32_t kErrNullPath = -2;
constexpr int32_t kErrNullData = -3;
constexpr int32_t kErrWidth = -4;       // outside 1..kMaxSide
constexpr int32_t kErrLength = -5;      // outside 1..kMaxSide
constexpr int32_t kErrColour = -6;      // not kGray or kColourBgr
constexpr int32_t kErrSync = -7;        // below width x samples per pixel
constexpr int32_t kErrFile = -8;        // the file cannot be created or written
constexpr int32_t kErrEncoder = -9;     // the encoder gave up
constexpr int32_t kErrNoMemory = -10;

// path: file to create (replaced); data: first byte of the top line; lines lie
// sync bytes apart; dpi: the density written into the file.
using SaveJpegFn = int32_t(ORV_STDCALL*)(const char* path, const uint8_t* data, int32_t width, int32_t length,
                                         int32_t dpi, int32_t colour, int32_t sync, int32_t quality);

}  // namespace orv::jpeg
