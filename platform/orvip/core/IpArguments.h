// What orvip.dll checks before any pixel work: image descriptors and the
// parameter records of its entries. Each check answers kOk or the named code
// of the first fault it finds (orv/OrvIpApi.h).
#pragma once

#include <cstdint>

#include "orv/OrvIpApi.h"

namespace orv::ipcore {

// Pixel formats as bits per sample x samples per pixel.
enum class Format {
    Any,         // 1-bit, 8-bit gray or 24-bit colour
    Binary,      // 1 x 1
    Gray,        // 8 x 1
    Colour,      // 8 x 3
    GrayOrColour,
};

enum class Pixels {
    Required,   // the data pointer must be set
    Optional,   // the descriptor may come without its pixels
};

// A descriptor that describes an image: size 52, width and length above 0, a
// pixel format the entry takes, sync holding one line, sync x length fitting
// in 32 bits and equal to the data size, and pixels unless optional.
int32_t CheckImage(const IPImageDesc* image, Format format, Pixels pixels = Pixels::Required);

// The descriptor of no image that some entries take in place of a source:
// size 52 and every other field 0.
bool IsEmptyImage(const IPImageDesc* image);

// Destination and source of a conversion that keeps the image's geometry and
// format (both checked first).
int32_t CheckSameImage(const IPImageDesc* dest, const IPImageDesc* source, Format format);

// Destination and source of the same format whose sizes may differ.
int32_t CheckImagePair(const IPImageDesc* dest, const IPImageDesc* source, Format format);

// A record whose first field is its size: null, or a size other than expected.
template <class Record>
int32_t CheckRecord(const Record* record, uint32_t expectedSize) {
    if (record == nullptr) return ip::kErrNullArgument;
    return record->size == expectedSize ? ip::kOk : ip::kErrRecordSize;
}

}  // namespace orv::ipcore
