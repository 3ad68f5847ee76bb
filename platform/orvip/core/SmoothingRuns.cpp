/*
 * Applies brightness moves to one line in place, run by run. Each run's per-channel bytes are
 * spread into registers that repeat every three bytes, samples in range give a mask, the mask is
 * cut down to whole pixels, and the moved values are blended in through it. The AVX2 path takes
 * blocks of 32 pixels and leaves the rest to the 16-pixel code that the SSE2 path uses throughout;
 * without SSE2 a plain loop follows the same rule. Nothing is kept between calls, and run bounds
 * are not checked: the caller must hold 0 <= first <= end <= width.
 */
#include "SmoothingRuns.h"

#include <algorithm>
#include <cstring>

#include "VectorLevel.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if ORV_HAS_AVX2_PATHS
#include <immintrin.h>
#endif

namespace orv::ipcore {

namespace {

#if defined(__SSE2__)
// A parameter's bytes across 48 bytes of colour pixels (three registers: the
// channels repeat every three bytes); gray has one value throughout.
struct Pattern {
    // r[j] belongs to bytes 16j to 16j + 15 of a block that starts on a pixel's first channel;
    // gray reads r[0] alone.
    __m128i r[3];
};

struct Patterns {
    Pattern low, span, up, down;
};

// The four 32-bit words of the three-byte cycle starting at each channel.
struct Cycle {
    uint32_t w[3];
    Cycle(uint8_t p0, uint8_t p1, uint8_t p2) {
        // Widened before shifting: a uint8_t promotes to int, where a value of 128 or more shifted
        // by 24 would not fit.
        const uint32_t a = p0, b = p1, c = p2;
        // Little-endian, so bytes 1, 2, 3 give 0x030201 with another 1 on top, in memory 1 2 3 1;
        // the next word goes on with 2 3 1 2, and the cycle closes after 12 bytes.
        w[0] = a | b << 8 | c << 16 | a << 24;
        w[1] = b | c << 8 | a << 16 | b << 24;
        w[2] = c | a << 8 | b << 16 | c << 24;
    }
};

ORV_INLINE Pattern Spread(const Cycle& c) {
    const int w0 = static_cast<int>(c.w[0]), w1 = static_cast<int>(c.w[1]), w2 = static_cast<int>(c.w[2]);
    // Register j starts at word 4j, and 4 mod 3 = 1 and 8 mod 3 = 2, so the three start with w0,
    // w1 and w2.
    return {{_mm_setr_epi32(w0, w1, w2, w0), _mm_setr_epi32(w1, w2, w0, w1), _mm_setr_epi32(w2, w0, w1, w2)}};
}

// For gray k is 0, so move[0] fills all three places and one register pattern suits both kinds of
// pixel; the gray entries move[1] and move[2] are not read.
template <typename Field>
ORV_INLINE Cycle CycleOf(const EvenRun& run, int32_t spp, Field field) {
    const int32_t k = spp == 3 ? 1 : 0;
    return Cycle(field(run.move[0]), field(run.move[k]), field(run.move[2 * k]));
}

ORV_INLINE Patterns PatternsOf(const EvenRun& run, int32_t spp) {
    // The order must follow the members of Patterns: all four have the same type, so a swap would
    // still compile.
    return {Spread(CycleOf(run, spp, [](const SampleMove& m) { return m.low; })),
            Spread(CycleOf(run, spp, [](const SampleMove& m) { return m.span; })),
            Spread(CycleOf(run, spp, [](const SampleMove& m) { return m.up; })),
            Spread(CycleOf(run, spp, [](const SampleMove& m) { return m.down; }))};
}

// Samples taking part: (v - low) mod 256 <= span.
ORV_INLINE __m128i Takes(__m128i v, __m128i low, __m128i span) {
    // The subtraction wraps, so one unsigned test covers both ends: with low 200 and span 36, 236
    // gives 36 and takes part, while 190 gives 246 and does not. low + span must stay within 255,
    // or the range would run on from 0.
    const __m128i d = _mm_sub_epi8(v, low);
    // SSE2 has no unsigned byte compare; min(d, span) equals d just when d <= span.
    return _mm_cmpeq_epi8(_mm_min_epu8(d, span), d);
}

ORV_INLINE __m128i Moved(__m128i v, __m128i up, __m128i down) {
    // Saturation does the clamping: 250 up 10 gives 255, and 5 down 9 gives 0.
    return _mm_adds_epu8(_mm_subs_epu8(v, down), up);
}

ORV_INLINE __m128i Blend(__m128i v, __m128i moved, __m128i mask) {
    // Each mask byte must be 0 or 0xFF, or bits of the old and new values would mix.
    return _mm_or_si128(_mm_and_si128(mask, moved), _mm_andnot_si128(mask, v));
}

// Sixteen mask bits to sixteen bytes (bit i to byte i).
ORV_INLINE __m128i Expand16(uint32_t bits) {
    __m128i x = _mm_cvtsi32_si128(static_cast<int>(bits));
    x = _mm_unpacklo_epi8(x, x);
    x = _mm_unpacklo_epi16(x, x);
    x = _mm_unpacklo_epi32(x, x);  // the low byte in bytes 0-7, the high one in 8-15
    const __m128i bit = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    // Each byte keeps only its own bit, and comparing with that bit turns it into 0xFF or 0; bit
    // 9, for example, is tested as 2 in byte 9.
    return _mm_cmpeq_epi8(_mm_and_si128(x, bit), bit);
}

// Sixteen colour pixels as 48 mask bits, a bit a sample: a pixel takes part
// when its three samples do, and then all its three bits are set.
constexpr uint64_t kAll48 = (uint64_t{1} << 48) - 1;
ORV_INLINE uint64_t WholePixels(uint64_t samples) {
    // Bit 3p survives only if bits 3p to 3p + 2 are set; the constant drops triples that straddle
    // two pixels. Samples 111011 (binary) leave bit 3 alone, and times 7 that is 111000. The bits
    // are three apart, so the product never carries.
    const uint64_t first = samples & samples >> 1 & samples >> 2 & 0x249249249249ull;  // bits 0, 3, ..., 45
    return first * 7;
}

// Sixteen colour pixels at p, those whose bits `keep` holds.
ORV_INLINE void Colour16(uint8_t* p, const Patterns& t, uint64_t keep) {
    __m128i v[3];
    uint64_t samples = 0;
    for (int j = 0; j < 3; ++j) {
        // All 48 bytes are read whatever `keep` says, so p must have that many.
        v[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * j));
        // Widened to 64 bits before the shift, which reaches 32 for the third register.
        samples |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(Takes(v[j], t.low.r[j], t.span.r[j])))}
                   << (16 * j);
    }
    // The registers end in mid-pixel (byte 15 is a first channel), so the three masks are joined
    // before pixels are judged.
    const uint64_t pixels = WholePixels(samples & keep);
    if (!pixels) return;
    for (int j = 0; j < 3; ++j) {
        const __m128i moved = Moved(v[j], t.up.r[j], t.down.r[j]);
        const __m128i out =
            pixels == kAll48 ? moved : Blend(v[j], moved, Expand16(static_cast<uint32_t>(pixels >> (16 * j)) & 0xFFFF));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16 * j), out);
    }
}

// Sixteen gray pixels at p, those of `keep` (a byte a pixel).
ORV_INLINE void Gray16(uint8_t* p, const Patterns& t, __m128i keep) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i takes = _mm_and_si128(Takes(v, t.low.r[0], t.span.r[0]), keep);
    if (!_mm_movemask_epi8(takes)) return;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), Blend(v, Moved(v, t.up.r[0], t.down.r[0]), takes));
}

// 0xFF for the first n of 16 bytes: 16 - n bytes into this.
alignas(16) constexpr uint8_t kFirstBytes[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Pixels x..end - 1 (fewer than 16 apart from whole blocks), 16 at a time;
// the last block of a line through a copy, so no byte past it is read.
ORV_INLINE void Run16(uint8_t* line, int32_t width, int32_t spp, int32_t x, int32_t end, const Patterns& t) {
    const __m128i all = _mm_set1_epi8(-1);
    for (; x + 16 <= end; x += 16) {
        if (spp == 3)
            Colour16(line + 3 * x, t, kAll48);
        else
            Gray16(line + x, t, all);
    }
    if (x == end) return;
    const int32_t n = end - x;
    // Room for 16 colour pixels.
    uint8_t copy[48];
    // A block that fits in the line is worked in place even if the run ends inside it: pixels past
    // the run are written back with their old values, so no other thread may write to this line
    // meanwhile.
    const bool inside = x + 16 <= width;
    uint8_t* p = line + static_cast<size_t>(x) * spp;
    if (!inside) {
        // Fewer than 16 pixels are left, at most 45 bytes. The rest of the copy stays unset, and
        // the mask below keeps it out of the result.
        std::memcpy(copy, p, static_cast<size_t>(width - x) * spp);
        p = copy;
    }
    // n is 1 to 15 here. For n = 5 colour keeps the low 15 bits, and gray loads from offset 11,
    // which gives five 0xFF bytes and then zeros.
    if (spp == 3)
        Colour16(p, t, (uint64_t{1} << (3 * n)) - 1);
    else
        Gray16(p, t, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kFirstBytes + 16 - n)));
    if (!inside) std::memcpy(line + static_cast<size_t>(x) * spp, copy, static_cast<size_t>(n) * spp);
}

// A run has work when every channel can take part and one moves.
bool Moves(const EvenRun& run, int32_t spp) {
    bool moves = false;
    // Looks at the moves alone: with up and down 0 in every channel each sample would be written
    // back unchanged.
    for (int32_t c = 0; c < spp; ++c) moves = moves || run.move[c].up || run.move[c].down;
    return moves;
}

ORV_ALIGNED_ENTRY void RunsBase(uint8_t* line, int32_t width, int32_t spp, const EvenRun* runs, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (!Moves(runs[i], spp)) continue;
        const Patterns t = PatternsOf(runs[i], spp);
        Run16(line, width, spp, runs[i].first, runs[i].end, t);
    }
}

#if ORV_HAS_AVX2_PATHS
struct WidePatterns {
    __m256i low[3], span[3], up[3], down[3];
};

// 96 bytes of the cycle: words 0-7, 8-15, 16-23.
ORV_AVX2 inline void SpreadWide(const Cycle& c, __m256i (&r)[3]) {
    const int w0 = static_cast<int>(c.w[0]), w1 = static_cast<int>(c.w[1]), w2 = static_cast<int>(c.w[2]);
    r[0] = _mm256_setr_epi32(w0, w1, w2, w0, w1, w2, w0, w1);
    // Word 8 is w2 and word 16 is w1 (8 mod 3 = 2, 16 mod 3 = 1), so the starting words run in
    // another order than in Spread.
    r[1] = _mm256_setr_epi32(w2, w0, w1, w2, w0, w1, w2, w0);
    r[2] = _mm256_setr_epi32(w1, w2, w0, w1, w2, w0, w1, w2);
}

ORV_AVX2 inline __m256i TakesWide(__m256i v, __m256i low, __m256i span) {
    const __m256i d = _mm256_sub_epi8(v, low);
    return _mm256_cmpeq_epi8(_mm256_min_epu8(d, span), d);
}

ORV_AVX2 inline __m256i MovedWide(__m256i v, __m256i up, __m256i down) {
    return _mm256_adds_epu8(_mm256_subs_epu8(v, down), up);
}

ORV_AVX2 inline __m256i BlendWide(__m256i v, __m256i moved, __m256i mask) {
    // blendv looks only at the top bit of each mask byte, which is enough for masks of 0 and 0xFF.
    return _mm256_blendv_epi8(v, moved, mask);
}

// Thirty-two mask bits to 32 bytes.
ORV_AVX2 inline __m256i Expand32(uint32_t bits) {
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3,
                                            3, 3, 3, 3, 3, 3, 3);
    const __m256i bit = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16,
                                         32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    // The byte shuffle works within each 128-bit half, so the mask is repeated in every word to
    // put bytes 2 and 3 within reach of the upper half.
    const __m256i x = _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(bits)), spread);
    return _mm256_cmpeq_epi8(_mm256_and_si256(x, bit), bit);
}

// Thirty-two colour pixels at p (96 bytes): two halves of 16 pixels.
ORV_AVX2 inline void Colour32(uint8_t* p, const WidePatterns& t) {
    __m256i v[3];
    uint32_t k[3];
    for (int j = 0; j < 3; ++j) {
        v[j] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * j));
        k[j] = static_cast<uint32_t>(_mm256_movemask_epi8(TakesWide(v[j], t.low[j], t.span[j])));
    }
    // Byte 48 starts pixel 16, so the 96 mask bits are regrouped from 3 x 32 into 2 x 48, where no
    // pixel is split.
    const uint64_t front = WholePixels(k[0] | uint64_t{k[1] & 0xFFFF} << 32);
    const uint64_t back = WholePixels(k[1] >> 16 | uint64_t{k[2]} << 16);
    if (!(front | back)) return;
    const bool all = front == kAll48 && back == kAll48;
    // Back to one mask per register: the middle one takes the top 16 bits of front and, the cast
    // dropping the others, the low 16 of back.
    const uint32_t bits[3] = {static_cast<uint32_t>(front),
                              static_cast<uint32_t>(front >> 32) | static_cast<uint32_t>(back << 16),
                              static_cast<uint32_t>(back >> 16)};
    for (int j = 0; j < 3; ++j) {
        const __m256i moved = MovedWide(v[j], t.up[j], t.down[j]);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 32 * j),
                            all ? moved : BlendWide(v[j], moved, Expand32(bits[j])));
    }
}

ORV_AVX2 inline void Gray32(uint8_t* p, const WidePatterns& t) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i takes = TakesWide(v, t.low[0], t.span[0]);
    if (!_mm256_movemask_epi8(takes)) return;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), BlendWide(v, MovedWide(v, t.up[0], t.down[0]), takes));
}

ORV_AVX2_ENTRY void RunsWide(uint8_t* line, int32_t width, int32_t spp, const EvenRun* runs, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const EvenRun& run = runs[i];
        if (!Moves(run, spp)) continue;
        const Patterns t = PatternsOf(run, spp);
        int32_t x = run.first;
        // Shorter runs skip the cost of building the wide patterns.
        if (run.end - x >= 32) {
            WidePatterns w;
            SpreadWide(CycleOf(run, spp, [](const SampleMove& m) { return m.low; }), w.low);
            SpreadWide(CycleOf(run, spp, [](const SampleMove& m) { return m.span; }), w.span);
            SpreadWide(CycleOf(run, spp, [](const SampleMove& m) { return m.up; }), w.up);
            SpreadWide(CycleOf(run, spp, [](const SampleMove& m) { return m.down; }), w.down);
            // These blocks lie wholly inside the run, so they need neither a copy nor a keep mask.
            for (; x + 32 <= run.end; x += 32) {
                if (spp == 3)
                    Colour32(line + 3 * x, w);
                else
                    Gray32(line + x, w);
            }
        }
        // Takes the last 0 to 31 pixels. A run 10..90 goes wide to 74, then one block of 16 ends
        // it.
        Run16(line, width, spp, x, run.end, t);
    }
}
#endif

#else
// Without SSE2: pixel by pixel.
void RunsBase(uint8_t* line, int32_t, int32_t spp, const EvenRun* runs, size_t count) {
    for (size_t i = 0; i < count; ++i)
        for (int32_t x = runs[i].first; x < runs[i].end; ++x) {
            uint8_t* px = line + static_cast<size_t>(x) * spp;
            bool takes = true;
            // The cast wraps the int difference to a byte, as the vector subtraction does. Every
            // channel is judged before any is written, so a pixel moves whole or not at all.
            for (int32_t c = 0; c < spp; ++c)
                takes = takes && static_cast<uint8_t>(px[c] - runs[i].move[c].low) <= runs[i].move[c].span;
            if (!takes) continue;
            for (int32_t c = 0; c < spp; ++c) {
                const SampleMove& m = runs[i].move[c];
                // Clamped at 0 before up is added and at 255 after, the same order as the
                // saturating steps.
                px[c] = static_cast<uint8_t>(std::min(255, std::max(0, px[c] - m.down) + m.up));
            }
        }
}
#endif

}  // namespace

// Runs must not overlap: a later one would test samples already moved and could move them again.
void EvenRuns(uint8_t* line, int32_t width, int32_t spp, const EvenRun* runs, size_t count) {
#if ORV_HAS_AVX2_PATHS && defined(__SSE2__)
    // RunsWide is built on the SSE2 helpers, so both conditions must hold for it to exist.
    if (orv::vectors::Uses(orv::vectors::Level::Avx2)) return RunsWide(line, width, spp, runs, count);
#endif
    RunsBase(line, width, spp, runs, count);
}

}  // namespace orv::ipcore
