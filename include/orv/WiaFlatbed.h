// The flatbed unit without the ISIS core: the WIA driver object that
// Glassbed.dll hands to the WIA hosting program, its scan record and the
// scanner information it fills, and the bare driver object of the same library.
// The records are portable (the hosting program's emulation core reads them
// natively); the interfaces exist on Windows only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "orv/Abi.h"

#if defined(_WIN32)
#include <windows.h>
#include <unknwn.h>

#include "orv/OrvImage.h"
#endif

namespace orv {

// Lengths of both records are in 1/1200 inch.
constexpr int32_t kWiaUnit = 1200;

#pragma pack(push, 1)
// The WIA scan record.
struct ORVWIASCANPARAM {
    int32_t size;  // must be 40
    int32_t width;
    int32_t height;
    int32_t left;
    int32_t top;
    int32_t xdpi;
    int32_t ydpi;
    int32_t bpp;         // 1, 8 or 24
    int32_t brightness;  // the simulator also fills its page with the low byte
    int32_t contrast;
};

// The first form of the scanner information (dwSize 16): all the hosting
// program reads.
struct ORVWIASCANNERINFO16 {
    uint32_t dwSize;
    int32_t unit;  // 1200
    int32_t max_width;
    int32_t max_length;
};

// The second form (dwSize above 16, the caller provides all 132 bytes).
struct ORVWIASCANNERINFO {
    uint32_t dwSize;
    int32_t unit;
    int32_t max_width;
    int32_t max_length;
    const int32_t* dpi_list;  // ends with 0; owned by the driver object
    char firmware[16];        // at most 7 characters
    char serial[24];
    int32_t value60;  // 768
    int32_t value64;  // 768
    // A default scan of the whole glass (an ORVWIASCANPARAM whose size is not written).
    int32_t default_size;  // not written
    int32_t default_width;
    int32_t default_height;
    int32_t default_left;
    int32_t default_top;
    int32_t default_xdpi;
    int32_t default_ydpi;
    int32_t default_bpp;
    int32_t default_brightness;
    int32_t default_contrast;
    int32_t value108;  // 1
    int32_t value112;  // 1
    int32_t value116;  // 0
    int32_t value120;  // 0
    int32_t value124;  // 1
    int32_t value128;  // 1
};

// The bare driver object's parameter record: the first eight fields of ORVWIASCANPARAM.
struct ORVLLDSCANPARAM {
    int32_t size;
    int32_t width;
    int32_t height;
    int32_t left;
    int32_t top;
    int32_t xdpi;
    int32_t ydpi;
    int32_t bpp;
};
#pragma pack(pop)

ORV_CHECK_SIZE(ORVWIASCANPARAM, 40);
ORV_CHECK_OFFSET(ORVWIASCANPARAM, left, 12);
ORV_CHECK_OFFSET(ORVWIASCANPARAM, xdpi, 20);
ORV_CHECK_OFFSET(ORVWIASCANPARAM, bpp, 28);
ORV_CHECK_OFFSET(ORVWIASCANPARAM, contrast, 36);
ORV_CHECK_SIZE(ORVWIASCANNERINFO16, 16);
ORV_CHECK_OFFSET(ORVWIASCANNERINFO16, max_length, 12);
ORV_CHECK_SIZE32(ORVWIASCANNERINFO, 132);
ORV_CHECK_OFFSET(ORVWIASCANNERINFO, max_length, 12);
ORV_CHECK_OFFSET(ORVWIASCANNERINFO, dpi_list, 16);
ORV_CHECK_OFFSET32(ORVWIASCANNERINFO, firmware, 20);
ORV_CHECK_OFFSET32(ORVWIASCANNERINFO, serial, 36);
ORV_CHECK_OFFSET32(ORVWIASCANNERINFO, value60, 60);
ORV_CHECK_OFFSET32(ORVWIASCANNERINFO, default_size, 68);
ORV_CHECK_OFFSET32(ORVWIASCANNERINFO, default_width, 72);
ORV_CHECK_OFFSET32(ORVWIASCANNERINFO, default_xdpi, 88);
ORV_CHECK_OFFSET32(ORVWIASCANNERINFO, default_contrast, 104);
ORV_CHECK_OFFSET32(ORVWIASCANNERINFO, value128, 128);
ORV_CHECK_SIZE(ORVLLDSCANPARAM, 32);

constexpr uint32_t kWiaScanParamSize = 40;
constexpr uint32_t kWiaScannerInfoShort = 16;
constexpr uint32_t kWiaScannerInfoLong = 132;

// Init's own failures.
constexpr int32_t kWiaFeederCheckFailed = static_cast<int32_t>(0x80FF0001);  // core library, information or mutex
constexpr int32_t kWiaDeviceInitFailed = static_cast<int32_t>(0x80FF0002);

#if defined(_WIN32)
// No identifier beyond IUnknown: QueryInterface answers IUnknown only.
struct IOrvFlatbedDriverEx : IUnknown {
    ORV_METHOD(HRESULT) Init(const char* portName) = 0;                  // slot 3
    ORV_METHOD(void) Uninit() = 0;                                       // slot 4
    ORV_METHOD(void) get_scannerinfo(ORVWIASCANNERINFO* info) = 0;       // slot 5
    ORV_METHOD(HRESULT) set_scanparam(ORVWIASCANPARAM* param) = 0;       // slot 6
    ORV_METHOD(HRESULT) scan(IOrvImage** out) = 0;                       // slot 7: the caller owns the page
};

struct IOrvFlatbedDriver : IUnknown {
    ORV_METHOD(HRESULT) Init(const char* portName) = 0;                          // slot 3
    ORV_METHOD(HRESULT) Uninit() = 0;                                            // slot 4
    ORV_METHOD(HRESULT) set_scanparam(ORVLLDSCANPARAM* param) = 0;               // slot 5
    ORV_METHOD(HRESULT) scan(IOrvImage** out, IOrvImage** outBack) = 0;          // slot 6
    ORV_METHOD(HRESULT) Reserved7(void* unused) = 0;                             // slot 7: answers 0
};

// Glassbed.dll exports (by name).
using CreateFlatbedDriverExFn = HRESULT(ORV_STDCALL*)(IOrvFlatbedDriverEx** out, BOOL simulate);
using CreateFlatbedDriverFn = HRESULT(ORV_STDCALL*)(IOrvFlatbedDriver** out);
#endif

}  // namespace orv
