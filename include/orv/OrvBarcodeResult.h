// The barcode step's result, left at information store key 6: the barcodes
// found on one page, positions and sizes in 1/1200 inch.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <cstdint>

#include "orv/Abi.h"
#include "orv/BarcodeRecord.h"

namespace orv {

// {6B2D1E94-3C57-4A8F-9E21-7F04C8B5D3A6}
inline constexpr IID IID_IOrvBarcodeResult = {
    0x6B2D1E94, 0x3C57, 0x4A8F, {0x9E, 0x21, 0x7F, 0x04, 0xC8, 0xB5, 0xD3, 0xA6}};

// Out-of-range indexes answer 0 (a null text).
struct IOrvBarcodeResult : IUnknown {
    ORV_METHOD(int32_t) get_count() = 0;                   // slot 3
    ORV_METHOD(int32_t) get_type(int32_t index) = 0;       // slot 4
    // slot 5: "unknown error of barcode" for an empty text
    ORV_METHOD(const char*) get_text(int32_t index) = 0;
    ORV_METHOD(int32_t) get_xpos(int32_t index) = 0;       // slot 6
    ORV_METHOD(int32_t) get_ypos(int32_t index) = 0;       // slot 7
    ORV_METHOD(int32_t) get_width(int32_t index) = 0;      // slot 8
    ORV_METHOD(int32_t) get_height(int32_t index) = 0;     // slot 9
    ORV_METHOD(int32_t) get_orientation(int32_t index) = 0;  // slot 10: 1 or 2
    ORV_METHOD(int32_t) get_unit() = 0;                    // slot 11: 1200
};

// The record at an index of a result, read through its interface.
inline BarcodeRecord BarcodeRecordAt(IOrvBarcodeResult& codes, int32_t index) {
    BarcodeRecord record;
    record.type = codes.get_type(index);
    record.xpos = codes.get_xpos(index);
    record.ypos = codes.get_ypos(index);
    record.width = codes.get_width(index);
    record.height = codes.get_height(index);
    record.orientation = codes.get_orientation(index);
    if (const char* text = codes.get_text(index)) record.text = text;
    return record;
}

}  // namespace orv
