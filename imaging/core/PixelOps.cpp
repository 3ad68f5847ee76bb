/*
 * Reads, writes, converts and cuts 1-, 8- and 24-bit images through a Raster, which does not own
 * its buffer. The layout checks come first: the bulk operations do no bounds checks of their own
 * and rely on lines that are long enough and regions that lie inside the image, while the
 * single-pixel accessors test each position. Lines are found by multiplying by sync, so the
 * in-place cuts change sync only after the last line has moved. Those cuts run from the first line
 * down, which keeps each write at or before the source bytes still to be read.
 */
#include "PixelOps.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace orv::pixels {

namespace {

constexpr int64_t kMaxBytes = std::numeric_limits<int32_t>::max();
constexpr uint8_t kBlackByte = 0xFF;  // eight black 1-bit pixels

uint8_t* LineAt(const Raster& r, int32_t y) { return r.data + static_cast<intptr_t>(y) * r.sync; }

// Thresholds keep only their low byte, so 256 acts as 0. As the darkness tests are strict
// comparisons, nothing is dark at 0.
uint8_t LowByte(int32_t value) { return static_cast<uint8_t>(value & 0xFF); }

}  // namespace

// Computes in 64 bits and checks the range before narrowing, because three bytes per pixel can
// pass 32 bits. On failure *sync is left untouched.
bool DefaultSync(int32_t bpp, int32_t width, int32_t* sync) {
    if (width < 0) return false;
    int64_t bytes;
    switch (bpp) {
    // Rounds up to whole bytes: 9 pixels need (9 + 7) / 8 = 2.
    case 1: bytes = (static_cast<int64_t>(width) + 7) / 8; break;
    case 8: bytes = width; break;
    case 24: bytes = 3 * static_cast<int64_t>(width); break;
    default: return false;
    }
    if (bytes > kMaxBytes) return false;
    *sync = static_cast<int32_t>(bytes);
    return true;
}

bool ImageBytes(int32_t sync, int32_t length, uint32_t* bytes) {
    if (sync < 0 || length < 0) return false;
    int64_t total = static_cast<int64_t>(sync) * length;
    if (total > kMaxBytes) return false;
    *bytes = static_cast<uint32_t>(total);
    return true;
}

bool LayoutFits(int32_t bpp, int32_t width, int32_t length, int32_t sync) {
    int32_t least = 0;
    uint32_t bytes = 0;
    if (width < 0 || length < 0 || !DefaultSync(bpp, width, &least)) return false;
    // DefaultSync has already refused an unknown bpp, so least is valid here. The size itself is
    // not needed, only whether it fits.
    return sync >= least && ImageBytes(sync, length, &bytes);
}

bool Inside(const Raster& r, int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < r.width && y < r.length; }

uint32_t GetBit(const Raster& r, int32_t x, int32_t y) {
    if (!Inside(r, x, y)) return 0;
    // The leftmost pixel is the highest bit: x = 10 is byte 1, shifted right by 7 - 2 = 5.
    return (LineAt(r, y)[x / 8] >> (7 - x % 8)) & 1;
}

void SetBit(const Raster& r, int32_t x, int32_t y, uint32_t value) {
    if (!Inside(r, x, y)) return;
    uint8_t& byte = LineAt(r, y)[x / 8];
    const uint8_t mask = static_cast<uint8_t>(0x80 >> (x % 8));
    // The other seven pixels of the byte are kept; any value other than 0 sets the bit.
    byte = value ? (byte | mask) : (byte & ~mask);
}

uint32_t GetGray(const Raster& r, int32_t x, int32_t y) { return Inside(r, x, y) ? LineAt(r, y)[x] : 0; }

void SetGray(const Raster& r, int32_t x, int32_t y, uint32_t value) {
    if (Inside(r, x, y)) LineAt(r, y)[x] = static_cast<uint8_t>(value);
}

uint32_t GetColor(const Raster& r, int32_t x, int32_t y) {
    if (!Inside(r, x, y)) return 0;
    const uint8_t* p = LineAt(r, y) + 3 * x;
    // The first byte in memory becomes the lowest byte of the value, and SetColor writes them back
    // in the same order.
    return p[0] | (p[1] << 8) | (p[2] << 16);
}

void SetColor(const Raster& r, int32_t x, int32_t y, uint32_t value) {
    if (!Inside(r, x, y)) return;
    uint8_t* p = LineAt(r, y) + 3 * x;
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
}

uint32_t GetPlanar(const Raster& r, int32_t x, int32_t y) {
    if (!Inside(r, x, y)) return 0;
    const uint8_t* line = LineAt(r, y);
    // Each line holds three planes one after the other, and their distance comes from the sync,
    // not the width. A sync of 300 with a width of 98 puts them at offsets 0, 100 and 200.
    const int32_t plane = r.sync / 3;
    return line[x] | (line[plane + x] << 8) | (line[2 * plane + x] << 16);
}

void SetPlanar(const Raster& r, int32_t x, int32_t y, uint32_t value) {
    if (!Inside(r, x, y)) return;
    uint8_t* line = LineAt(r, y);
    const int32_t plane = r.sync / 3;
    line[x] = static_cast<uint8_t>(value);
    line[plane + x] = static_cast<uint8_t>(value >> 8);
    line[2 * plane + x] = static_cast<uint8_t>(value >> 16);
}

bool IsDarkBit(const Raster& r, int32_t x, int32_t y) { return GetBit(r, x, y) != 0; }

bool IsDarkGray(const Raster& r, int32_t x, int32_t y, int32_t threshold) {
    return Inside(r, x, y) && LineAt(r, y)[x] < LowByte(threshold);
}

bool IsDarkColor(const Raster& r, int32_t x, int32_t y, int32_t threshold) {
    return Inside(r, x, y) && LineAt(r, y)[3 * x + 1] < LowByte(threshold);
}

namespace {

// Writes one result line of 1-bit pixels from a per-pixel darkness test.
template <typename Dark>
void BinaryLine(uint8_t* out, int32_t width, Dark dark) {
    for (int32_t x = 0; x < width; ++x) {
        const uint8_t mask = static_cast<uint8_t>(0x80 >> (x % 8));
        // The byte is merged rather than assigned, which leaves the bits past the width in the
        // last byte as they were.
        out[x / 8] = dark(x) ? (out[x / 8] | mask) : (out[x / 8] & ~mask);
    }
}

}  // namespace

// The loops take their extent from dst, so src must have at least as many lines and pixels.
void GrayToBinary(const Raster& src, const Raster& dst, int32_t threshold) {
    const uint8_t limit = LowByte(threshold);
    for (int32_t y = 0; y < dst.length; ++y) {
        const uint8_t* in = LineAt(src, y);
        BinaryLine(LineAt(dst, y), dst.width, [&](int32_t x) { return in[x] < limit; });
    }
}

void ColorToBinary(const Raster& src, const Raster& dst, int32_t threshold) {
    const uint8_t limit = LowByte(threshold);
    for (int32_t y = 0; y < dst.length; ++y) {
        const uint8_t* in = LineAt(src, y);
        BinaryLine(LineAt(dst, y), dst.width, [&](int32_t x) { return in[3 * x + 1] < limit; });
    }
}

void ColorToGray(const Raster& src, const Raster& dst) {
    for (int32_t y = 0; y < dst.length; ++y) {
        const uint8_t* in = LineAt(src, y);
        uint8_t* out = LineAt(dst, y);
        for (int32_t x = 0; x < dst.width; ++x) out[x] = in[3 * x + 1];
    }
}

void GrayToColor(const Raster& src, const Raster& dst) {
    for (int32_t y = 0; y < dst.length; ++y) {
        const uint8_t* in = LineAt(src, y);
        uint8_t* out = LineAt(dst, y);
        for (int32_t x = 0; x < dst.width; ++x) out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = in[x];
    }
}

void PlanarToColor(const Raster& src, const Raster& dst) {
    const int32_t plane = src.sync / 3;
    for (int32_t y = 0; y < dst.length; ++y) {
        const uint8_t* in = LineAt(src, y);
        uint8_t* out = LineAt(dst, y);
        for (int32_t x = 0; x < dst.width; ++x) {
            out[3 * x] = in[x];
            out[3 * x + 1] = in[plane + x];
            out[3 * x + 2] = in[2 * plane + x];
        }
    }
}

void Invert(const Raster& r) {
    uint32_t bytes = 0;
    // A negative or too large layout leaves the buffer unchanged.
    if (!ImageBytes(r.sync, r.length, &bytes)) return;
    for (uint32_t i = 0; i < bytes; ++i) r.data[i] = static_cast<uint8_t>(255 - r.data[i]);
}

void CropBytes(const Raster& src, const Raster& dst, int32_t x, int32_t y, int32_t bytesPerPixel) {
    const size_t bytes = static_cast<size_t>(dst.width) * bytesPerPixel;
    for (int32_t i = 0; i < dst.length; ++i)
        std::memcpy(LineAt(dst, i), LineAt(src, y + i) + static_cast<size_t>(x) * bytesPerPixel, bytes);
}

void CropBits(const Raster& src, const Raster& dst, int32_t x, int32_t y) {
    // Going pixel by pixel allows x to start anywhere within a byte, and the bounds checks in
    // GetBit and SetBit apply to each one.
    for (int32_t i = 0; i < dst.length; ++i)
        for (int32_t j = 0; j < dst.width; ++j) SetBit(dst, j, i, GetBit(src, x + j, y + i));
}

// A compact cut joins the region's lines without padding and shrinks the raster. The other form
// keeps width, length and sync, moves the region to the top left corner and clears the rest.
void TrimBytes(Raster& r, int32_t x, int32_t y, int32_t w, int32_t h, int32_t bytesPerPixel, bool compact) {
    const size_t moved = static_cast<size_t>(w) * bytesPerPixel;
    const size_t start = static_cast<size_t>(x) * bytesPerPixel;
    if (compact) {
        // Source and target can overlap, hence memmove. Line i ends at (i + 1) * moved, which is
        // not past the start of the next source line, so ascending order loses nothing.
        for (int32_t i = 0; i < h; ++i) std::memmove(r.data + i * moved, LineAt(r, y + i) + start, moved);
        r.sync = static_cast<int32_t>(moved);
        r.width = w;
        r.length = h;
        return;
    }
    const size_t lineBytes = static_cast<size_t>(r.width) * bytesPerPixel;
    for (int32_t i = 0; i < h; ++i) {
        uint8_t* line = LineAt(r, i);
        std::memmove(line, LineAt(r, y + i) + start, moved);
        // Clears the pixels to the right of the region; line padding beyond the width is not
        // touched here.
        if (lineBytes > moved) std::memset(line + moved, 0, lineBytes - moved);
    }
    // The lines below the region are cleared in full, padding included.
    const size_t kept = static_cast<size_t>(h) * r.sync;
    const size_t total = static_cast<size_t>(r.length) * r.sync;
    if (total > kept) std::memset(r.data + kept, 0, total - kept);
}

void TrimBits(Raster& r, int32_t x, int32_t y, int32_t w, int32_t h, bool compact) {
    // The cut starts at the byte that holds pixel x: for x = 13 that is byte 1, so pixel 8 becomes
    // the first pixel of the result.
    const size_t start = static_cast<size_t>(x / 8);
    if (compact) {
        const size_t moved = (static_cast<size_t>(w) + 7) / 8;
        for (int32_t i = 0; i < h; ++i) std::memmove(r.data + i * moved, LineAt(r, y + i) + start, moved);
        r.sync = static_cast<int32_t>(moved);
        r.width = w;
        r.length = h;
        return;
    }
    // Whole lines shift left by whole bytes; what lies past the buffer reads black.
    const size_t total = static_cast<size_t>(r.length) * r.sync;
    const size_t sync = static_cast<size_t>(r.sync);
    for (int32_t i = 0; i < h; ++i) {
        const size_t from = static_cast<size_t>(y + i) * sync + start;
        const size_t available = from < total ? std::min(sync, total - from) : 0;
        uint8_t* line = LineAt(r, i);
        if (available) std::memmove(line, r.data + from, available);
        std::memset(line + available, kBlackByte, sync - available);
    }
    const size_t kept = static_cast<size_t>(h) * sync;
    if (total > kept) std::memset(r.data + kept, kBlackByte, total - kept);
}

void CutBits(Raster& r, int32_t x, int32_t y, int32_t w, int32_t h) {
    const size_t moved = (static_cast<size_t>(w) + 7) / 8;
    const int32_t shift = x % 8;
    // Keeps the top w % 8 bits of the last byte: w = 10 gives a shift of 6 and 0xC0. The outer % 8
    // makes a multiple of 8 keep the whole byte.
    const uint8_t lastMask = static_cast<uint8_t>(0xFF << ((8 - w % 8) % 8));
    for (int32_t i = 0; i < h; ++i) {
        // Each target byte lies at or before the source bytes it is made
        // of, which are read before it is written.
        const uint8_t* from = LineAt(r, y + i) + x / 8;
        // Bytes left in the source line from the one that holds x; the loop uses it to avoid
        // borrowing bits from beyond the line.
        const size_t available = static_cast<size_t>(r.sync) - x / 8;
        uint8_t* to = r.data + i * moved;
        for (size_t j = 0; j < moved; ++j) {
            const uint32_t high = from[j];
            // An aligned x needs no second byte. Otherwise each result byte joins the low 8 -
            // shift bits of one byte with the top shift bits of the next.
            const uint32_t low = shift && j + 1 < available ? from[j + 1] : 0;
            to[j] = static_cast<uint8_t>((high << shift | low >> (8 - shift)) & 0xFF);
        }
        if (moved) to[moved - 1] &= lastMask;
    }
    r.sync = static_cast<int32_t>(moved);
    r.width = w;
    r.length = h;
}

void PackLines(Raster& r, int32_t alignment) {
    if (alignment < 1) alignment = 1;
    const int64_t needed = (static_cast<int64_t>(r.width) + 7) / 8;
    // A width of 10 needs 2 bytes, which an alignment of 4 rounds up to 4.
    const int64_t packed = (needed + alignment - 1) / alignment * alignment;
    // Lines may only get shorter: longer ones would overwrite source lines not yet moved and could
    // outgrow the buffer.
    if (packed >= r.sync) return;
    for (int32_t y = 0; y < r.length; ++y)
        std::memmove(r.data + y * packed, LineAt(r, y), static_cast<size_t>(packed));
    r.sync = static_cast<int32_t>(packed);
}

int32_t AppendLines(const Raster& dst, int32_t firstLine, const Raster& src) {
    // Signed on purpose: an earlier append may have counted more lines than fitted.
    const int32_t room = dst.length - firstLine;
    const int32_t lines = std::min(room, src.length);
    if (lines <= 0) return 0;
    // The shorter sync bounds the copy on both sides; when dst has longer lines, their remaining
    // bytes keep their old content.
    const size_t bytes = static_cast<size_t>(std::min(dst.sync, src.sync));
    for (int32_t i = 0; i < lines; ++i) std::memcpy(LineAt(dst, firstLine + i), LineAt(src, i), bytes);
    return lines;
}

}  // namespace orv::pixels
