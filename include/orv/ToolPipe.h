// The two pipes between the out-of-process client of Retouch.dll and the
// image-processing host sparrow: the command pipe (served by sparrow, named
// with its process id) and the call-back pipe (served by the client, named
// with the client's process id). All numbers are 32-bit little-endian.
// Portable: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>

#include "orv/Abi.h"

namespace orv::toolpipe {

// "\\.\pipe\%d" with the serving process's id, in a buffer of 64 characters.
constexpr const char* kPipeNameFormat = "\\\\.\\pipe\\%d";
constexpr size_t kPipeNameChars = 64;

#pragma pack(push, 1)

// Client to sparrow, on the command pipe; command 1 is followed by the
// client's process id. Every command is answered by one int32 result.
struct PipeCommand {
    int32_t code;
    int32_t a;  // 0
    int32_t b;  // 0
    int32_t c;  // 0
};

// sparrow to client, on the call-back pipe; the request's data follows, and
// then one int32 result from the client.
struct PipeRequest {
    int32_t type;
    int32_t side;  // 0 SCANNER, 1 APP
    int32_t flag;  // area questions: non-zero asks for 1/1200 inch
    int32_t key;   // get_value and get_string
};

// Before every image.
struct PipeImageHeader {
    int32_t width;         // pixels
    int32_t length;        // lines
    int32_t spp;           // samples per pixel
    int32_t bps;           // bits per sample
    int32_t xres;          // dpi
    int32_t yres;          // dpi
    int32_t sync;          // bytes per line
    int32_t color_layout;  // 0 interleaved, 1 line-planar
    int32_t compressed;    // 0 raw, non-zero JPEG
    int32_t data_size;     // bytes of the JPEG stream, 0 when raw
};

constexpr size_t kBarcodeTextBytes = 514;  // 513 characters and the terminator
constexpr size_t kBarcodeTextChars = kBarcodeTextBytes - 1;

// One barcode; positions and sizes in 1/1200 inch.
struct PipeBarcodeRecord {
    int32_t type;
    int32_t xpos;
    int32_t ypos;
    int32_t width;
    int32_t height;
    int32_t orientation;
    char text[kBarcodeTextBytes];  // NUL-terminated
    uint8_t unused[2];
};

#pragma pack(pop)

ORV_CHECK_SIZE(PipeCommand, 16);
ORV_CHECK_OFFSET(PipeCommand, code, 0);
ORV_CHECK_OFFSET(PipeCommand, c, 12);
ORV_CHECK_SIZE(PipeRequest, 16);
ORV_CHECK_OFFSET(PipeRequest, type, 0);
ORV_CHECK_OFFSET(PipeRequest, side, 4);
ORV_CHECK_OFFSET(PipeRequest, flag, 8);
ORV_CHECK_OFFSET(PipeRequest, key, 12);
ORV_CHECK_SIZE(PipeImageHeader, 40);
ORV_CHECK_OFFSET(PipeImageHeader, width, 0);
ORV_CHECK_OFFSET(PipeImageHeader, spp, 8);
ORV_CHECK_OFFSET(PipeImageHeader, yres, 20);
ORV_CHECK_OFFSET(PipeImageHeader, sync, 24);
ORV_CHECK_OFFSET(PipeImageHeader, color_layout, 28);
ORV_CHECK_OFFSET(PipeImageHeader, compressed, 32);
ORV_CHECK_OFFSET(PipeImageHeader, data_size, 36);
ORV_CHECK_SIZE(PipeBarcodeRecord, 540);
ORV_CHECK_OFFSET(PipeBarcodeRecord, orientation, 20);
ORV_CHECK_OFFSET(PipeBarcodeRecord, text, 24);
ORV_CHECK_OFFSET(PipeBarcodeRecord, unused, 538);

// Command codes.
enum PipeCommandCode : int32_t {
    kCommandInit = 1,
    kCommandUninit = 2,
    kCommandExecute = 3,
    kCommandFromClient = 4,
    kCommandToClient = 5,
};

// Request types.
enum PipeRequestType : int32_t {
    kRequestXres = 1,
    kRequestYres = 2,
    kRequestLeft = 3,
    kRequestTop = 4,
    kRequestWidth = 5,
    kRequestLength = 6,
    kRequestSpp = 7,
    kRequestBps = 8,
    kRequestBpp = 9,
    kRequestBrightness = 10,
    kRequestContrast = 11,
    kRequestUnit = 12,
    kRequestValue = 13,
    kRequestString = 14,
    kRequestResultImage = 15,
    kRequestSourceImage = 16,
    kRequestBackImage = 17,
    kRequestBarcodes = 18,
    kRequestOriginalImage = 19,
    kRequestOrientationWanted = 20,
    kRequestOrientationFound = 21,
};

constexpr size_t kStringAnswerBytes = 256;  // request 14's answer
constexpr size_t kAreaStringBytes = 16;     // get_string key 5: the barcode search area
constexpr int32_t kJpegChunkBytes = 1024;   // sparrow's chunks of a JPEG result

// Bounds on what a peer may announce, so that no allocation follows an
// absurd number: a JPEG page of 1200 dpi over the whole glass stays far below.
constexpr int32_t kMaxJpegBytes = 256 * 1024 * 1024;
constexpr int32_t kMaxBarcodes = 4096;

// Results on the pipes (HRESULTs, as both sides answer them).
constexpr int32_t kResultOk = 0;
constexpr int32_t kResultFail = int32_t(0x80004005);          // E_FAIL
constexpr int32_t kResultOutOfMemory = int32_t(0x8007000E);   // E_OUTOFMEMORY
constexpr int32_t kResultInvalidData = int32_t(0x8007000D);   // HRESULT_FROM_WIN32(ERROR_INVALID_DATA)
constexpr int32_t kResultAccessDenied = int32_t(0x80070005);  // HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)

}  // namespace orv::toolpipe
