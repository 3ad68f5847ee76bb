// The scan information of one batch: every window's settings, and the merged
// area, resolution and depth with which the device scans, in 1/1200 inch.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <cstdint>

#include "orv/Abi.h"
#include "orv/OrvSDKDriver.h"

namespace orv {

// {ECC1F41C-4469-4A6F-AB3F-2274FE65FB5D}
inline constexpr IID IID_IOrvAlmanac = {
    0xECC1F41C, 0x4469, 0x4A6F, {0xAB, 0x3F, 0x22, 0x74, 0xFE, 0x65, 0xFB, 0x5D}};

// Sides of the getters.
constexpr int32_t ALMANAC_SCANNER = 0;  // the merged area the device scans
constexpr int32_t ALMANAC_APP = 1;      // the current window, as the application asked

constexpr int32_t kAlmanacUnit = 1200;  // lengths are in 1/1200 inch ("mud")

// Keys of get_value (side APP).
enum AlmanacValueKey : int32_t {
    AV_NONE = 0,
    AV_DITHER = 1,
    AV_EDGE = 2,
    AV_REDUCE_MOIRE = 3,
    AV_ERASE_BACK_PAGE = 4,
    AV_DETECT_PAGE_TYPE = 5,
    AV_PAGE_TYPE_PARAM = 6,
    AV_REMOVE_LAMP = 7,
    AV_AUTO_SIZE = 8,
    AV_DELETE_HOLE = 9,
    AV_DESKEW = 10,
    AV_CUSTOM_GAMMA = 11,
    AV_TEXT_ENHANCED = 12,
    AV_TEXT_ENHANCE_PARAM = 13,
    AV_REMOVE_BORDER = 14,
    AV_DROP_OUT = 15,
    AV_ENHANCE_COLOR = 16,
    AV_ORIENTATION = 17,
    AV_BARCODE = 18,
    AV_BARCODE_TYPE = 19,
    AV_WINDOW_COUNT = 20,
    AV_CURRENT_WINDOW = 21,
    AV_WINDOWS_NOT_READ = 22,
    AV_COMPRESSION_JPEG = 23,
    AV_BARCODE_AREA_ON = 24,
    AV_BARCODE_ORIENTATION = 25,
    AV_BARCODE_COUNT = 26,
    AV_BARCODE_OPTION_28 = 28,
    AV_BARCODE_OPTION_29 = 29,
    AV_BARCODE_OPTION_30 = 30,
    AV_BARCODE_OPTION_31 = 31,
    AV_BARCODE_OPTION_32 = 32,
    AV_BARCODE_OPTION_33 = 33,
    AV_BARCODE_OPTION_35 = 35,
    AV_PAGE_TYPE_BINARY_MODE = 41,
    AV_JPEG_QUALITY = 42,
    AV_BACKGROUND_SMOOTHING = 44,
    AV_NOTCH_ERASE = 45,
    AV_DOT_ERASE = 46,
    AV_BINARY_FILTER_LEVEL = 47,
    AV_PAGE_TYPE_PARAM2 = 48,
    AV_AUTO_RESOLUTION = 49,
    AV_LAST_KEY = 49,
};

// Keys of get_string.
enum AlmanacStringKey : int32_t {
    AS_GAMMA_1387 = 1,  // 256 bytes each, filled by get_value(APP, AV_CUSTOM_GAMMA)
    AS_GAMMA_1384 = 2,
    AS_GAMMA_1385 = 3,
    AS_GAMMA_1386 = 4,
    AS_BARCODE_AREA = 5,  // BarcodeSearchArea
};

// Where barcodes are searched, in millimetres (the barcode step converts them
// to 1/300 inch: millimetres x 3000 / 254).
struct BarcodeSearchArea {
    int32_t x;
    int32_t y;
    int32_t x_end;
    int32_t y_end;
};
ORV_CHECK_SIZE(BarcodeSearchArea, 16);

// Orientation values (AV_ORIENTATION).
constexpr int32_t kOrientationNone = 0;
constexpr int32_t kOrientation90 = 1;
constexpr int32_t kOrientation180 = 2;
constexpr int32_t kOrientation270 = 3;
constexpr int32_t kOrientationAuto = 4;

struct IOrvAlmanac : IUnknown {
    // slot 3: reads every window through the driver adapter, which also
    // answers IOrvSDKDriverC2 and IOrvCommonInformation; 0 or an ISIS code.
    // The adapter is kept, without a reference, for the object's life.
    ORV_METHOD(int) Init(IOrvSDKDriverC* driver) = 0;
    ORV_METHOD(int) Uninit() = 0;                       // slot 4
    ORV_METHOD(int) select_window(int32_t n) = 0;       // slot 5
    ORV_METHOD(int32_t) get_xres(int32_t side) = 0;     // slot 6
    ORV_METHOD(int32_t) get_yres(int32_t side) = 0;     // slot 7
    // slots 8 to 11: 1/1200 inch when mud is non-zero, else pixels
    ORV_METHOD(int32_t) get_left(int32_t side, uint8_t mud) = 0;
    ORV_METHOD(int32_t) get_top(int32_t side, uint8_t mud) = 0;
    ORV_METHOD(int32_t) get_width(int32_t side, uint8_t mud) = 0;
    ORV_METHOD(int32_t) get_length(int32_t side, uint8_t mud) = 0;
    ORV_METHOD(int32_t) get_spp(int32_t side) = 0;         // slot 12
    ORV_METHOD(int32_t) get_bps(int32_t side) = 0;         // slot 13
    ORV_METHOD(int32_t) get_bpp(int32_t side) = 0;         // slot 14
    ORV_METHOD(int32_t) get_brightness(int32_t side) = 0;  // slot 15
    ORV_METHOD(int32_t) get_contrast(int32_t side) = 0;    // slot 16
    ORV_METHOD(int32_t) get_unit() = 0;                    // slot 17: 1200
    ORV_METHOD(int32_t) get_value(int32_t side, int32_t key) = 0;            // slot 18
    ORV_METHOD(const uint8_t*) get_string(int32_t side, int32_t key) = 0;    // slot 19
};

// Almanac.dll ordinal 1.
using CreateAlmanacFn = HRESULT(ORV_STDCALL*)(IOrvAlmanac** out);

}  // namespace orv
