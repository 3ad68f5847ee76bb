// The outside barcode library orvbar.dll as Retouch.dll's barcode step binds
// it: seven entries (standard call, plain names). The step calls only the
// detection and its release; the other five are bound and never called.
#pragma once

#include <cstddef>
#include <cstdint>

#include "orv/Abi.h"
#include "orv/OrvIpApi.h"

namespace orv::bar {

constexpr const char* kLibraryName = "orvbar.dll";

// Type codes of the type entries and of the found entries. The step's table
// (scan information key 19) hands over these codes; the library reads those
// marked "read", and a type without a decoder (or type 0) finds nothing.
enum TypeCode : int32_t {
    kTypeNone = 0,
    kTypeInterleaved2of5 = 1,  // read
    kTypeIndustrial2of5 = 2,
    kTypeCode39 = 3,           // read
    kTypeCodabar = 4,
    kTypeCode128 = 12,         // read
    kTypeUpcA = 13,            // read: a UPC-A symbol, 12 digits
    kTypeUpcE = 15,
    kTypeEan13 = 18,           // read: 13 digits; a UPC-A symbol with a leading 0 when 13 is not asked for
    kTypeEan8 = 21,            // read
    kTypeCode93 = 22,
    kTypePdf417 = 31,
    kTypeQrCode = 38,
    kTypeDataMatrix = 40,
};

// Option bits of a type entry that the library reads; every other bit, and the
// option level, are ignored.
constexpr int32_t kOptionCheckCharacter = 0x01;  // Code 39, Interleaved 2 of 5: the last character is a check character: verify it
constexpr int32_t kOptionKeepCheck = 0x02;       // with kOptionCheckCharacter: leave it in the text
constexpr int32_t kOptionFullAscii = 0x40;       // Code 39: full ASCII pairs ($A = 1, +A = 'a', ...)

// Flags of the parameter block.
constexpr int32_t kFlagSearchArea = 0x02;  // the search rectangle holds (flags 3)

// Directions of the parameter block.
constexpr int32_t kDirectionUpright = 1;  // bars stand upright: symbols at 0 and 180 degrees
constexpr int32_t kDirectionTurned = 2;   // bars lie: symbols at 90 and 270 degrees

#pragma pack(push, 1)
// One type to look for (12 bytes).
struct TypeEntry {
    int32_t type;          // +0: TypeCode
    int32_t option_bits;   // +4
    int32_t option_level;  // +8
};
ORV_CHECK_SIZE(TypeEntry, 12);

// The detection's parameter block (48 bytes on the 32-bit target).
struct DetectParams {
    int32_t size;             // +0: 48
    IPImageDesc* image;       // +4: 1 bit per pixel, 1 = black, leftmost pixel in the byte's high bit
    int32_t reserved8;        // +8: 0
    int32_t flags;            // +12: 1, or 3 with a search rectangle
    int32_t maximum;          // +16: barcodes at most; 0 finds none
    int32_t type_count;       // +20
    TypeEntry* types;         // +24
    int32_t left;             // +28: search rectangle, 1/300 inch
    int32_t top;              // +32
    int32_t right;            // +36
    int32_t bottom;           // +40
    int32_t direction;        // +44: kDirectionUpright or kDirectionTurned
};
ORV_CHECK_SIZE32(DetectParams, 48);
ORV_CHECK_OFFSET32(DetectParams, flags, 12);
ORV_CHECK_OFFSET32(DetectParams, types, 24);
ORV_CHECK_OFFSET32(DetectParams, left, 28);
ORV_CHECK_OFFSET32(DetectParams, direction, 44);

// One barcode found (24 bytes): the bounding rectangle of its bars in
// 1/300 inch (pixels x 300 / resolution), right and bottom exclusive.
struct FoundEntry {
    int32_t type;      // +0: TypeCode
    const char* text;  // +4: NUL-terminated
    int32_t left;      // +8
    int32_t top;       // +12
    int32_t right;     // +16
    int32_t bottom;    // +20
};
ORV_CHECK_SIZE32(FoundEntry, 24);
ORV_CHECK_OFFSET32(FoundEntry, left, 8);

// The detection's result block (12 bytes): the caller sets the size and
// leaves nothing found; the entries and texts belong to the library until
// OrvBarReleaseInfoA.
struct DetectResult {
    int32_t size;        // +0: 12
    int32_t count;       // +4
    FoundEntry* found;   // +8
};
ORV_CHECK_SIZE32(DetectResult, 12);
ORV_CHECK_OFFSET32(DetectResult, found, 8);
#pragma pack(pop)

constexpr int32_t kParamsSize = 48;
constexpr int32_t kResultSize = 12;

// Result codes of the entries.
enum Result : int32_t {
    kOk = 0,
    kErrNullBlock = -1,       // a block's address is null
    kErrParamsSize = -2,      // parameter block size is not 48
    kErrResultSize = -3,      // result block size is not 12
    kErrImage = -4,           // no descriptor, or it is not a 1-bit image of positive size whose lines fit
    kErrResolution = -5,      // a resolution is not 1 to 9600 dpi
    kErrDirection = -6,       // direction is neither 1 nor 2
    kErrTypes = -7,           // type count below 0 or above kMaxTypeEntries, or entries missing
    kErrMaximum = -8,         // maximum below 0
    kErrSearchArea = -9,      // flags 3 with right < left or bottom < top
    kErrResultInUse = -10,    // the result block still holds entries not released
    kErrNoMemory = -11,
    kErrNotSupported = -12,   // the entries the pipeline never calls
};
constexpr int32_t kMaxTypeEntries = 64;

constexpr const char* kEntryNames[] = {"OrvBarDetectBarcodeA", "OrvBarReleaseInfoA",   "OrvBarEnabled",
                                       "OrvBarGetBarTypeCount", "OrvBarGetBarType",    "OrvBarSetDialogA",
                                       "OrvBarReleaseBarType"};
constexpr int kEntryCount = 7;
static_assert(sizeof(kEntryNames) / sizeof(kEntryNames[0]) == kEntryCount);

// 0 on success; the found barcodes are left in the result block.
using DetectBarcodeAFn = int32_t(ORV_STDCALL*)(DetectParams* params, DetectResult* result);
// Frees what the detection put into the result block and leaves it empty;
// safe to call again.
using ReleaseInfoAFn = int32_t(ORV_STDCALL*)(DetectResult* result);
// Bound, never called by the pipeline: each answers kErrNotSupported.
using EnabledFn = int32_t(ORV_STDCALL*)();
using GetBarTypeCountFn = int32_t(ORV_STDCALL*)();
using GetBarTypeFn = int32_t(ORV_STDCALL*)(int32_t index, void* type);
using SetDialogAFn = int32_t(ORV_STDCALL*)(void* parentWindow, void* settings);
using ReleaseBarTypeFn = int32_t(ORV_STDCALL*)(void* type);

}  // namespace orv::bar
