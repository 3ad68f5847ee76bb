// The outside pixel library orvip.dll as Retouch.dll's steps call it: the
// image descriptor, the parameter records the steps pass, the 30 entries
// (standard call, plain names) and the library's result codes.
//
// Every record starts with its size, which the library checks. Fields the
// callers leave 0 are named reserved; fields whose meaning is the library's
// own carry the value the callers put there.
#pragma once

#include <cstddef>
#include <cstdint>

#include "orv/Abi.h"

namespace orv {

// One image as orvip.dll sees it: lines sync bytes apart, top line first.
struct IPImageDesc {
    uint32_t size;          // +0: 52
    uint8_t* data;          // +4: first pixel byte
    uint32_t reserved8;     // +8
    uint32_t reserved12;    // +12
    int32_t width;          // +16: pixels
    int32_t length;         // +20: lines
    int32_t sync;           // +24: bytes per line
    int32_t data_size;      // +28: sync x length
    int32_t bps;            // +32: bits per sample, 1 or 8
    int32_t spp;            // +36: samples per pixel, 1 or 3
    int32_t color_layout;   // +40: 0 (interleaved)
    int32_t xres;           // +44: dpi
    int32_t yres;           // +48: dpi
};
ORV_CHECK_SIZE32(IPImageDesc, 52);
ORV_CHECK_OFFSET32(IPImageDesc, width, 16);
ORV_CHECK_OFFSET32(IPImageDesc, data_size, 28);
ORV_CHECK_OFFSET32(IPImageDesc, color_layout, 40);
ORV_CHECK_OFFSET32(IPImageDesc, yres, 48);

// DetectWidth: the paper area of a page.
struct DetectWidthParams {
    uint32_t size;          // +0: 48
    int32_t x;              // +4: left edge, pixels (library)
    int32_t y;              // +8: top edge, lines (library)
    int32_t width;          // +12: pixels (library)
    int32_t length;         // +16: lines (library)
    int32_t reserved20[5];  // +20
    int32_t slice;          // +40: 0..255
    int32_t reserved44;     // +44
};
ORV_CHECK_SIZE(DetectWidthParams, 48);
ORV_CHECK_OFFSET(DetectWidthParams, length, 16);
ORV_CHECK_OFFSET(DetectWidthParams, slice, 40);

// The two small records RotateImageParams points to.
struct RotateImageExtensionData {
    uint32_t size;          // +0: 24
    uint32_t values[5];     // +4: 0, 128, 128, 0, 0 as the caller sets them
};
ORV_CHECK_SIZE(RotateImageExtensionData, 24);

struct RotateImageExtension {
    uint32_t size;                      // +0: 24
    RotateImageExtensionData* data;     // +4
    uint32_t reserved8[4];              // +8
};
ORV_CHECK_SIZE32(RotateImageExtension, 24);
ORV_CHECK_OFFSET32(RotateImageExtension, reserved8, 8);

// RotateImage: rotation by contents into a destination of the given geometry.
struct RotateImageParams {
    uint32_t size;                      // +0: 156
    int32_t reserved4[3];               // +4
    int32_t dest_length;                // +16
    int32_t dest_width;                 // +20
    int32_t reserved24;                 // +24
    int32_t dest_width2;                // +28
    int32_t dest_length2;               // +32
    int32_t reserved36[2];              // +36
    int32_t dest_bpp;                   // +44: bits per sample x samples per pixel
    int32_t source_width;               // +48
    int32_t dest_width3;                // +52
    int32_t dest_length3;               // +56
    uint8_t reserved60;                 // +60
    uint8_t flag61;                     // +61: 1
    uint8_t reserved62[18];             // +62
    uint8_t flag80;                     // +80: 1
    uint8_t reserved81[11];             // +81
    int32_t option92;                   // +92: 7
    int32_t reserved96[10];             // +96
    RotateImageExtension* extension;    // +136
    int32_t scale[4];                   // +140: 1000 each
};
ORV_CHECK_SIZE32(RotateImageParams, 156);
ORV_CHECK_OFFSET(RotateImageParams, dest_bpp, 44);
ORV_CHECK_OFFSET(RotateImageParams, flag61, 61);
ORV_CHECK_OFFSET(RotateImageParams, flag80, 80);
ORV_CHECK_OFFSET(RotateImageParams, option92, 92);
ORV_CHECK_OFFSET32(RotateImageParams, extension, 136);
ORV_CHECK_OFFSET32(RotateImageParams, scale, 140);

// GammaFuncEx: one 256-entry table per channel; gray pages use the first.
struct GammaParams {
    uint32_t size;              // +0: 16
    const uint8_t* tables[3];   // +4, +8, +12
};
ORV_CHECK_SIZE32(GammaParams, 16);
ORV_CHECK_OFFSET32(GammaParams, tables, 4);

// BinalizeRectEx, CreateBinalizeHandle, ReleaseBinalizeHandle.
struct BinalizeParams {
    uint32_t size;          // +0: 24
    int32_t mode;           // +4: kBinalizeFixed, kBinalizeDither or kBinalizeText
    int32_t slice;          // +8
    int32_t second_level;   // +12
    int32_t library[2];     // +16: kept by the handle entries
};
ORV_CHECK_SIZE(BinalizeParams, 24);
ORV_CHECK_OFFSET(BinalizeParams, library, 16);

// BinFilter.
struct BinFilterParams {
    uint32_t size;          // +0: 20
    int32_t mode;           // +4: kBinFilterNotch or kBinFilterKindle + level
    int32_t reserved8[3];   // +8
};
ORV_CHECK_SIZE(BinFilterParams, 20);

// EraseDot.
struct EraseDotParams {
    uint32_t size;          // +0: 12
    int32_t mode;           // +4: 1
    int32_t reserved8;      // +8
};
ORV_CHECK_SIZE(EraseDotParams, 12);

// The edge entries.
struct EdgeParams {
    uint32_t size;          // +0: 44
    int32_t level;          // +4: 1..5, plus kEdgeColourLevel for interleaved colour
    int32_t in_progress;    // +8: non-zero while a band-wise pass is under way (library)
    int32_t colour;         // +12: 5 for interleaved colour
    int32_t reserved16[7];  // +16
};
ORV_CHECK_SIZE(EdgeParams, 44);
ORV_CHECK_OFFSET(EdgeParams, colour, 12);

// EraseBackPage.
struct EraseBackPageParams {
    uint32_t size;          // +0: 8
    int32_t level;          // +4: 0..6
};
ORV_CHECK_SIZE(EraseBackPageParams, 8);

// ColorSaturation: background smoothing from four points on the paper's edges.
struct SmoothingParams {
    uint32_t size;          // +0: 64
    int32_t value4;         // +4: 4
    int32_t reserved8;      // +8
    int32_t value12;        // +12: -1
    int32_t value16;        // +16: 18
    int32_t left_x;         // +20
    int32_t left_y;         // +24
    int32_t top_x;          // +28
    int32_t top_y;          // +32
    int32_t bottom_x;       // +36
    int32_t bottom_y;       // +40
    int32_t right_x;        // +44
    int32_t right_y;        // +48
    int32_t reserved52[3];  // +52
};
ORV_CHECK_SIZE(SmoothingParams, 64);
ORV_CHECK_OFFSET(SmoothingParams, left_x, 20);
ORV_CHECK_OFFSET(SmoothingParams, right_y, 48);

// DetectOutline, ImageMask, ReleaseOutline: the library keeps the outline
// between the calls in the reserved fields.
struct OutlineParams {
    uint32_t size;          // +0: 48
    int32_t value4;         // +4: 1000
    int32_t value8;         // +8: 1000
    int32_t reserved12[5];  // +12
    int32_t black_slice;    // +32
    int32_t value36;        // +36: -800
    int32_t reserved40[2];  // +40
};
ORV_CHECK_SIZE(OutlineParams, 48);
ORV_CHECK_OFFSET(OutlineParams, black_slice, 32);

// DetectSlantAndSizeEx: lamp-shadow removal with the back-side image.
struct LampParams {
    uint32_t size;          // +0: 100
    int32_t value4;         // +4: 12
    int32_t reserved8;      // +8
    int32_t mode;           // +12: kLampDetect, then kLampRemove
    int32_t reserved16[15]; // +16
    int32_t value76;        // +76: -1
    int32_t value80;        // +80: -1
    int32_t back_width;     // +84
    int32_t back_length;    // +88
    int32_t back_xres;      // +92
    IPImageDesc* back;      // +96
};
ORV_CHECK_SIZE32(LampParams, 100);
ORV_CHECK_OFFSET(LampParams, mode, 12);
ORV_CHECK_OFFSET(LampParams, value76, 76);
ORV_CHECK_OFFSET(LampParams, back_xres, 92);
ORV_CHECK_OFFSET32(LampParams, back, 96);

// ReduceMoire.
struct ReduceMoireInfo {
    uint32_t size;          // +0: 76
    int32_t command;        // +4: kMoire...
    int32_t reserved8[4];   // +8
    int32_t dest_xres;      // +24
    int32_t dest_yres;      // +28
    int32_t dest_width;     // +32: pixels
    int32_t dest_length;    // +36: lines
    int32_t source_xres;    // +40
    int32_t source_yres;    // +44
    int32_t source_width;   // +48
    int32_t source_length;  // +52
    int32_t allocated;      // +56: non-zero: something to release (library)
    int32_t reserved60[3];  // +60
    int32_t held_lines;     // +72: lines still held at the end of a page (library)
};
ORV_CHECK_SIZE(ReduceMoireInfo, 76);
ORV_CHECK_OFFSET(ReduceMoireInfo, dest_xres, 24);
ORV_CHECK_OFFSET(ReduceMoireInfo, source_length, 52);
ORV_CHECK_OFFSET(ReduceMoireInfo, held_lines, 72);

// DetectResolution.
struct DetectResolutionParams {
    uint32_t size;          // +0: 72
    int32_t value4;         // +4: 4
    int32_t reserved8[2];   // +8
    int32_t width;          // +16
    int32_t length;         // +20
    int32_t xres;           // +24
    int32_t yres;           // +28
    int32_t value32;        // +32: 45
    int32_t value36;        // +36: -1
    int32_t value40;        // +40: -1
    int32_t detected;       // +44: dpi (library)
    int32_t reserved48[6];  // +48
};
ORV_CHECK_SIZE(DetectResolutionParams, 72);
ORV_CHECK_OFFSET(DetectResolutionParams, width, 16);
ORV_CHECK_OFFSET(DetectResolutionParams, detected, 44);

// DetectColorMode's colour judgement.
struct ColorJudgeParams {
    uint32_t size;              // +0: 356
    int32_t reserved4[3];       // +4
    int32_t value16;            // +16: 5
    int32_t width;              // +20: scanner side, pixels
    int32_t length;             // +24
    int32_t xres;               // +28
    int32_t yres;               // +32
    int32_t table_state;        // +36: 3 built, 2 not
    int32_t reserved40[3];      // +40
    uint8_t thresholds[256];    // +52
    int32_t reserved308;        // +308
    int32_t level1;             // +312: 1 when the table was not built
    int32_t level2;             // +316
    int32_t value320;           // +320: 1
    int32_t reserved324[8];     // +324
};
ORV_CHECK_SIZE(ColorJudgeParams, 356);
ORV_CHECK_OFFSET(ColorJudgeParams, table_state, 36);
ORV_CHECK_OFFSET(ColorJudgeParams, thresholds, 52);
ORV_CHECK_OFFSET(ColorJudgeParams, level1, 312);
ORV_CHECK_OFFSET(ColorJudgeParams, value320, 320);

// DetectColorMode's gray judgement (page-type value 3 only).
struct GrayJudgeParams {
    uint32_t size;          // +0: 64
    int32_t reserved4[3];   // +4
    int32_t width;          // +16: scanner side, pixels
    int32_t length;         // +20
    int32_t xres;           // +24
    int32_t yres;           // +28
    uint8_t slice;          // +32
    uint8_t reserved33[3];  // +33
    int32_t level2;         // +36
    uint8_t white_point;    // +40: first input the gray table maps to 255
    uint8_t low_slice;      // +41
    uint8_t high_slice;     // +42
    uint8_t reserved43;     // +43
    int32_t reserved44[2];  // +44
    int32_t lines_5mm;      // +52
    int32_t pixels_5mm;     // +56
    int32_t pixels_5mm2;    // +60
};
ORV_CHECK_SIZE(GrayJudgeParams, 64);
ORV_CHECK_OFFSET(GrayJudgeParams, slice, 32);
ORV_CHECK_OFFSET(GrayJudgeParams, white_point, 40);
ORV_CHECK_OFFSET(GrayJudgeParams, high_slice, 42);
ORV_CHECK_OFFSET(GrayJudgeParams, lines_5mm, 52);

// DetectColorMode.
struct DetectColorModeParams {
    uint32_t size;              // +0: 20
    int32_t mode;               // +4: 0 or kDetectColour...
    int32_t result;             // +8: kPageColour, kPageGray, else black-and-white (library)
    ColorJudgeParams* colour;   // +12
    GrayJudgeParams* gray;      // +16: only with kDetectColourGrayBinary
};
ORV_CHECK_SIZE32(DetectColorModeParams, 20);
ORV_CHECK_OFFSET(DetectColorModeParams, result, 8);
ORV_CHECK_OFFSET32(DetectColorModeParams, gray, 16);

namespace ip {

constexpr const char* kLibraryName = "orvip.dll";

// Record sizes as the size fields carry them (the 32-bit layout).
constexpr uint32_t kImageDescSize = 52;
constexpr uint32_t kDetectWidthSize = 48;
constexpr uint32_t kRotateImageSize = 156;
constexpr uint32_t kRotateExtensionSize = 24;
constexpr uint32_t kGammaSize = 16;
constexpr uint32_t kBinalizeSize = 24;
constexpr uint32_t kBinFilterSize = 20;
constexpr uint32_t kEraseDotSize = 12;
constexpr uint32_t kEdgeSize = 44;
constexpr uint32_t kEraseBackPageSize = 8;
constexpr uint32_t kSmoothingSize = 64;
constexpr uint32_t kOutlineSize = 48;
constexpr uint32_t kLampSize = 100;
constexpr uint32_t kReduceMoireSize = 76;
constexpr uint32_t kDetectResolutionSize = 72;
constexpr uint32_t kColorJudgeSize = 356;
constexpr uint32_t kGrayJudgeSize = 64;
constexpr uint32_t kDetectColorModeSize = 20;

// Results. 0 is success for every entry except DetectWidth and EraseDot,
// whose success is non-zero and whose every failure is 0. -1 is left to the
// callers, which count a missing entry as -1.
constexpr int32_t kOk = 0;
constexpr int32_t kErrNullArgument = -2;   // a descriptor, record or pixel pointer is null
constexpr int32_t kErrRecordSize = -3;     // a size field is not the record's size
constexpr int32_t kErrGeometry = -4;       // width or length not above 0
constexpr int32_t kErrSync = -5;           // bytes per line do not hold a line
constexpr int32_t kErrDataSize = -6;       // sync x length does not fit, or differs from +28
constexpr int32_t kErrPixelFormat = -7;    // bits per sample and samples per pixel the entry does not take
constexpr int32_t kErrParameter = -8;      // a mode, level or command outside its range
constexpr int32_t kErrNotSupported = -9;   // the arguments are sound; the work itself is not offered

// Modes and answers the callers put in or read from the records.
constexpr int32_t kBinalizeFixed = 0;
constexpr int32_t kBinalizeDither = 1;
constexpr int32_t kBinalizeText = 8;
constexpr int32_t kBinFilterNotch = 3;
constexpr int32_t kBinFilterKindle = 0x1000;   // + level 1..6
constexpr int32_t kEdgeColourLevel = 0x200;    // added to the level for interleaved colour
constexpr int32_t kLampDetect = 5;
constexpr int32_t kLampRemove = 4;
constexpr int32_t kMoireSetUp = 0;
constexpr int32_t kMoireFirstBand = 1;
constexpr int32_t kMoireLaterBand = 2;
constexpr int32_t kMoireEndOfPage = 3;
constexpr int32_t kMoireRelease = 4;
constexpr int32_t kMoireWholePage = 5;
constexpr int32_t kDetectColour = 0x800001;
constexpr int32_t kDetectColourGray = 0x800080;
constexpr int32_t kDetectColourGrayBinary = 0x800081;
constexpr int32_t kPageColour = 0x800000;
constexpr int32_t kPageGray = 0x80;

// Entries, in the order the holder binds them: the first kRequiredEntries must
// be present, the rest may be missing.
constexpr const char* kEntryNames[] = {
    "BinalizeRectEx", "CreateBinalizeHandle", "ReleaseBinalizeHandle", "GetGammaData", "GammaFuncEx",
    "EdgeFuncStartEx", "EdgeFuncContEx", "EdgeFuncFinishEx", "EdgeFuncEx", "CreateEdgeFuncHandle",
    "ReleaseEdgeFuncHandle", "MaskFilterH", "MaskFilterV", "ResolutionConvertH", "ResolutionConvertV",
    "ReduceMoire", "EraseBackPage", "IsColorImage", "BrightnessToSlicelevel", "DetectOutline",
    "ImageMask", "ReleaseOutline", "DetectWidth", "DetectSlantAndSizeEx",
    "RotateImage", "ColorSaturation", "BinFilter", "DetectColorMode", "DetectResolution", "EraseDot"};
constexpr int kEntryCount = 30;
constexpr int kRequiredEntries = 24;
static_assert(sizeof(kEntryNames) / sizeof(kEntryNames[0]) == kEntryCount);

// Binarisation of a gray source into a 1-bit destination of its size (1 = black).
using BinalizeRectExFn = int32_t(ORV_STDCALL*)(IPImageDesc* dest, const IPImageDesc* source, BinalizeParams*);
using CreateBinalizeHandleFn = int32_t(ORV_STDCALL*)(BinalizeParams*);
using ReleaseBinalizeHandleFn = int32_t(ORV_STDCALL*)(BinalizeParams*);
// Never called by the steps.
using GetGammaDataFn = int32_t(ORV_STDCALL*)(GammaParams*);
// Both descriptors describe the same image: the mapping happens in place.
using GammaFuncExFn = int32_t(ORV_STDCALL*)(const IPImageDesc* source, IPImageDesc* dest, const GammaParams*);
// The band-wise edge entries may write the lines they produced into dest->length.
using EdgeFuncStartExFn = int32_t(ORV_STDCALL*)(IPImageDesc* dest, const IPImageDesc* source, EdgeParams*);
using EdgeFuncContExFn = int32_t(ORV_STDCALL*)(IPImageDesc* dest, const IPImageDesc* source, EdgeParams*);
using EdgeFuncFinishExFn = int32_t(ORV_STDCALL*)(IPImageDesc* dest, const IPImageDesc* source, EdgeParams*);
using EdgeFuncExFn = int32_t(ORV_STDCALL*)(IPImageDesc* dest, const IPImageDesc* source, EdgeParams*);
using CreateEdgeFuncHandleFn = int32_t(ORV_STDCALL*)(EdgeParams*);
// Never called by the steps.
using ReleaseEdgeFuncHandleFn = int32_t(ORV_STDCALL*)(EdgeParams*);
using MaskFilterHFn = int32_t(ORV_STDCALL*)(IPImageDesc* dest, const IPImageDesc* source);
using MaskFilterVFn = int32_t(ORV_STDCALL*)(IPImageDesc* dest, const IPImageDesc* source);
using ResolutionConvertHFn = int32_t(ORV_STDCALL*)(IPImageDesc* dest, const IPImageDesc* source);
using ResolutionConvertVFn = int32_t(ORV_STDCALL*)(IPImageDesc* dest, const IPImageDesc* source);
// Both descriptors null for kMoireSetUp and kMoireRelease; for kMoireFirstBand
// and kMoireEndOfPage dest->length may come back as the lines produced.
using ReduceMoireFn = int32_t(ORV_STDCALL*)(IPImageDesc* dest, const IPImageDesc* source, ReduceMoireInfo*);
using EraseBackPageFn = int32_t(ORV_STDCALL*)(IPImageDesc* dest, const IPImageDesc* source,
                                              const EraseBackPageParams*);
// Never called by the steps.
using IsColorImageFn = int32_t(ORV_STDCALL*)(const IPImageDesc*);
// A user level 1..255 to a slice level.
using BrightnessToSlicelevelFn = int32_t(ORV_STDCALL*)(int32_t level);
using DetectOutlineFn = int32_t(ORV_STDCALL*)(const IPImageDesc*, OutlineParams*);
using ImageMaskFn = int32_t(ORV_STDCALL*)(IPImageDesc*, OutlineParams*);
using ReleaseOutlineFn = int32_t(ORV_STDCALL*)(OutlineParams*);
// Non-zero on success.
using DetectWidthFn = int32_t(ORV_STDCALL*)(const IPImageDesc*, DetectWidthParams*);
// The second call (kLampRemove) comes with the page descriptor's data pointer cleared.
using DetectSlantAndSizeExFn = int32_t(ORV_STDCALL*)(IPImageDesc* page, LampParams*);
using RotateImageFn = int32_t(ORV_STDCALL*)(const IPImageDesc* source, IPImageDesc* dest,
                                            const RotateImageParams*);
using ColorSaturationFn = int32_t(ORV_STDCALL*)(IPImageDesc*, const SmoothingParams*);
using BinFilterFn = int32_t(ORV_STDCALL*)(IPImageDesc* dest, const IPImageDesc* source, const BinFilterParams*);
using DetectColorModeFn = int32_t(ORV_STDCALL*)(const IPImageDesc*, DetectColorModeParams*);
using DetectResolutionFn = int32_t(ORV_STDCALL*)(const IPImageDesc*, DetectResolutionParams*);
// Non-zero on success.
using EraseDotFn = int32_t(ORV_STDCALL*)(IPImageDesc* dest, const IPImageDesc* source, const EraseDotParams*);

}  // namespace ip
}  // namespace orv
