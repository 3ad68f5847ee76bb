// Reads the 1-D barcodes of a packed 1-bit image in one direction: scan lines
// across the bars, a few per millimetre, each read forwards and backwards by
// every decoder asked for; a symbol counts when at least two lines give the
// same text in the same place. Holds no state between calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BitImage.h"

namespace orvbar {

struct TypeRequest {
    int32_t type = 0;     // orv::bar::TypeCode
    int32_t options = 0;  // option bits
};

struct ReadRequest {
    std::vector<TypeRequest> types;
    int maximum = 0;           // barcodes at most
    PixelRect area;            // where to look, already clipped to the image
    bool turned = false;       // false: bars upright (rows scanned); true: bars lying (columns scanned)
};

struct FoundBarcode {
    int32_t type = 0;
    std::string text;
    PixelRect bars;  // bounding rectangle of the bars, pixels
};

// Found barcodes top to bottom, then left to right, at most request.maximum.
std::vector<FoundBarcode> ReadBarcodes(const BitImage& image, const ReadRequest& request);

}  // namespace orvbar
