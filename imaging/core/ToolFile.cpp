/*
 * Moves the image header between a struct and its stored bytes, and decides whether a header that
 * was read describes an image that can be made. The writers store their numbers through Put and
 * the readers fetch theirs through Get, so both directions share one byte order. The prefixed
 * forms handle their leading number and pass the rest to the plain header functions.
 */
#include "ToolFile.h"

#include "PixelOps.h"

namespace orv::toolfile {

namespace {

void Put(uint8_t* out, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    out[0] = static_cast<uint8_t>(v);
    out[1] = static_cast<uint8_t>(v >> 8);
    out[2] = static_cast<uint8_t>(v >> 16);
    out[3] = static_cast<uint8_t>(v >> 24);
}

// Each byte is widened to unsigned before its shift: a top byte of 0x80 or more, shifted as a
// signed int, would run into the sign bit.
int32_t Get(const uint8_t* in) {
    return static_cast<int32_t>(static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
                                static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[3]) << 24);
}

}  // namespace

void WriteHeader(const Header& header, uint8_t* out) {
    const int32_t fields[] = {header.width, header.length, header.sync, header.xres,
                              header.yres,  header.bpp,    header.reserved};
    for (int32_t field : fields) {
        Put(out, field);
        out += 4;
    }
}

void WriteJpegPrefix(int32_t quality, const Header& header, uint8_t* out) {
    Put(out, quality);
    WriteHeader(header, out + kQualityBytes);
}

void WriteTurnPrefix(int32_t angle, const Header& header, uint8_t* out) { WriteJpegPrefix(angle, header, out); }

// The caller guarantees 28 readable bytes at h, since lineBytes counts just what follows them. The
// header is filled in even when the answer is a refusal.
Refusal ReadHeader(const uint8_t* h, uint64_t lineBytes, Header* header) {
    Header read;
    read.width = Get(h);
    read.length = Get(h + 4);
    read.sync = Get(h + 8);
    read.xres = Get(h + 12);
    read.yres = Get(h + 16);
    read.bpp = Get(h + 20);
    read.reserved = Get(h + 24);
    *header = read;
    if (read.bpp != 1 && read.bpp != 8 && read.bpp != 24) return Refusal::Depth;
    if (read.width <= 0 || read.length <= 0) return Refusal::Geometry;
    // For 17 pixels of 1 bit the least sync is 3. A larger sync passes as padding.
    int32_t least = 0;
    if (!pixels::DefaultSync(read.bpp, read.width, &least) || read.sync < least) return Refusal::Sync;
    uint32_t needed = 0;
    if (!pixels::ImageBytes(read.sync, read.length, &needed)) return Refusal::Size;
    if (lineBytes < needed) return Refusal::Truncated;
    return Refusal::None;
}

Refusal ReadJpegFile(const uint8_t* bytes, size_t size, int32_t* quality, Header* header, size_t* linesOffset) {
    // Tested before the subtraction below, which is unsigned and would wrap for a shorter file. On
    // Short the three outputs stay untouched.
    if (size < kJpegPrefixBytes) return Refusal::Short;
    *quality = Get(bytes);
    *linesOffset = kJpegPrefixBytes;
    return ReadHeader(bytes + kQualityBytes, size - kJpegPrefixBytes, header);
}

bool StartsLikeJpeg(const uint8_t* bytes, size_t size) { return size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8; }

}  // namespace orv::toolfile
