#include "BinalizePixels.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "VectorLevel.h"
// x86 builds (the i686 DLL as the native ones) also compile the threshold
// and the text enhancement for AVX2 and pick them at run time.
#if ORV_HAS_AVX2_PATHS
#define ORVIP_WIDE_THRESHOLD 1
#include <immintrin.h>
#else
#define ORVIP_WIDE_THRESHOLD 0
#endif
#include <cstring>
#include <new>
#include <vector>

namespace orv::ipcore {

namespace {

constexpr int32_t kTextWindow = 15;          // half size: a 31 x 31 window
constexpr int32_t kTextContrastBase = 16;    // plus the second level
constexpr int32_t kMaxWindow = 255;

uint8_t* LineOf(const IPImageDesc& d, int32_t y) { return d.data + static_cast<size_t>(y) * d.sync; }

// One 1-bit line from a rule per pixel; bits past the width and the
// padding 0. `black(x)` is asked once per pixel, left to right.
template <typename IsBlack>
void WriteLine(const IPImageDesc& dest, int32_t y, IsBlack isBlack) {
    uint8_t* out = LineOf(dest, y);
    const int32_t full = dest.width / 8;
    for (int32_t k = 0; k < full; ++k) {
        uint32_t byte = 0;
        for (int32_t j = 0; j < 8; ++j) byte = byte << 1 | (isBlack(8 * k + j) ? 1u : 0u);
        out[k] = static_cast<uint8_t>(byte);
    }
    int32_t used = full;
    if (dest.width % 8) {
        uint32_t byte = 0;
        for (int32_t x = 8 * full; x < dest.width; ++x) byte = byte << 1 | (isBlack(x) ? 1u : 0u);
        out[full] = static_cast<uint8_t>(byte << (8 - dest.width % 8));
        used = full + 1;
    }
    std::memset(out + used, 0, static_cast<size_t>(dest.sync - used));
}

#if defined(__SSE2__)
// Bits of a byte in the other order: the compare's mask has pixel 0 in its
// lowest bit, a packed line in its highest.
struct Reversed {
    uint8_t bits[256];
    constexpr Reversed() : bits() {
        for (int v = 0; v < 256; ++v) {
            int r = 0;
            for (int b = 0; b < 8; ++b) r |= ((v >> b) & 1) << (7 - b);
            bits[v] = static_cast<uint8_t>(r);
        }
    }
};
constexpr Reversed kReversed;

// Sixteen pixels below the slice (1..255) to two packed bytes: x < slice
// is max(x, slice - 1) == slice - 1.
inline void PackBelow16(const uint8_t* in, uint8_t slice, uint8_t* out) {
    const __m128i top = _mm_set1_epi8(static_cast<char>(slice - 1));
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, top), top));
    out[0] = kReversed.bits[mask & 0xFF];
    out[1] = kReversed.bits[(mask >> 8) & 0xFF];
}

// Sixty-four pixels to eight packed bytes: four compares' masks in one
// word (pixel k at bit k), each byte's bits turned round by three swaps.
inline void PackBelow64(const uint8_t* in, uint8_t slice, uint8_t* out) {
    const __m128i top = _mm_set1_epi8(static_cast<char>(slice - 1));
    uint64_t word = 0;
    for (int part = 0; part < 4; ++part) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * part));
        const uint64_t mask = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, top), top)));
        word |= mask << (16 * part);
    }
    word = ((word >> 1) & 0x5555555555555555ull) | ((word & 0x5555555555555555ull) << 1);
    word = ((word >> 2) & 0x3333333333333333ull) | ((word & 0x3333333333333333ull) << 2);
    word = ((word >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((word & 0x0F0F0F0F0F0F0F0Full) << 4);
    // Byte 0 (pixels 0..7) first: SSE2 machines store the low byte first.
    std::memcpy(out, &word, 8);
}
#else
// Sixteen pixels below the slice (1..255) to two packed bytes: the compare
// gives 0xFF or 0 per byte; each byte keeps its own bit of the output byte,
// and one multiplication adds the eight of a half into its top byte.
inline void PackBelow16(const uint8_t* in, uint8_t slice, uint8_t* out) {
    typedef uint8_t Bytes16 __attribute__((vector_size(16)));
    typedef int8_t Mask16 __attribute__((vector_size(16)));
    Bytes16 v;
    std::memcpy(&v, in, 16);
    const Bytes16 s = {slice, slice, slice, slice, slice, slice, slice, slice,
                       slice, slice, slice, slice, slice, slice, slice, slice};
    const Mask16 m = v < s;
    uint8_t lanes[16];
    std::memcpy(lanes, &m, 16);
    for (int half = 0; half < 2; ++half) {
        uint64_t word = 0;
        for (int k = 7; k >= 0; --k) word = word << 8 | lanes[8 * half + k];
        // Byte k (pixel k) keeps 0x80 >> k.
        out[half] = static_cast<uint8_t>(((word & 0x0102040810204080ull) * 0x0101010101010101ull) >> 56);
    }
}

#endif

#if ORVIP_WIDE_THRESHOLD
// Thirty-two pixels a compare: each eight turned round by a byte shuffle
// first, so that the compare's mask is already four packed bytes (first
// pixel in the top bit). Returns the pixels done, a multiple of 32.
ORV_AVX2 inline uint32_t PackBelow32(const uint8_t* in, __m256i top, __m256i turn) {
    const __m256i v = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)), turn);
    return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(v, top), top)));
}

ORV_AVX2_ENTRY int32_t PackBelowWide(const uint8_t* in, uint8_t slice, uint8_t* out,
                                                      int32_t pixels) {
    const __m256i top = _mm256_set1_epi8(static_cast<char>(slice - 1));
    const __m256i turn = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1,
                                          0, 15, 14, 13, 12, 11, 10, 9, 8);
    int32_t x = 0;
    // Sixty-four pixels a step, two compares' masks written as one word.
    for (; x + 64 <= pixels; x += 64) {
        const uint64_t mask = PackBelow32(in + x, top, turn) | uint64_t{PackBelow32(in + x + 32, top, turn)} << 32;
        std::memcpy(out + x / 8, &mask, 8);  // little-endian: the first pixels' byte first
    }
    for (; x + 32 <= pixels; x += 32) {
        const uint32_t mask = PackBelow32(in + x, top, turn);
        std::memcpy(out + x / 8, &mask, 4);
    }
    return x;
}

bool WideThreshold() { return orv::vectors::Uses(orv::vectors::Level::Avx2); }
#endif

void Threshold(const IPImageDesc& dest, const IPImageDesc& source, int32_t slice) {
    for (int32_t y = 0; y < source.length; ++y) {
        const uint8_t* in = LineOf(source, y);
        if (slice <= 0 || slice > 255) {
            const bool all = slice > 255;
            WriteLine(dest, y, [&](int32_t) { return all; });
            continue;
        }
        uint8_t* out = LineOf(dest, y);
        const int32_t wide = source.width / 16 * 16;
        int32_t x0 = 0;
#if ORVIP_WIDE_THRESHOLD
        if (WideThreshold()) x0 = PackBelowWide(in, static_cast<uint8_t>(slice), out, wide);
#endif
#if defined(__SSE2__)
        for (; x0 + 64 <= wide; x0 += 64) PackBelow64(in + x0, static_cast<uint8_t>(slice), out + x0 / 8);
#endif
        for (int32_t x = x0; x < wide; x += 16) PackBelow16(in + x, static_cast<uint8_t>(slice), out + x / 8);
        // The rest of the line a pixel at a time, then the padding.
        const int32_t rest = source.width - wide;
        uint32_t bits = 0;
        for (int32_t x = wide; x < source.width; ++x) bits = bits << 1 | (in[x] < slice ? 1u : 0u);
        bits <<= 16 - rest;
        int32_t used = wide / 8;
        if (rest > 0) out[used++] = static_cast<uint8_t>(bits >> 8);
        if (rest > 8) out[used++] = static_cast<uint8_t>(bits);
        std::memset(out + used, 0, static_cast<size_t>(dest.sync - used));
    }
}

// Floyd-Steinberg: each pixel's error (value minus 0 or 255) goes 7/16 right,
// 3/16 down left, 5/16 down, 1/16 down right. The error owed to the next
// pixel of the line rides along in a register.
int32_t Diffuse(const IPImageDesc& dest, const IPImageDesc& source, int32_t slice) {
    std::vector<int32_t> current, next;
    try {
        current.assign(static_cast<size_t>(source.width) + 2, 0);
        next.assign(static_cast<size_t>(source.width) + 2, 0);
    } catch (const std::bad_alloc&) {
        return ip::kErrDataSize;
    }
    for (int32_t y = 0; y < source.length; ++y) {
        const uint8_t* in = LineOf(source, y);
        int32_t* cur = current.data();
        int32_t* below = next.data();
        std::fill(next.begin(), next.end(), 0);
        int32_t ahead = cur[1];
        WriteLine(dest, y, [&](int32_t x) {
            const int32_t value = in[x] + ahead / 16;
            const bool black = value < slice;
            const int32_t error = value - (black ? 0 : 255);
            ahead = cur[x + 2] + error * 7;
            below[x] += error * 3;
            below[x + 1] += error * 5;
            below[x + 2] = error;
            return black;
        });
        std::swap(current, next);
    }
    return ip::kOk;
}

// One 1-bit line from flags of 0 or 1 a pixel, from byte `k` of the line on:
// eight flags read as a word, one multiplication gathers them into a byte,
// first pixel in the top bit (flag k, at bit 8 k of the word, meets bit
// 9 (7 - k) of the factor at bit 63 - k; no other products reach the top
// byte or carry into it).
ORV_INLINE void PackFlags(const IPImageDesc& dest, int32_t y, const uint8_t* flags, int32_t k = 0) {
    uint8_t* out = LineOf(dest, y);
    const int32_t full = dest.width / 8;
    for (; k < full; ++k) {
        uint64_t word = 0;
        for (int32_t j = 0; j < 8; ++j) word |= uint64_t{flags[8 * k + j]} << (8 * j);
        out[k] = static_cast<uint8_t>((word * 0x8040201008040201ull) >> 56);
    }
    int32_t used = full;
    if (dest.width % 8) {
        uint32_t byte = 0;
        for (int32_t x = 8 * full; x < dest.width; ++x) byte = byte << 1 | flags[x];
        out[full] = static_cast<uint8_t>(byte << (8 - dest.width % 8));
        used = full + 1;
    }
    std::memset(out + used, 0, static_cast<size_t>(dest.sync - used));
}

// What decides a pixel of the text enhancement: black below the slice, or
// when the window's sum reaches (value + step) x area (unless the contrast
// decides alone: never, or always).
struct TextRule {
    int32_t slice;
    int32_t step;
    bool never;
    bool always;
    ORV_INLINE bool black(int32_t value, int32_t sum, int32_t area) const {
        return (value < slice) | ((!never) & (always | (sum >= (value + step) * area)));
    }
};

// The steps of a line in plain loops (the baseline's).
struct PlainSteps {
    // col += add - take, either line may be missing.
    static ORV_INLINE void Slide(int32_t* col, const uint8_t* add, const uint8_t* take, int32_t w) {
        if (add)
            for (int32_t x = 0; x < w; ++x) col[x] += add[x];
        if (take)
            for (int32_t x = 0; x < w; ++x) col[x] -= take[x];
    }

    // pre[x + 1] = col[0] + ... + col[x] (modulo 2^32, as the differences
    // need): the line's quarters summed side by side, four chains of
    // additions at once instead of one, then each quarter raised by the sums
    // of those before it.
    static ORV_INLINE void RunningSums(const int32_t* col, uint32_t* pre, int32_t w) {
        const int32_t q = w / 4;
        uint32_t a = 0, b = 0, c = 0, d = 0;
        pre[0] = 0;
        for (int32_t i = 0; i < q; ++i) {
            a += static_cast<uint32_t>(col[i]);
            b += static_cast<uint32_t>(col[q + i]);
            c += static_cast<uint32_t>(col[2 * q + i]);
            d += static_cast<uint32_t>(col[3 * q + i]);
            pre[i + 1] = a;
            pre[q + i + 1] = b;
            pre[2 * q + i + 1] = c;
            pre[3 * q + i + 1] = d;
        }
        for (int32_t i = 4 * q; i < w; ++i) pre[i + 1] = d += static_cast<uint32_t>(col[i]);
        for (int32_t i = q + 1; i <= 2 * q; ++i) pre[i] += a;
        for (int32_t i = 2 * q + 1; i <= 3 * q; ++i) pre[i] += a + b;
        for (int32_t i = 3 * q + 1; i <= w; ++i) pre[i] += a + b + c;
    }

    // The flags of the pixels x0..end - 1, whose windows lie inside the
    // line: every one has the same area. Answers the first pixel not done.
    static ORV_INLINE int32_t Inner(uint8_t* dark, const uint8_t* in, const uint32_t* pre, int32_t x0, int32_t end,
                                    int32_t half, int32_t area, const TextRule& rule) {
        for (int32_t x = x0; x < end; ++x) {
            const int32_t sum = static_cast<int32_t>(pre[x + half + 1] - pre[x - half]);
            dark[x] = rule.black(in[x], sum, area);
        }
        return end;
    }

    static ORV_INLINE void Pack(const IPImageDesc& dest, int32_t y, const uint8_t* flags) { PackFlags(dest, y, flags); }
};

#if ORVIP_WIDE_THRESHOLD
// The same steps eight or thirty-two pixels a vector (AVX2), the same
// integer work; each leaves the line's last pixels to the plain loops.
struct WideSteps {
    static ORV_AVX2 inline __m256i Widened(const uint8_t* p) {
        return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    }

    static ORV_AVX2 inline void Slide(int32_t* col, const uint8_t* add, const uint8_t* take, int32_t w) {
        int32_t x = 0;
        __m256i* c = reinterpret_cast<__m256i*>(col);
        if (add && take)
            for (; x + 8 <= w; x += 8, ++c)
                _mm256_storeu_si256(c, _mm256_add_epi32(_mm256_loadu_si256(c),
                                                        _mm256_sub_epi32(Widened(add + x), Widened(take + x))));
        else if (add)
            for (; x + 8 <= w; x += 8, ++c)
                _mm256_storeu_si256(c, _mm256_add_epi32(_mm256_loadu_si256(c), Widened(add + x)));
        else if (take)
            for (; x + 8 <= w; x += 8, ++c)
                _mm256_storeu_si256(c, _mm256_sub_epi32(_mm256_loadu_si256(c), Widened(take + x)));
        PlainSteps::Slide(col + x, add ? add + x : nullptr, take ? take + x : nullptr, w - x);
    }

    // Eight sums at once: each lane's prefix within its half, the low half's
    // total added to the high half, then the total of the pixels before.
    static ORV_AVX2 inline void RunningSums(const int32_t* col, uint32_t* pre, int32_t w) {
        __m256i before = _mm256_setzero_si256();
        const __m256i last = _mm256_set1_epi32(7);
        pre[0] = 0;
        int32_t x = 0;
        for (; x + 8 <= w; x += 8) {
            __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(col + x));
            v = _mm256_add_epi32(v, _mm256_slli_si256(v, 4));
            v = _mm256_add_epi32(v, _mm256_slli_si256(v, 8));
            v = _mm256_add_epi32(v, _mm256_shuffle_epi32(_mm256_permute2x128_si256(v, v, 0x08), 0xFF));
            v = _mm256_add_epi32(v, before);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(pre + x + 1), v);
            before = _mm256_permutevar8x32_epi32(v, last);
        }
        uint32_t sum = pre[x];
        for (; x < w; ++x) pre[x + 1] = sum += static_cast<uint32_t>(col[x]);
    }

    // Eight pixels' decisions as lanes of all ones (black) or 0.
    static ORV_AVX2 inline __m256i Black8(const uint8_t* in, const uint32_t* ahead, const uint32_t* behind,
                                          __m256i slice, __m256i step, __m256i area, __m256i always, __m256i test) {
        const __m256i value = Widened(in);
        const __m256i sum = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(ahead)),
                                             _mm256_loadu_si256(reinterpret_cast<const __m256i*>(behind)));
        const __m256i few = _mm256_cmpgt_epi32(_mm256_mullo_epi32(_mm256_add_epi32(value, step), area), sum);
        return _mm256_or_si256(_mm256_or_si256(_mm256_cmpgt_epi32(slice, value), always),
                               _mm256_andnot_si256(few, test));
    }

    static ORV_AVX2 inline int32_t Inner(uint8_t* dark, const uint8_t* in, const uint32_t* pre, int32_t x0,
                                         int32_t end, int32_t half, int32_t area, const TextRule& rule) {
        const __m256i slice = _mm256_set1_epi32(rule.slice), step = _mm256_set1_epi32(rule.step);
        const __m256i areas = _mm256_set1_epi32(area);
        const __m256i always = _mm256_set1_epi32(rule.always ? -1 : 0), test = _mm256_set1_epi32(rule.never ? 0 : -1);
        // The packs interleave the halves: lanes back in order, then 0 or 1.
        const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
        const __m256i one = _mm256_set1_epi8(1);
        int32_t x = x0;
        for (; x + 32 <= end; x += 32) {
            __m256i m[4];
            for (int32_t k = 0; k < 4; ++k) {
                const int32_t at = x + 8 * k;
                m[k] = Black8(in + at, pre + at + half + 1, pre + at - half, slice, step, areas, always, test);
            }
            const __m256i packed = _mm256_packs_epi16(_mm256_packs_epi32(m[0], m[1]), _mm256_packs_epi32(m[2], m[3]));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dark + x),
                                _mm256_and_si256(_mm256_permutevar8x32_epi32(packed, order), one));
        }
        return PlainSteps::Inner(dark, in, pre, x, end, half, area, rule);
    }

    // Thirty-two flags a step: each eight turned round by a byte shuffle,
    // their bits moved to the top of their bytes, the tops gathered as four
    // packed bytes (first pixel in the top bit).
    static ORV_AVX2 inline void Pack(const IPImageDesc& dest, int32_t y, const uint8_t* flags) {
        const __m256i turn = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2,
                                              1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
        uint8_t* out = LineOf(dest, y);
        int32_t x = 0;
        for (; x + 32 <= dest.width; x += 32) {
            const __m256i v =
                _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(flags + x)), turn);
            const uint32_t bits = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_slli_epi16(v, 7)));
            std::memcpy(out + x / 8, &bits, 4);  // little-endian: the first pixels' byte first
        }
        PackFlags(dest, y, flags, x / 8);
    }
};
#endif

// Black below the slice, or darker than the mean of the window around the
// pixel by more than the contrast. Column sums over the window's lines slide
// down the page, so the work is linear in its size. The mean is the floor of
// sum / area, so "mean > value + contrast" is "sum >= (value + contrast + 1)
// x area": no division per pixel. Sums run in 32 bits (a window holds at
// most 511 x 511 samples); the line's running sum may wrap, its differences
// are exact.
template <typename Steps>
ORV_INLINE int32_t EnhanceLines(const IPImageDesc& dest, const IPImageDesc& source, int32_t slice, int32_t half,
                                int32_t contrast) {
    const int32_t w = source.width;
    std::vector<int32_t> columns;
    std::vector<uint32_t> prefix;
    std::vector<uint8_t> black;
    try {
        columns.assign(static_cast<size_t>(w), 0);
        prefix.assign(static_cast<size_t>(w) + 1, 0);
        black.assign(static_cast<size_t>(w), 0);
    } catch (const std::bad_alloc&) {
        return ip::kErrDataSize;
    }
    int32_t* col = columns.data();
    uint32_t* pre = prefix.data();
    uint8_t* dark = black.data();
    // A contrast beyond any sample difference decides alone.
    const int64_t above = int64_t{contrast} + 1;
    const TextRule rule{slice, static_cast<int32_t>(std::max<int64_t>(-255, std::min<int64_t>(255, above))),
                        above > 255, above <= -255};
    for (int32_t y = 0; y < std::min(half, source.length); ++y) Steps::Slide(col, LineOf(source, y), nullptr, w);
    for (int32_t y = 0; y < source.length; ++y) {
        Steps::Slide(col, y + half < source.length ? LineOf(source, y + half) : nullptr,
                     y - half - 1 >= 0 ? LineOf(source, y - half - 1) : nullptr, w);
        const int32_t lines = std::min(source.length - 1, y + half) - std::max(0, y - half) + 1;
        Steps::RunningSums(col, pre, w);
        const uint8_t* in = LineOf(source, y);
        auto edge = [&](int32_t x) ORV_INLINE_LAMBDA {
            const int32_t left = std::max(0, x - half);
            const int32_t right = std::min(w - 1, x + half);
            const int32_t sum = static_cast<int32_t>(pre[right + 1] - pre[left]);
            dark[x] = rule.black(in[x], sum, (right - left + 1) * lines);
        };
        const int32_t inner = std::min(half, w);
        for (int32_t x = 0; x < inner; ++x) edge(x);
        const int32_t end = w - half;
        if (inner < end) Steps::Inner(dark, in, pre, inner, end, half, (2 * half + 1) * lines, rule);
        for (int32_t x = std::max(inner, end); x < w; ++x) edge(x);
        Steps::Pack(dest, y, dark);
    }
    return ip::kOk;
}

int32_t EnhanceBase(const IPImageDesc& dest, const IPImageDesc& source, int32_t slice, int32_t half, int32_t contrast) {
    return EnhanceLines<PlainSteps>(dest, source, slice, half, contrast);
}
#if ORVIP_WIDE_THRESHOLD
ORV_AVX2_ENTRY int32_t EnhanceWide(const IPImageDesc& dest, const IPImageDesc& source, int32_t slice, int32_t half,
                                   int32_t contrast) {
    return EnhanceLines<WideSteps>(dest, source, slice, half, contrast);
}
#endif

int32_t Enhance(const IPImageDesc& dest, const IPImageDesc& source, int32_t slice, int32_t half, int32_t contrast) {
#if ORVIP_WIDE_THRESHOLD
    if (WideThreshold()) return EnhanceWide(dest, source, slice, half, contrast);
#endif
    return EnhanceBase(dest, source, slice, half, contrast);
}

}  // namespace

int32_t SliceForLevel(int32_t level) { return 32 + (level - 1) * 192 / 254; }

void SetUpTextHandle(BinalizeParams& params) {
    params.library[0] = kTextWindow;
    params.library[1] = kTextContrastBase + params.second_level;
}

void ReleaseTextHandle(BinalizeParams& params) { params.library[0] = params.library[1] = 0; }

bool HasTextHandle(const BinalizeParams& params) { return params.library[0] > 0 && params.library[1] > 0; }

int32_t Binalize(const IPImageDesc& dest, const IPImageDesc& source, const BinalizeParams& params) {
    switch (params.mode) {
    case ip::kBinalizeFixed: Threshold(dest, source, params.slice); return ip::kOk;
    case ip::kBinalizeDither: return Diffuse(dest, source, params.slice);
    default:
        if (!HasTextHandle(params)) return ip::kErrParameter;
        return Enhance(dest, source, params.slice, std::min(params.library[0], kMaxWindow), params.library[1]);
    }
}

}  // namespace orv::ipcore
