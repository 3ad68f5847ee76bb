// tumbler's work without Windows: the temporary file's header checked against
// the file, and its lines turned by 90 or 270 degrees clockwise.
//
// The file: a 32-bit angle (90 or 270) and the 28-byte image header (width,
// length, bytes per line, two resolutions, bits per pixel, 0), all int32
// little-endian, then bytes per line x length bytes of lines, top line
// first. After the turn it holds, from its first byte, the turned lines
// packed (each exactly width x bytes per pixel long, width and length
// exchanged) and padded with zeros to the same bytes per line x length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tumbler {

constexpr size_t kHeaderBytes = 32;

// Exit codes: 0, or the negative HRESULT of the failing step. The shell adds
// those of the file calls (HRESULT_FROM_WIN32 of the last error).
constexpr int32_t kOk = 0;
constexpr int32_t kErrNoPath = int32_t(0x80070057);        // E_INVALIDARG: no file named
constexpr int32_t kErrShortHeader = int32_t(0x80070026);   // HRESULT_FROM_WIN32(ERROR_HANDLE_EOF)
constexpr int32_t kErrAngle = int32_t(0x80040301);         // angle not 90 or 270
constexpr int32_t kErrDepth = int32_t(0x80040302);         // bits per pixel not 8 or 24
constexpr int32_t kErrSize = int32_t(0x80040303);          // width or length not above 0
constexpr int32_t kErrSync = int32_t(0x80040304);          // bytes per line below width x bytes per pixel
constexpr int32_t kErrFileSize = int32_t(0x80040305);      // file size not 32 + bytes per line x length
constexpr int32_t kErrOutOfMemory = int32_t(0x8007000E);   // E_OUTOFMEMORY

struct TurnHeader {
    int32_t angle = 0;
    int32_t width = 0;
    int32_t length = 0;
    int32_t sync = 0;
    int32_t xres = 0;
    int32_t yres = 0;
    int32_t bpp = 0;
    int32_t reserved = 0;

    int32_t BytesPerPixel() const { return bpp / 8; }
    uint64_t LineBytes() const { return uint64_t(sync) * uint64_t(length); }
};

// Reads the header from the file's first `available` bytes and checks it
// against the file's size, in the order the fields come.
int32_t ParseTurnHeader(const uint8_t* bytes, size_t available, uint64_t fileSize, TurnHeader& header);

// Turns the checked header's sync x length bytes of `lines` into `turned`
// (sync x length bytes: packed turned lines, then zeros).
void TurnLines(const TurnHeader& header, const uint8_t* lines, uint8_t* turned);

// The whole file in, what the file holds afterwards out (untouched on failure).
int32_t TurnFileBytes(const std::vector<uint8_t>& file, std::vector<uint8_t>& result);

// The path on tumbler's command line: everything after the program's own
// name (quoted or not) and the blanks that follow it.
std::string PathFromCommandLine(const char* commandLine);

}  // namespace tumbler
