#include "BinaryFilterPixels.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace orv::ipcore {

namespace {

constexpr int32_t kDotSize = 2;

// Pixels of a 1-bit descriptor; outside the image everything is white.
struct Bits {
    const IPImageDesc& d;
    bool black(int32_t x, int32_t y) const {
        if (x < 0 || y < 0 || x >= d.width || y >= d.length) return false;
        return (d.data[static_cast<size_t>(y) * d.sync + x / 8] >> (7 - x % 8)) & 1;
    }
    void set(int32_t x, int32_t y, bool value) const {
        uint8_t& byte = d.data[static_cast<size_t>(y) * d.sync + x / 8];
        const uint8_t mask = static_cast<uint8_t>(0x80 >> (x % 8));
        byte = static_cast<uint8_t>(value ? byte | mask : byte & ~mask);
    }
};

// The destination starts as the source (its line bytes; padding 0).
void CopyLines(const IPImageDesc& dest, const IPImageDesc& source) {
    const size_t bytes = (static_cast<size_t>(source.width) + 7) / 8;
    for (int32_t y = 0; y < source.length; ++y) {
        uint8_t* out = dest.data + static_cast<size_t>(y) * dest.sync;
        std::memset(out, 0, static_cast<size_t>(dest.sync));
        std::memcpy(out, source.data + static_cast<size_t>(y) * source.sync, bytes);
        if (source.width % 8) out[bytes - 1] = static_cast<uint8_t>(out[bytes - 1] & (0xFF00 >> (source.width % 8)));
    }
}

int32_t BlackNeighbours4(const Bits& in, int32_t x, int32_t y) {
    return in.black(x - 1, y) + in.black(x + 1, y) + in.black(x, y - 1) + in.black(x, y + 1);
}

}  // namespace

void EraseNotches(const IPImageDesc& dest, const IPImageDesc& source) {
    CopyLines(dest, source);
    const Bits in{source};
    const Bits out{dest};
    for (int32_t y = 0; y < source.length; ++y) {
        for (int32_t x = 0; x < source.width; ++x) {
            const int32_t black = BlackNeighbours4(in, x, y);
            if (in.black(x, y) && black <= 1) out.set(x, y, false);
            else if (!in.black(x, y) && black >= 3) out.set(x, y, true);
        }
    }
}

int32_t EraseSpecks(const IPImageDesc& dest, const IPImageDesc& source, int32_t size) {
    CopyLines(dest, source);
    const Bits in{source};
    const Bits out{dest};
    const int32_t w = source.width;
    if (static_cast<int64_t>(w) * source.length > INT32_MAX) return ip::kErrDataSize;
    std::vector<uint8_t> seen;
    std::vector<int32_t> stack, blob;
    try {
        seen.assign(static_cast<size_t>(w) * source.length, 0);
    } catch (const std::bad_alloc&) {
        return ip::kErrDataSize;
    }
    // Each black pixel is visited once: a blob is followed to its end even
    // when it has grown past the square, but only small blobs are remembered.
    try {
        for (int32_t y0 = 0; y0 < source.length; ++y0) {
            for (int32_t x0 = 0; x0 < w; ++x0) {
                const size_t start = static_cast<size_t>(y0) * w + x0;
                if (seen[start] || !in.black(x0, y0)) continue;
                seen[start] = 1;
                stack.assign(1, static_cast<int32_t>(start));
                blob.clear();
                int32_t left = x0, right = x0, top = y0, bottom = y0;
                bool small = true;
                while (!stack.empty()) {
                    const int32_t p = stack.back();
                    stack.pop_back();
                    const int32_t x = p % w;
                    const int32_t y = p / w;
                    if (small) {
                        left = std::min(left, x), right = std::max(right, x);
                        top = std::min(top, y), bottom = std::max(bottom, y);
                        small = right - left < size && bottom - top < size;
                        if (small) blob.push_back(p);
                    }
                    for (int32_t dy = -1; dy <= 1; ++dy) {
                        for (int32_t dx = -1; dx <= 1; ++dx) {
                            const int32_t nx = x + dx, ny = y + dy;
                            if (!in.black(nx, ny)) continue;
                            const size_t n = static_cast<size_t>(ny) * w + nx;
                            if (seen[n]) continue;
                            seen[n] = 1;
                            stack.push_back(static_cast<int32_t>(n));
                        }
                    }
                }
                if (small)
                    for (int32_t p : blob) out.set(p % w, p / w, false);
            }
        }
    } catch (const std::bad_alloc&) {
        return ip::kErrDataSize;
    }
    return ip::kOk;
}

int32_t EraseDots(const IPImageDesc& dest, const IPImageDesc& source) {
    if (int32_t r = EraseSpecks(dest, source, kDotSize); r != ip::kOk) return r;
    const Bits in{source};
    const Bits out{dest};
    for (int32_t y = 1; y + 1 < source.length; ++y) {
        for (int32_t x = 1; x + 1 < source.width; ++x) {
            if (in.black(x, y)) continue;
            int32_t black = 0;
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx) black += in.black(x + dx, y + dy);
            if (black == 8) out.set(x, y, true);
        }
    }
    return ip::kOk;
}

}  // namespace orv::ipcore
