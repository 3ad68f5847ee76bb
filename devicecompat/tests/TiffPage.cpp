/*
 * Reads a whole little-endian TIFF into memory, walks its first image directory and copies out the
 * one strip that the directory locates. Page fields are filled as their entries are met, so a
 * false return can leave the page partly written.
 */
#include "TiffPage.h"

#include <fstream>
#include <iterator>

namespace robintest {

namespace {

// Low byte first: bytes 2C 01 give 0x012C, which is 300.
uint32_t U16(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }
uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

constexpr uint16_t kShort = 3;

}  // namespace

bool ReadTiffPage(const std::string& path, TiffPage& page) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 8 || b[0] != 'I' || b[1] != 'I' || U16(b, 2) != 42) return false;
    const size_t ifd = U32(b, 4);
    if (ifd + 2 > b.size()) return false;
    const uint32_t entries = U16(b, ifd);
    uint32_t stripOffset = 0, stripBytes = 0;
    for (uint32_t i = 0; i < entries; ++i) {
        // Entries are 12 bytes each after a two-byte count: with the directory at 8, entry 1
        // starts at 22.
        const size_t e = ifd + 2 + 12 * i;
        if (e + 12 > b.size()) return false;
        const uint32_t tag = U16(b, e), type = U16(b, e + 2), count = U32(b, e + 4);
        // One SHORT fills only half of the four-byte value field, so just that half is read.
        const uint32_t value = type == kShort && count <= 2 ? U16(b, e + 8) : U32(b, e + 8);
        switch (tag) {
        case 256: page.width = value; break;
        case 257: page.length = value; break;
        case 258: page.bitsPerSample = count == 1 ? uint16_t(value) : uint16_t(U16(b, value)); break;
        case 262: page.photometric = uint16_t(value); break;
        case 273: stripOffset = value; break;
        case 277: page.samplesPerPixel = uint16_t(value); break;
        case 279: stripBytes = value; break;
        default: break;
        }
    }
    // The sum is made in 64 bits because two 32-bit values could wrap and pass the check.
    if (uint64_t(stripOffset) + stripBytes > b.size()) return false;
    page.pixels.assign(b.begin() + stripOffset, b.begin() + stripOffset + stripBytes);
    return true;
}

}  // namespace robintest
