// A page whose data is a JPEG stream (as a driver that compresses hands it
// over), decoded into rows for a native transfer's DIB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "DibImage.h"

namespace orv::twainbridge {

enum class JpegResult {
    kOk,
    kBadData,   // not a stream the library decodes whole and clean
    kTooLarge,  // its rows would pass the caller's bound
    kNoMemory,
};

// The stream's size and kind from its header alone: width, length, 8 bits a
// pixel for one component, 24 otherwise; the resolution from its JFIF
// density (dots per inch or per centimetre), else 0. False when no header
// can be read.
bool ReadJpegHeader(const uint8_t* data, size_t size, RowImage* image);

// Decodes the whole stream into top-down rows: one component as 8-bit gray
// (0 is black), three as R, G, B. The image is as ReadJpegHeader gives it.
// A stream the library warns about (cut short, corrupt entropy data) is
// refused like one it cannot decode: its page would come out partly gray.
// A stream whose rows pass maxBytes is refused before they are allocated;
// the library's own buffers are bounded by the same measure. *error names
// the cause of a refusal.
JpegResult DecodeJpeg(const uint8_t* data, size_t size, size_t maxBytes, RowImage* image, std::vector<uint8_t>* rows,
                      std::string* error);

}  // namespace orv::twainbridge
