// The information store: a keyed container of interface pointers that travels
// with one page (back image, original image store, orientation, barcode result).
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <cstdint>

#include "orv/Abi.h"

namespace orv {

// {517AD478-7EF0-4972-B65C-CA0FC23744E3}
inline constexpr IID IID_IOrvInformationStore = {
    0x517AD478, 0x7EF0, 0x4972, {0xB6, 0x5C, 0xCA, 0x0F, 0xC2, 0x37, 0x44, 0xE3}};

// Keys as the pipeline uses them; the store itself does not interpret them.
enum InformationKey : int32_t {
    INFO_BACK_IMAGE = 0,          // IOrvImage: back side at 150 dpi, for lamp removal
    INFO_ORIGINAL_STORE = 1,      // IOriginalImageStore / IOriginalImageStore2
    INFO_ORIENTATION_IMAGE = 2,   // IOrvImage prepared for orientation detection
    INFO_ORIENTATION = 3,         // IOrvLongData: 0, 90, 180 or 270
    INFO_PAGE_IS_COLOR = 4,       // IOrvLongData
    INFO_BARCODE_IMAGE = 5,       // IOrvImage prepared for barcode detection
    INFO_BARCODE_RESULT = 6,      // IOrvBarcodeResult
    INFO_PAGE_IS_GRAY = 7,        // IOrvLongData
    // IOrvLongData read anew at each look: non-zero once the application
    // cancelled the page. Set by the flatbed around every call that may run
    // a tool, so that a tool that keeps the page is ended at the cancel.
    INFO_CANCEL = 8,
};

struct IOrvInformationStore : IUnknown {
    // slot 3: the entry with a reference added, 0; -4514 (and null) when the key is empty
    ORV_METHOD(int) get_information(int32_t key, IUnknown** out) = 0;
    // slot 4: replaces the entry (null empties it); 0
    ORV_METHOD(int) set_information(int32_t key, IUnknown* object) = 0;
    // slots 5 to 8: not supported, -4433
    ORV_METHOD(int) Reserved5(LONG a, LONG b) = 0;
    ORV_METHOD(int) Reserved6(LONG a, LONG b) = 0;
    ORV_METHOD(int) Reserved7(LONG a, LONG b) = 0;
    ORV_METHOD(int) Reserved8(LONG a, LONG b) = 0;
};

// Almanac.dll ordinal 2.
using CreateInformationStoreFn = HRESULT(ORV_STDCALL*)(IOrvInformationStore** out);

}  // namespace orv
