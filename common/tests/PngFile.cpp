// A PNG writer for screen captures: stored (uncompressed) deflate blocks keep
// it small and dependency-free; captures are a few hundred kilobytes at most.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "DialogDriver.h"

namespace orvtest {

namespace {

// Passing an earlier result as `crc` continues that checksum over further bytes, since the
// inversion on entry undoes the one on return.
uint32_t Crc32(const unsigned char* data, size_t size, uint32_t crc = 0) {
    static uint32_t table[256];
    static bool made = false;
    if (!made) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        made = true;
    }
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Highest byte first, as PNG stores its numbers: 258 becomes 00 00 01 02.
void PutBigEndian(std::vector<unsigned char>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

// `type` must have at least four characters. The length counts the data alone while the checksum
// covers type and data, so an empty chunk has length 0 but still a checksum over its four letters.
void PutChunk(std::vector<unsigned char>& file, const char* type, const std::vector<unsigned char>& data) {
    PutBigEndian(file, static_cast<uint32_t>(data.size()));
    std::vector<unsigned char> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    file.insert(file.end(), typed.begin(), typed.end());
    PutBigEndian(file, Crc32(typed.data(), typed.size()));
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgb) {
    // The cast comes first so that the product is computed in size_t, not int. A 2x2 picture must
    // bring exactly 12 bytes.
    if (width <= 0 || height <= 0 || rgb.size() != static_cast<size_t>(width) * height * 3) return false;
    std::vector<unsigned char> raw;  // each row after its filter byte (none)
    const size_t stride = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rgb.begin() + y * stride, rgb.begin() + (y + 1) * stride);
    }
    std::vector<unsigned char> zlib = {0x78, 0x01};
    constexpr size_t kStoredBlock = 65535;  // bytes, the most a stored block holds
    // A 100x300 picture has 300 rows of 301 bytes, 90300 in all: one block of 65535 bytes and a
    // last one of 24765.
    for (size_t at = 0; at < raw.size(); at += kStoredBlock) {
        const size_t size = std::min(kStoredBlock, raw.size() - at);
        // Only the last block carries the final flag; without it a reader would look for another
        // block.
        zlib.push_back(at + size == raw.size() ? 1 : 0);
        // The length goes low byte first, followed by its complement: 24765 is 0x60BD, written BD
        // 60 42 9F.
        zlib.push_back(size & 0xFF);
        zlib.push_back(size >> 8);
        zlib.push_back(~size & 0xFF);
        zlib.push_back((~size >> 8) & 0xFF);
        zlib.insert(zlib.end(), raw.begin() + at, raw.begin() + at + size);
    }
    uint32_t a = 1, b = 0;  // Adler-32 of the raw rows
    for (unsigned char byte : raw) {
        // Reducing at every step keeps both sums below 65536, so they fit side by side in one
        // 32-bit value.
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBigEndian(zlib, (b << 16) | a);

    std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    PutBigEndian(header, width);
    PutBigEndian(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter choice, no interlace
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", zlib);
    PutChunk(file, "IEND", {});
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), file.size());
    return static_cast<bool>(out);
}

}  // namespace orvtest
