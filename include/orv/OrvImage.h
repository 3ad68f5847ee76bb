// The image object contract: page images, compressed images, image lists and
// single values that pass between the flatbed scan control, the image
// processing library and the out-of-process tools.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <cstdint>

#include "orv/Abi.h"

namespace orv {

// {BDD1F53C-7229-4A6F-AB1F-E274FE65FBCD}
inline constexpr IID IID_IOrvImage = {
    0xBDD1F53C, 0x7229, 0x4A6F, {0xAB, 0x1F, 0xE2, 0x74, 0xFE, 0x65, 0xFB, 0xCD}};
// {AAAAF53C-7229-4A6F-AB1F-E274FE65FBCD}
inline constexpr IID IID_IOrvImage2 = {
    0xAAAAF53C, 0x7229, 0x4A6F, {0xAB, 0x1F, 0xE2, 0x74, 0xFE, 0x65, 0xFB, 0xCD}};
// {BE9F6F0E-0149-4FE7-8FAE-3C6C5F5B1722}
inline constexpr IID IID_IOrvLongData = {
    0xBE9F6F0E, 0x0149, 0x4FE7, {0x8F, 0xAE, 0x3C, 0x6C, 0x5F, 0x5B, 0x17, 0x22}};

// Lines lie get_sync() bytes apart, top line first; length x sync bytes are the
// whole image.
struct IOrvImage : IUnknown {
    ORV_METHOD(uint8_t*) get_data() = 0;           // slot 3: first byte of the first line
    ORV_METHOD(int32_t) get_width() = 0;           // slot 4: pixels per line
    ORV_METHOD(int32_t) get_length() = 0;          // slot 5: lines
    ORV_METHOD(int32_t) get_sync() = 0;            // slot 6: bytes per line
    ORV_METHOD(int32_t) get_xres() = 0;            // slot 7: dpi
    ORV_METHOD(int32_t) get_yres() = 0;            // slot 8: dpi
    ORV_METHOD(int32_t) get_spp() = 0;             // slot 9: 3 for 24 bits, else 1
    ORV_METHOD(int32_t) get_bps() = 0;             // slot 10: 8 for 8 and 24 bits, else 1
    ORV_METHOD(int32_t) get_bpp() = 0;             // slot 11: 1, 8 or 24
    ORV_METHOD(int32_t) is_plane_sequential() = 0; // slot 12
    ORV_METHOD(int32_t) get_reserved() = 0;        // slot 13
};

// A compressed page: get_data() points to the stream.
struct IOrvImage2 : IOrvImage {
    ORV_METHOD(int32_t) is_compressed() = 0;   // slot 14
    ORV_METHOD(int32_t) get_data_size() = 0;   // slot 15: stream size in bytes
};

// A list of images (bands of a page). It has no identifier of its own.
struct IOrvEnumImage : IUnknown {
    ORV_METHOD(int32_t) get_count() = 0;                                  // slot 3
    // slot 4: E_INVALIDARG for a null out, DISP_E_OVERFLOW outside 0..count-1
    ORV_METHOD(HRESULT) get_image(int32_t index, IOrvImage** out) = 0;
    // slot 5: the list's destructor slot; callers use Release
    ORV_METHOD(void) destroy() = 0;
};

// One signed 32-bit value (an orientation, a page-is-colour flag).
struct IOrvLongData : IUnknown {
    ORV_METHOD(int32_t) get_long() = 0;             // slot 3
    ORV_METHOD(void) set_long(int32_t value) = 0;   // slot 4
};

}  // namespace orv
