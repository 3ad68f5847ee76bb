// The temporary files that the image library exchanges with its tools: the
// 28-byte image header (width, length, sync, xres, yres, bits per pixel, 0)
// followed by the lines, and the JPEG tool's form, which puts a 32-bit
// quality in front of it. All numbers are 32-bit little-endian. Portable: no
// Windows header.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orv::toolfile {

constexpr size_t kHeaderBytes = 28;
constexpr size_t kQualityBytes = 4;
constexpr size_t kJpegPrefixBytes = kQualityBytes + kHeaderBytes;  // the JPEG tool's lines start here

struct Header {
    int32_t width = 0;
    int32_t length = 0;
    int32_t sync = 0;
    int32_t xres = 0;
    int32_t yres = 0;
    int32_t bpp = 0;
    int32_t reserved = 0;  // written as 0
};

void WriteHeader(const Header& header, uint8_t* out);             // kHeaderBytes
void WriteJpegPrefix(int32_t quality, const Header& header, uint8_t* out);  // kJpegPrefixBytes
// The turning tool's form: a 32-bit angle in front of the header, the same
// size as the JPEG tool's prefix.
void WriteTurnPrefix(int32_t angle, const Header& header, uint8_t* out);   // kJpegPrefixBytes

// Why a file is refused.
enum class Refusal {
    None,
    Short,       // fewer bytes than the header (and quality) need
    Depth,       // bits per pixel not 1, 8 or 24
    Geometry,    // width or length not above 0
    Sync,        // a line of sync bytes does not hold width pixels
    Size,        // sync x length does not fit a signed 32-bit number
    Truncated,   // fewer line bytes than sync x length follow the header
};

// Reads the 28-byte header that `lineBytes` bytes of lines follow in a file:
// Refusal::None when the image can be made and its lines are all there.
Refusal ReadHeader(const uint8_t* bytes, uint64_t lineBytes, Header* header);

// Reads a JPEG tool file of `size` bytes: its quality and header, and where
// the sync x length bytes of lines begin. Refusal::None when the lines are
// all there and the image can be made; bytes after them are not looked at.
Refusal ReadJpegFile(const uint8_t* bytes, size_t size, int32_t* quality, Header* header, size_t* linesOffset);

// A JPEG stream begins with the start-of-image marker FF D8.
bool StartsLikeJpeg(const uint8_t* bytes, size_t size);

}  // namespace orv::toolfile
