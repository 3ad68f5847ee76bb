#include "LineResampling.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "VectorLevel.h"

namespace kestrel {

// x86 builds (the i686 DLL as the native benchmarks and tests) also have
// AVX2 and SSE4.1 forms (processors without AVX2: 32-bit products in one
// instruction) of the line loops, picked at run time, and SSE2 forms for
// every other processor (SSE2 is the i686 line work's baseline: this file is
// built with it), all written with the processor's own vector operations:
// GCC, which builds the DLL, vectorises none of these loops at -O2 (64-bit
// products, counts known only at run time). Elsewhere the plain loops
// serve, as the compiler makes them; they also finish each vector loop's
// last samples.
#if ORV_HAS_AVX2_PATHS
#define KESTREL_WIDE_VECTORS 1
#include <immintrin.h>
#else
#define KESTREL_WIDE_VECTORS 0
#endif
#if KESTREL_WIDE_VECTORS && defined(__SSE2__)
#define KESTREL_SSE2_VECTORS 1
#else
#define KESTREL_SSE2_VECTORS 0
#endif

namespace {

constexpr int64_t kUnitX = 1000000;

#if KESTREL_WIDE_VECTORS
bool WideVectors() { return orv::vectors::Uses(orv::vectors::Level::Avx2); }
bool NarrowVectors() { return orv::vectors::Uses(orv::vectors::Level::Sse41); }
#endif

// floor(n / d) for n below 2^32 and d at least 2, with m = floor(2^32 / d):
// the product's high half is the quotient or one less.
inline uint32_t DivideByReciprocal(uint32_t n, uint32_t d, uint32_t m) {
    uint32_t q = static_cast<uint32_t>((uint64_t(n) * m) >> 32);
    q += n - q * d >= d ? 1u : 0u;
    return q;
}

inline uint32_t ReciprocalOf(uint32_t d) { return static_cast<uint32_t>((uint64_t(1) << 32) / d); }

// Division of n <= 255 d by d as (n * magic) >> shift, exact with no
// correction: with magic = ceil(2^shift / d) = (2^shift + e) / d, e < d, the
// product overshoots n / d by n e / (d 2^shift) < 1 / d whenever
// 255 d (d - 1) < 2^shift, which never reaches the next whole number. The
// shift is the smallest such for the largest divisor it serves (at least
// 32), so magic stays near 255 d and fits 32 bits for d below about 2^23.
inline uint32_t ExactShift(uint64_t largestDivisor) {
    uint32_t shift = 32;
    while (shift < 63 && 255 * largestDivisor * (largestDivisor - 1) >= (uint64_t(1) << shift)) ++shift;
    return shift;
}
inline uint64_t ExactMagic(uint64_t d, uint32_t shift) { return ((uint64_t(1) << shift) + d - 1) / d; }

constexpr uint32_t kBlock = 256;  // samples worked at once through a local line

// sums[i] += in[i] * unit over a block (no pointer may alias another).
ORV_INLINE void GatherBlock(uint32_t* __restrict sums, const uint8_t* __restrict in, uint32_t n, uint32_t unit) {
    for (uint32_t i = 0; i < n; ++i) sums[i] += uint32_t(in[i]) * unit;
}

// quotients[i] = (sums[i] + share * in[i]) / weight, sums[i] = carry * in[i].
void FinishBlock(uint32_t* __restrict sums, const uint8_t* __restrict in, uint8_t* __restrict quotients, uint32_t n,
                 uint32_t share, uint32_t carry, uint32_t weight, uint32_t m) {
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t value = in[i];
        quotients[i] = static_cast<uint8_t>(DivideByReciprocal(sums[i] + share * value, weight, m));
        sums[i] = carry * value;
    }
}

// The same with the exact reciprocal of ExactMagic: no correction step.
ORV_INLINE void FinishBlockExact(uint32_t* __restrict sums, const uint8_t* __restrict in,
                                     uint8_t* __restrict quotients, uint32_t n, uint32_t share, uint32_t carry,
                                     uint32_t magic, uint32_t shift) {
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t value = in[i];
        quotients[i] = static_cast<uint8_t>((uint64_t(sums[i] + share * value) * magic) >> shift);
        sums[i] = carry * value;
    }
}

// The lines of an output line gathered, or the output line finished (in
// blocks read whole before their quotients are written: in place is allowed).
ORV_INLINE void GatherLine(uint32_t* sums, const uint8_t* in, uint32_t n, uint32_t unit) {
    for (uint32_t i = 0; i < n; i += kBlock) GatherBlock(sums + i, in + i, std::min(kBlock, n - i), unit);
}
ORV_INLINE void FinishLineExact(uint32_t* sums, const uint8_t* in, uint8_t* out, uint32_t n, uint32_t share,
                                    uint32_t carry, uint32_t magic, uint32_t shift) {
    uint8_t quotients[kBlock];
    for (uint32_t i = 0; i < n; i += kBlock) {
        const uint32_t count = std::min(kBlock, n - i);
        FinishBlockExact(sums + i, in + i, quotients, count, share, carry, magic, shift);
        std::memcpy(out + i, quotients, count);
    }
}
#if KESTREL_WIDE_VECTORS
// Four bytes from `p` widened to 32-bit lanes.
ORV_SSE41 inline __m128i WidenFour(const uint8_t* p) {
    uint32_t word;
    std::memcpy(&word, p, sizeof word);
    return _mm_cvtepu8_epi32(_mm_cvtsi32_si128(int(word)));
}
ORV_AVX2 inline __m256i WidenEight(const uint8_t* p) {
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

ORV_AVX2 inline __m256i LoadEight(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
ORV_SSE41 inline __m128i LoadFour(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// The quotients (sum * magic) >> shift of 32-bit lanes by 64-bit products:
// the even lanes' land in their low halves, the odd lanes' (shifted 32 less)
// in their high halves, and a blend puts them together. Every quotient is
// below 256 (sums at most 255 times the divisor).
struct ExactShifts {
    __m128i even, odd;
    explicit ExactShifts(uint32_t shift)
        : even(_mm_cvtsi32_si128(int(shift))), odd(_mm_cvtsi32_si128(int(shift - 32))) {}
};
ORV_AVX2 inline __m256i QuotientsWide(__m256i sum, __m256i magic, const ExactShifts& s) {
    const __m256i even = _mm256_srl_epi64(_mm256_mul_epu32(sum, magic), s.even);
    const __m256i odd =
        _mm256_srl_epi64(_mm256_mul_epu32(_mm256_srli_epi64(sum, 32), _mm256_srli_epi64(magic, 32)), s.odd);
    return _mm256_blend_epi32(even, odd, 0xAA);
}
ORV_SSE41 inline __m128i QuotientsNarrow(__m128i sum, __m128i magic, const ExactShifts& s) {
    const __m128i even = _mm_srl_epi64(_mm_mul_epu32(sum, magic), s.even);
    const __m128i odd = _mm_srl_epi64(_mm_mul_epu32(_mm_srli_epi64(sum, 32), _mm_srli_epi64(magic, 32)), s.odd);
    return _mm_blend_epi16(even, odd, 0xCC);
}
// Four vectors of quotients to bytes in their order.
ORV_AVX2 inline __m256i PackWide(const __m256i (&q)[4]) {
    const __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(q[0], q[1]), _mm256_packus_epi32(q[2], q[3]));
    return _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}
ORV_SSE41 inline __m128i PackNarrow(const __m128i (&q)[4]) {
    return _mm_packus_epi16(_mm_packus_epi32(q[0], q[1]), _mm_packus_epi32(q[2], q[3]));
}

// GatherLine 32 samples a step (the products fit: 255 x the unit < 2^28).
ORV_AVX2_ENTRY void GatherLineWide(uint32_t* sums, const uint8_t* in, uint32_t n, uint32_t unit) {
    const __m256i vUnit = _mm256_set1_epi32(int(unit));
    uint32_t i = 0;
    for (; i + 32 <= n; i += 32)
#pragma GCC unroll 4
        for (uint32_t j = 0; j < 32; j += 8) {
            __m256i* at = reinterpret_cast<__m256i*>(sums + i + j);
            const __m256i product = _mm256_mullo_epi32(WidenEight(in + i + j), vUnit);
            _mm256_storeu_si256(at, _mm256_add_epi32(_mm256_loadu_si256(at), product));
        }
    if (i < n) GatherLine(sums + i, in + i, n - i, unit);
}
// FinishLineExact 32 samples a step; each block is read whole before it is written.
ORV_AVX2_ENTRY void FinishLineExactWide(uint32_t* sums, const uint8_t* in, uint8_t* out, uint32_t n,
                                        uint32_t share, uint32_t carry, uint32_t magic, uint32_t shift) {
    const __m256i vShare = _mm256_set1_epi32(int(share)), vCarry = _mm256_set1_epi32(int(carry));
    const __m256i vMagic = _mm256_set1_epi32(int(magic));
    const ExactShifts shifts(shift);
    uint32_t i = 0;
    for (; i + 32 <= n; i += 32) {
        __m256i q[4];
#pragma GCC unroll 4
        for (uint32_t j = 0; j < 4; ++j) {
            const __m256i value = WidenEight(in + i + 8 * j);
            __m256i* at = reinterpret_cast<__m256i*>(sums + i + 8 * j);
            const __m256i sum = _mm256_add_epi32(_mm256_loadu_si256(at), _mm256_mullo_epi32(value, vShare));
            q[j] = QuotientsWide(sum, vMagic, shifts);
            _mm256_storeu_si256(at, _mm256_mullo_epi32(value, vCarry));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), PackWide(q));
    }
    if (i < n) FinishLineExact(sums + i, in + i, out + i, n - i, share, carry, magic, shift);
}

// The same 16 samples a step with SSE4.1.
ORV_SSE41_ENTRY void GatherLineNarrow(uint32_t* sums, const uint8_t* in, uint32_t n, uint32_t unit) {
    const __m128i vUnit = _mm_set1_epi32(int(unit));
    uint32_t i = 0;
    for (; i + 16 <= n; i += 16)
#pragma GCC unroll 4
        for (uint32_t j = 0; j < 16; j += 4) {
            __m128i* at = reinterpret_cast<__m128i*>(sums + i + j);
            const __m128i product = _mm_mullo_epi32(WidenFour(in + i + j), vUnit);
            _mm_storeu_si128(at, _mm_add_epi32(_mm_loadu_si128(at), product));
        }
    if (i < n) GatherLine(sums + i, in + i, n - i, unit);
}
ORV_SSE41_ENTRY void FinishLineExactNarrow(uint32_t* sums, const uint8_t* in, uint8_t* out, uint32_t n,
                                           uint32_t share, uint32_t carry, uint32_t magic, uint32_t shift) {
    const __m128i vShare = _mm_set1_epi32(int(share)), vCarry = _mm_set1_epi32(int(carry));
    const __m128i vMagic = _mm_set1_epi32(int(magic));
    const ExactShifts shifts(shift);
    uint32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i q[4];
#pragma GCC unroll 4
        for (uint32_t j = 0; j < 4; ++j) {
            const __m128i value = WidenFour(in + i + 4 * j);
            __m128i* at = reinterpret_cast<__m128i*>(sums + i + 4 * j);
            const __m128i sum = _mm_add_epi32(_mm_loadu_si128(at), _mm_mullo_epi32(value, vShare));
            q[j] = QuotientsNarrow(sum, vMagic, shifts);
            _mm_storeu_si128(at, _mm_mullo_epi32(value, vCarry));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), PackNarrow(q));
    }
    if (i < n) FinishLineExact(sums + i, in + i, out + i, n - i, share, carry, magic, shift);
}
#endif
#if KESTREL_SSE2_VECTORS
// SSE2 has no 32-bit product of a whole lane: the even lanes' 64-bit
// products and the odd lanes', their low halves put back in order.
inline __m128i MultiplyLow(__m128i a, __m128i b) {
    const __m128i even = _mm_mul_epu32(a, b);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}
// Sixteen bytes widened to four vectors of four 32-bit lanes, in order.
inline void WidenSixteen(const uint8_t* p, __m128i (&lanes)[4]) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i low = _mm_unpacklo_epi8(bytes, zero), high = _mm_unpackhi_epi8(bytes, zero);
    lanes[0] = _mm_unpacklo_epi16(low, zero);
    lanes[1] = _mm_unpackhi_epi16(low, zero);
    lanes[2] = _mm_unpacklo_epi16(high, zero);
    lanes[3] = _mm_unpackhi_epi16(high, zero);
}
// QuotientsNarrow's 64-bit products, the halves put together by masks.
inline __m128i QuotientsBase(__m128i sum, __m128i magic, const ExactShifts& s) {
    const __m128i even = _mm_srl_epi64(_mm_mul_epu32(sum, magic), s.even);
    const __m128i odd = _mm_srl_epi64(_mm_mul_epu32(_mm_srli_epi64(sum, 32), _mm_srli_epi64(magic, 32)), s.odd);
    const __m128i high = _mm_set_epi32(-1, 0, -1, 0);
    return _mm_or_si128(_mm_andnot_si128(high, even), _mm_and_si128(high, odd));
}
// Four vectors of quotients (each below 256) to bytes in their order.
inline __m128i PackBase(const __m128i (&q)[4]) {
    return _mm_packus_epi16(_mm_packs_epi32(q[0], q[1]), _mm_packs_epi32(q[2], q[3]));
}

// GatherLine 16 samples a step with SSE2.
ORV_SSE2_ENTRY void GatherLineBase(uint32_t* sums, const uint8_t* in, uint32_t n, uint32_t unit) {
    const __m128i vUnit = _mm_set1_epi32(int(unit));
    uint32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i values[4];
        WidenSixteen(in + i, values);
        for (uint32_t j = 0; j < 4; ++j) {
            __m128i* at = reinterpret_cast<__m128i*>(sums + i + 4 * j);
            _mm_storeu_si128(at, _mm_add_epi32(_mm_loadu_si128(at), MultiplyLow(values[j], vUnit)));
        }
    }
    if (i < n) GatherLine(sums + i, in + i, n - i, unit);
}
// FinishLineExact 16 samples a step with SSE2; each block is read whole before it is written.
ORV_SSE2_ENTRY void FinishLineExactBase(uint32_t* sums, const uint8_t* in, uint8_t* out, uint32_t n, uint32_t share,
                                        uint32_t carry, uint32_t magic, uint32_t shift) {
    const __m128i vShare = _mm_set1_epi32(int(share)), vCarry = _mm_set1_epi32(int(carry));
    const __m128i vMagic = _mm_set1_epi32(int(magic));
    const ExactShifts shifts(shift);
    uint32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i values[4], q[4];
        WidenSixteen(in + i, values);
        for (uint32_t j = 0; j < 4; ++j) {
            __m128i* at = reinterpret_cast<__m128i*>(sums + i + 4 * j);
            const __m128i sum = _mm_add_epi32(_mm_loadu_si128(at), MultiplyLow(values[j], vShare));
            q[j] = QuotientsBase(sum, vMagic, shifts);
            _mm_storeu_si128(at, MultiplyLow(values[j], vCarry));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), PackBase(q));
    }
    if (i < n) FinishLineExact(sums + i, in + i, out + i, n - i, share, carry, magic, shift);
}
#endif

}  // namespace

void GatherSamples(uint32_t* sums, const uint8_t* in, uint32_t n, uint32_t weight) {
#if KESTREL_WIDE_VECTORS
    if (WideVectors())
        GatherLineWide(sums, in, n, weight);
    else if (NarrowVectors())
        GatherLineNarrow(sums, in, n, weight);
    else
#endif
#if KESTREL_SSE2_VECTORS
        GatherLineBase(sums, in, n, weight);
#else
        GatherLine(sums, in, n, weight);
#endif
}

void FinishSamples(uint32_t* sums, const uint8_t* in, uint8_t* out, uint32_t n, uint32_t share, uint32_t carry,
                   uint32_t weight) {
    if (weight < 2) {
        // No weight (no step) or a unit weight: the quotient is the sum itself.
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t value = in[i];
            out[i] = weight == 0 ? value : static_cast<uint8_t>(sums[i] + share * value);
            sums[i] = carry * value;
        }
    } else if (const uint32_t shift = ExactShift(weight); ExactMagic(weight, shift) >> 32 == 0) {
        const uint32_t magic = uint32_t(ExactMagic(weight, shift));
#if KESTREL_WIDE_VECTORS
        if (WideVectors())
            FinishLineExactWide(sums, in, out, n, share, carry, magic, shift);
        else if (NarrowVectors())
            FinishLineExactNarrow(sums, in, out, n, share, carry, magic, shift);
        else
#endif
#if KESTREL_SSE2_VECTORS
            FinishLineExactBase(sums, in, out, n, share, carry, magic, shift);
#else
            FinishLineExact(sums, in, out, n, share, carry, magic, shift);
#endif
    } else {
        // Each block is read whole before its quotients are written: in place is allowed.
        const uint32_t m = ReciprocalOf(weight);
        uint8_t quotients[kBlock];
        for (uint32_t i = 0; i < n; i += kBlock) {
            const uint32_t count = std::min(kBlock, n - i);
            FinishBlock(sums + i, in + i, quotients, count, share, carry, weight, m);
            std::memcpy(out + i, quotients, count);
        }
    }
}

namespace {

// The 32-bit form of AverageLine for 8-bit samples (Sums32 in use).
bool AverageLine32(AverageYState& s, const uint8_t* in, uint8_t* out) {
    // Sums that hold this line alone but lag W (AverageLineYAgain) are
    // brought up to it in the same pass: gathered, they gain the share
    // they lack (W + U over SumsWeight, which stays below U in a reduction,
    // the only case that gathers); finished, the quotient of SumsWeight
    // times the line by SumsWeight is the line itself.
    const bool lagging = s.Alone && s.Weight != s.SumsWeight;
    s.Remainder += s.Step;
    if (s.Remainder < s.Unit) {
        const uint64_t weight = lagging ? s.Weight + s.Unit - s.SumsWeight : s.Unit;
        GatherSamples(s.Sums32.data(), in, s.Samples, static_cast<uint32_t>(weight));
        s.Weight += s.Unit;
        s.Alone = false;
        return false;
    }
    s.Remainder -= s.Unit;
    const uint32_t share = s.Step - s.Remainder;
    if (lagging)
        FinishSamples(s.Sums32.data(), in, out, s.Samples, 0, s.Remainder, s.SumsWeight);
    else
        FinishSamples(s.Sums32.data(), in, out, s.Samples, share, s.Remainder, static_cast<uint32_t>(s.Weight) + share);
    s.Weight = s.Remainder;
    s.Alone = true;
    s.SumsWeight = s.Remainder;
    return true;
}

template <typename Sample>
bool AverageLine(AverageYState& s, const Sample* in, Sample* out) {
    s.Remainder += s.Step;
    if (s.Remainder < s.Unit) {
        for (uint32_t i = 0; i < s.Samples; ++i) s.Accumulator[i] += uint64_t(in[i]) * s.Unit;
        s.Weight += s.Unit;
        return false;
    }
    s.Remainder -= s.Unit;
    const uint64_t share = s.Step - s.Remainder;
    const uint64_t weight = s.Weight + share;
    for (uint32_t i = 0; i < s.Samples; ++i) {
        const Sample value = in[i];  // read before the write: in place is allowed
        // No weight at all (no step): the line stands for itself.
        out[i] = weight == 0 ? value : static_cast<Sample>((s.Accumulator[i] + share * value) / weight);
        s.Accumulator[i] = uint64_t(s.Remainder) * value;
    }
    s.Weight = s.Remainder;
    return true;
}

}  // namespace

bool InitAverageY(AverageYState& s, uint32_t sourceLines, uint32_t targetLines, uint32_t sampleBits,
                  uint32_t channels, uint32_t samples) {
    s.SampleBits = static_cast<uint8_t>(sampleBits);
    s.Channels = static_cast<uint8_t>(channels);
    s.Unit = sampleBits == 16 ? kAverageUnit16 : kAverageUnit;
    try {
        s.Accumulator.assign(size_t(samples) + kAverageSpareSamples, 0);
    } catch (const std::bad_alloc&) {
        s.Accumulator.clear();
        return false;
    }
    // One source line or none: no step to divide by; every line is its own output line.
    s.Step = sourceLines > 1 ? static_cast<uint32_t>(uint64_t(targetLines) * s.Unit / (sourceLines - 1)) : s.Unit;
    s.Weight = 0;
    s.Samples = samples;
    s.Remainder = s.Unit - s.Step;
    // In a reduction (S at most U) the carried share stays below U, and an
    // output line gathers at most that share, U / S whole lines and its own
    // share: below (U / S + 2) U. Sums of 8-bit samples under that weight
    // fit 32 bits for reductions by less than about 14. With S above U every
    // line gives an output line and the carried share grows by S - U a line:
    // after line i it is (i - 1)(S - U), at most U as long as the target has
    // no more lines than the source (S <= T U / (T - 1)). An output line then
    // weighs S (the first) or U, so its sums stay below 2 U x 255: 32 bits
    // again. (Lines as many as the source's, as the enlarged pages of the
    // second model family average, would otherwise take the 64-bit path.)
    s.Sums32.clear();
    s.Alone = false;
    s.SumsWeight = 0;
    const bool reduces = s.Step > 0 && s.Step <= s.Unit &&
                         (uint64_t(s.Unit) / s.Step + 2) * s.Unit * 255 < (uint64_t(1) << 32);
    const bool keepsCount = s.Step > s.Unit && targetLines <= sourceLines;
    if (sampleBits == 8 && (reduces || keepsCount)) {
        try {
            s.Sums32.assign(size_t(samples) + kAverageSpareSamples, 0);
        } catch (const std::bad_alloc&) {
            s.Sums32.clear();  // the 64-bit sums serve
        }
    }
    return true;
}

bool AverageLineY(AverageYState& state, const uint8_t* in, uint8_t* out) {
    if (!state.Sums32.empty()) return AverageLine32(state, in, out);
    return AverageLine(state, in, out);
}
bool AverageLineY16(AverageYState& state, const uint16_t* in, uint16_t* out) { return AverageLine(state, in, out); }

bool AverageLineYAgain(AverageYState& s, const uint8_t* in, uint8_t* out) {
    if (s.Sums32.empty() || !s.Alone) return AverageLineY(s, in, out);
    // The sums hold SumsWeight times this line: an output line is (W x the
    // line + share x the line) / (W + share), the line itself.
    s.Remainder += s.Step;
    if (s.Remainder < s.Unit) {
        s.Weight += s.Unit;
        return false;
    }
    s.Remainder -= s.Unit;
    if (out != in) std::memcpy(out, in, s.Samples);
    s.Weight = s.Remainder;
    return true;
}

template <typename Sample>
void AverageSamplesX(const Sample* in, Sample* out, uint32_t inPixels, uint32_t outPixels, uint32_t stride,
                     uint32_t c, uint32_t firstSummed) {
    const int64_t step = int64_t(outPixels) * kUnitX / (inPixels - 1);
    out[c] = in[c];
    int64_t g = step, h = 0, f = 0;
    uint32_t i = firstSummed, produced = 1;
    while (produced < outPixels) {
        const int64_t p = in[size_t(std::min(i, inPixels - 1)) * stride + c];
        if (g >= kUnitX) {
            g -= kUnitX;
            f += kUnitX - g;
            out[size_t(produced++) * stride + c] = static_cast<Sample>(((kUnitX - g) * p + h) / f);
            h = g * p;
            f = g;
        } else {
            h += kUnitX * p;
            f += kUnitX;
        }
        g += step;
        ++i;
    }
}
template void AverageSamplesX<uint8_t>(const uint8_t*, uint8_t*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
template void AverageSamplesX<uint16_t>(const uint16_t*, uint16_t*, uint32_t, uint32_t, uint32_t, uint32_t,
                                        uint32_t);

ReducePlanX::Taps::Taps(uint32_t outPixels)
    : first(outPixels, 0), weights(size_t(outPixels) * kMaxTaps, 0), sums(outPixels, 0), used(outPixels, 0) {}

bool ReducePlanX::Taps::Add(uint32_t output, uint32_t pixel, uint64_t weight) {
    if (weight == 0) return true;
    if (used[output] == 0) first[output] = pixel;
    if (pixel < first[output]) return false;
    const uint32_t tap = pixel - first[output];
    if (tap >= kMaxTaps) return false;
    weights[size_t(output) * kMaxTaps + tap] += uint32_t(weight);
    used[output] = std::max(used[output], tap + 1);
    sums[output] += weight;
    return true;
}

bool ReducePlanX::Prepare(uint32_t inPixels, uint32_t outPixels, uint32_t firstSummed) {
    m_ready = m_inPlaceSafe = false;
    m_gray = m_colour = ReduceLanes();
    m_inPixels = inPixels;
    m_outPixels = outPixels;
    m_firstSummed = firstSummed;
    if (inPixels < 2 || outPixels < 2 || outPixels >= inPixels) return false;
    const int64_t step = int64_t(outPixels) * kUnitX / (inPixels - 1);
    // The weights AverageSamplesX gives each input pixel, output by output
    // (pixels past the end read as the last: their weights merge).
    Taps taps(outPixels);
    int64_t g = step;
    uint32_t i = firstSummed, produced = 1;
    bool fits = true;
    while (produced < outPixels && fits) {
        const uint32_t pixel = std::min(i, inPixels - 1);
        if (g >= kUnitX) {
            g -= kUnitX;
            fits = taps.Add(produced, pixel, uint64_t(kUnitX - g));
            if (++produced < outPixels) fits = fits && taps.Add(produced, pixel, uint64_t(g));
        } else {
            fits = taps.Add(produced, pixel, uint64_t(kUnitX));
        }
        g += step;
        ++i;
    }
    return fits && Adopt(inPixels, outPixels, taps);
}

bool ReducePlanX::Prepare(uint32_t inPixels, uint32_t outPixels, Taps& taps) {
    m_ready = m_inPlaceSafe = false;
    m_gray = m_colour = ReduceLanes();
    m_inPixels = inPixels;
    m_outPixels = outPixels;
    m_firstSummed = 0;
    if (inPixels < 2 || outPixels < 2 || taps.first.size() != outPixels) return false;
    return Adopt(inPixels, outPixels, taps);
}

bool ReducePlanX::Adopt(uint32_t inPixels, uint32_t outPixels, Taps& taps) {
    std::vector<uint32_t>& weights = taps.weights;
    m_first = taps.first;
    m_taps = 1;
    for (uint32_t k = 1; k < outPixels; ++k) m_taps = std::max(m_taps, taps.used[k]);
    if (m_taps > inPixels) return false;
    bool inPlace = true;
    uint64_t largest = 0;
    for (uint32_t k = 1; k < outPixels; ++k) {
        // The quotient's sums must stay below 2^32; a divisor of 0 or 1 is left to the plain code.
        if (taps.sums[k] < 2 || taps.sums[k] * 255 >= (uint64_t(1) << 32)) return false;
        largest = std::max(largest, taps.sums[k]);
        uint32_t* w = &weights[size_t(k) * kMaxTaps];
        // A window of m_taps pixels that stays inside the line; the taps it adds weigh nothing.
        const uint32_t first = std::min(m_first[k], inPixels - m_taps);
        if (first < m_first[k]) {
            const uint32_t shift = m_first[k] - first;
            for (uint32_t t = kMaxTaps; t-- > shift;) w[t] = w[t - shift];
            for (uint32_t t = 0; t < shift; ++t) w[t] = 0;
            m_first[k] = first;
        }
        // In place, output k overwrites pixel k (output 0 rewrites pixel 0
        // with itself): no later output may read a pixel before it but 0.
        for (uint32_t t = 0; t < m_taps; ++t) {
            const uint32_t pixel = first + t;
            if (w[t] != 0 && pixel < k && !(pixel == 0 && k == 1)) inPlace = false;
        }
    }
    // Every output's divisor by one shift of the whole line, so that the
    // quotients of a block come from the same instructions.
    m_shift = ExactShift(largest);
    m_magic.assign(outPixels, 0);
    for (uint32_t k = 1; k < outPixels; ++k) {
        const uint64_t magic = ExactMagic(taps.sums[k], m_shift);
        if (magic >> 32 != 0) return false;
        m_magic[k] = uint32_t(magic);
    }
    // The weights tap by tap, a row of all the outputs each.
    m_weights.assign(size_t(outPixels) * kMaxTaps, 0);
    for (uint32_t k = 1; k < outPixels; ++k)
        for (uint32_t t = 0; t < kMaxTaps; ++t) m_weights[size_t(t) * outPixels + k] = weights[size_t(k) * kMaxTaps + t];
    m_inPlaceSafe = inPlace;
    m_ready = true;
    const uint32_t* rows[kMaxTaps];
    for (uint32_t t = 0; t < kMaxTaps; ++t) rows[t] = m_weights.data() + size_t(t) * m_outPixels;
    m_gray.Prepare(1, inPixels, outPixels, m_taps, m_first.data(), rows, m_magic.data(), m_shift);
    m_colour.Prepare(3, inPixels, outPixels, m_taps, m_first.data(), rows, m_magic.data(), m_shift);
    return true;
}

std::shared_ptr<const ReducePlanX> ReducePlanX::Shared(uint32_t inPixels, uint32_t outPixels, uint32_t firstSummed) {
    static std::mutex lock;
    static std::shared_ptr<const ReducePlanX> last;
    {
        const std::lock_guard<std::mutex> hold(lock);
        if (last && last->m_inPixels == inPixels && last->m_outPixels == outPixels &&
            last->m_firstSummed == firstSummed)
            return last;
    }
    auto plan = std::make_shared<ReducePlanX>();
    try {
        plan->Prepare(inPixels, outPixels, firstSummed);
    } catch (const std::bad_alloc&) {
        plan = std::make_shared<ReducePlanX>();  // not ready: the plain code serves
    }
    const std::lock_guard<std::mutex> hold(lock);
    last = plan;
    return plan;
}

namespace {

constexpr uint32_t kOutBlock = 64;  // output pixels worked at once through local lines

// q[j] = floor(sum over taps of w[t][j] * g[t][j] / d_j) for j from `from`
// to n, the division by the exact reciprocal magic[j] / 2^shift (no pointer
// may alias another).
template <uint32_t Taps>
ORV_INLINE void CombineBlock(const uint32_t (&g)[Taps][kOutBlock], const uint32_t* const (&w)[Taps],
                                 const uint32_t* __restrict magic, uint32_t shift, uint8_t* __restrict q,
                                 uint32_t from, uint32_t n) {
    for (uint32_t j = from; j < n; ++j) {
        uint32_t sum = 0;
        for (uint32_t t = 0; t < Taps; ++t) sum += w[t][j] * g[t][j];
        q[j] = static_cast<uint8_t>((uint64_t(sum) * magic[j]) >> shift);
    }
}

// How a block's quotients are made: the plain loop above, or (x86) 32
// outputs a step with AVX2 or 16 with SSE4.1, the block's rest by the loop.
struct PlainCombine {
    template <uint32_t Taps>
    static ORV_INLINE void Block(const uint32_t (&g)[Taps][kOutBlock], const uint32_t* const (&w)[Taps],
                                     const uint32_t* magic, uint32_t shift, uint8_t* q, uint32_t n) {
        CombineBlock<Taps>(g, w, magic, shift, q, 0, n);
    }
};
#if KESTREL_WIDE_VECTORS
template <uint32_t Taps>
ORV_AVX2 void CombineBlockWide(const uint32_t (&g)[Taps][kOutBlock], const uint32_t* const (&w)[Taps],
                               const uint32_t* magic, uint32_t shift, uint8_t* q, uint32_t n) {
    const ExactShifts shifts(shift);
    uint32_t j = 0;
    for (; j + 32 <= n; j += 32) {
        __m256i quotients[4];
#pragma GCC unroll 4
        for (uint32_t k = 0; k < 4; ++k) {
            const uint32_t at = j + 8 * k;
            __m256i sum = _mm256_mullo_epi32(LoadEight(&g[0][at]), LoadEight(w[0] + at));
            for (uint32_t t = 1; t < Taps; ++t)
                sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(LoadEight(&g[t][at]), LoadEight(w[t] + at)));
            quotients[k] = QuotientsWide(sum, LoadEight(magic + at), shifts);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(q + j), PackWide(quotients));
    }
    CombineBlock<Taps>(g, w, magic, shift, q, j, n);
}
template <uint32_t Taps>
ORV_SSE41 void CombineBlockNarrow(const uint32_t (&g)[Taps][kOutBlock], const uint32_t* const (&w)[Taps],
                                  const uint32_t* magic, uint32_t shift, uint8_t* q, uint32_t n) {
    const ExactShifts shifts(shift);
    uint32_t j = 0;
    for (; j + 16 <= n; j += 16) {
        __m128i quotients[4];
#pragma GCC unroll 4
        for (uint32_t k = 0; k < 4; ++k) {
            const uint32_t at = j + 4 * k;
            __m128i sum = _mm_mullo_epi32(LoadFour(&g[0][at]), LoadFour(w[0] + at));
            for (uint32_t t = 1; t < Taps; ++t)
                sum = _mm_add_epi32(sum, _mm_mullo_epi32(LoadFour(&g[t][at]), LoadFour(w[t] + at)));
            quotients[k] = QuotientsNarrow(sum, LoadFour(magic + at), shifts);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q + j), PackNarrow(quotients));
    }
    CombineBlock<Taps>(g, w, magic, shift, q, j, n);
}
#endif
#if KESTREL_SSE2_VECTORS
template <uint32_t Taps>
ORV_INLINE void CombineBlockBase(const uint32_t (&g)[Taps][kOutBlock], const uint32_t* const (&w)[Taps],
                                 const uint32_t* magic, uint32_t shift, uint8_t* q, uint32_t n) {
    const ExactShifts shifts(shift);
    const auto load = [](const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    uint32_t j = 0;
    for (; j + 16 <= n; j += 16) {
        __m128i quotients[4];
        for (uint32_t k = 0; k < 4; ++k) {
            const uint32_t at = j + 4 * k;
            __m128i sum = MultiplyLow(load(&g[0][at]), load(w[0] + at));
            for (uint32_t t = 1; t < Taps; ++t) sum = _mm_add_epi32(sum, MultiplyLow(load(&g[t][at]), load(w[t] + at)));
            quotients[k] = QuotientsBase(sum, load(magic + at), shifts);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q + j), PackBase(quotients));
    }
    CombineBlock<Taps>(g, w, magic, shift, q, j, n);
}
struct BaseCombine {
    template <uint32_t Taps>
    static ORV_INLINE void Block(const uint32_t (&g)[Taps][kOutBlock], const uint32_t* const (&w)[Taps],
                                 const uint32_t* magic, uint32_t shift, uint8_t* q, uint32_t n) {
        CombineBlockBase<Taps>(g, w, magic, shift, q, n);
    }
};
#else
using BaseCombine = PlainCombine;
#endif
#if KESTREL_WIDE_VECTORS
struct WideCombine {
    template <uint32_t Taps>
    static ORV_INLINE void Block(const uint32_t (&g)[Taps][kOutBlock], const uint32_t* const (&w)[Taps],
                                     const uint32_t* magic, uint32_t shift, uint8_t* q, uint32_t n) {
        CombineBlockWide<Taps>(g, w, magic, shift, q, n);
    }
};
struct NarrowCombine {
    template <uint32_t Taps>
    static ORV_INLINE void Block(const uint32_t (&g)[Taps][kOutBlock], const uint32_t* const (&w)[Taps],
                                     const uint32_t* magic, uint32_t shift, uint8_t* q, uint32_t n) {
        CombineBlockNarrow<Taps>(g, w, magic, shift, q, n);
    }
};
#endif

// Output pixels 1 on of a line, `Taps` weights each; `Stride` samples a pixel
// (0: the stride given at run time). Each block's inputs are all read before
// its outputs are written.
// A pixel's taps of one channel read as little-endian 32-bit words: the
// first `kTapsPerWord` taps from a word at the first tap, the rest from a
// second word where the first ends.
template <uint32_t Stride>
constexpr uint32_t kTapsPerWord = Stride == 0 || Stride > 3 ? 0 : 3 / Stride + 1;

template <uint32_t Taps, uint32_t Stride>
ORV_INLINE void SplitWords(const uint32_t (&words)[2][kOutBlock], uint32_t (&g)[Taps][kOutBlock], uint32_t n) {
    for (uint32_t t = 0; t < Taps; ++t) {
        const uint32_t which = t < kTapsPerWord<Stride> ? 0 : 1;
        const uint32_t at = 8 * Stride * (which == 0 ? t : t - kTapsPerWord<Stride>);
        for (uint32_t j = 0; j < n; ++j) g[t][j] = (words[which][j] >> at) & 0xFF;
    }
}

// One load on little-endian hosts (every build of this code), bytes put
// together elsewhere.
template <typename Word>
inline Word LoadLittle(const uint8_t* p) {
    Word v;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(&v, p, sizeof v);
#else
    v = 0;
    for (size_t i = sizeof v; i-- > 0;) v = Word(v << 8) | p[i];
#endif
    return v;
}

template <typename Combine, uint32_t Taps, uint32_t Stride>
ORV_INLINE void ApplyWeights(const uint8_t* in, uint8_t* out, uint32_t runStride, uint32_t inPixels,
                                 uint32_t outPixels, const uint32_t* first, const uint32_t* const* weights,
                                 const uint32_t* magic, uint32_t shift) {
    constexpr uint32_t perWord = kTapsPerWord<Stride>;
    constexpr uint32_t wordCount = perWord == 0 ? 0 : (Taps + perWord - 1) / perWord;
    const uint32_t stride = Stride != 0 ? Stride : runStride;
    const size_t lineBytes = size_t(inPixels) * stride;
    for (uint32_t k0 = 1; k0 < outPixels; k0 += kOutBlock) {
        const uint32_t n = std::min(kOutBlock, outPixels - k0);
        const uint32_t* w[Taps];
        for (uint32_t t = 0; t < Taps; ++t) w[t] = weights[t] + k0;
        if constexpr (Stride == 3 && Taps <= 4) {
            // Colour: all of a pixel's taps in whole words at once, while the
            // block's last words end inside the line.
            constexpr uint32_t wordsPerPixel = (3 * Taps + 3) / 4;
            if (size_t(first[k0 + n - 1]) * 3 + 4 * wordsPerPixel <= lineBytes) {
                uint32_t words[wordsPerPixel][kOutBlock];
                for (uint32_t j = 0; j < n; ++j) {
                    const uint8_t* p = in + size_t(first[k0 + j]) * 3;
                    for (uint32_t i = 0; i < wordsPerPixel; ++i) words[i][j] = LoadLittle<uint32_t>(p + 4 * i);
                }
                uint8_t q[3][kOutBlock];
                for (uint32_t c = 0; c < 3; ++c) {
                    uint32_t g[Taps][kOutBlock];
                    for (uint32_t t = 0; t < Taps; ++t) {
                        const uint32_t byte = 3 * t + c;
                        for (uint32_t j = 0; j < n; ++j) g[t][j] = (words[byte / 4][j] >> (8 * (byte % 4))) & 0xFF;
                    }
                    Combine::template Block<Taps>(g, w, magic + k0, shift, q[c], n);
                }
                uint8_t* o = out + size_t(k0) * 3;
                for (uint32_t j = 0; j < n; ++j) {
                    o[3 * j] = q[0][j];
                    o[3 * j + 1] = q[1][j];
                    o[3 * j + 2] = q[2][j];
                }
                continue;
            }
        }
        for (uint32_t c = 0; c < stride; ++c) {
            uint32_t g[Taps][kOutBlock];
            bool gathered = false;
            if constexpr (wordCount == 1 || wordCount == 2) {
                // Whole words while the block's last word ends inside the line.
                constexpr size_t span = (wordCount - 1) * perWord * Stride + 4;
                if (size_t(first[k0 + n - 1]) * stride + c + span <= lineBytes) {
                    uint32_t words[2][kOutBlock];
                    for (uint32_t j = 0; j < n; ++j) {
                        const uint8_t* p = in + size_t(first[k0 + j]) * stride + c;
                        words[0][j] = LoadLittle<uint32_t>(p);
                        if constexpr (wordCount == 2) words[1][j] = LoadLittle<uint32_t>(p + perWord * Stride);
                    }
                    SplitWords<Taps, Stride>(words, g, n);
                    gathered = true;
                }
            }
            if (!gathered) {
                for (uint32_t j = 0; j < n; ++j) {
                    const uint8_t* p = in + size_t(first[k0 + j]) * stride + c;
                    for (uint32_t t = 0; t < Taps; ++t) g[t][j] = p[size_t(t) * stride];
                }
            }
            uint8_t q[kOutBlock];
            Combine::template Block<Taps>(g, w, magic + k0, shift, q, n);
            if (stride == 1) {
                std::memcpy(out + k0, q, n);
            } else {
                uint8_t* o = out + size_t(k0) * stride + c;
                for (uint32_t j = 0; j < n; ++j) o[size_t(j) * stride] = q[j];
            }
        }
    }
}

template <typename Combine, uint32_t Taps>
ORV_INLINE void ApplyWeightsOf(const uint8_t* in, uint8_t* out, uint32_t stride, uint32_t inPixels, uint32_t outPixels,
                                   const uint32_t* first, const uint32_t* const* weights, const uint32_t* magic,
                                   uint32_t shift) {
    if (stride == 1)
        ApplyWeights<Combine, Taps, 1>(in, out, stride, inPixels, outPixels, first, weights, magic, shift);
    else if (stride == 3)
        ApplyWeights<Combine, Taps, 3>(in, out, stride, inPixels, outPixels, first, weights, magic, shift);
    else
        ApplyWeights<Combine, Taps, 0>(in, out, stride, inPixels, outPixels, first, weights, magic, shift);
}

template <typename Combine>
ORV_INLINE void ApplyTaps(uint32_t taps, const uint8_t* in, uint8_t* out, uint32_t stride, uint32_t inPixels, uint32_t outPixels,
                              const uint32_t* first, const uint32_t* const* weights, const uint32_t* magic,
                              uint32_t shift) {
    switch (taps) {
        case 1: ApplyWeightsOf<Combine, 1>(in, out, stride, inPixels, outPixels, first, weights, magic, shift); break;
        case 2: ApplyWeightsOf<Combine, 2>(in, out, stride, inPixels, outPixels, first, weights, magic, shift); break;
        case 3: ApplyWeightsOf<Combine, 3>(in, out, stride, inPixels, outPixels, first, weights, magic, shift); break;
        default: ApplyWeightsOf<Combine, 4>(in, out, stride, inPixels, outPixels, first, weights, magic, shift); break;
    }
}
#if KESTREL_SSE2_VECTORS
ORV_SSE2_ENTRY __attribute__((flatten))
#endif
void ApplyTapsBase(uint32_t taps, const uint8_t* in, uint8_t* out, uint32_t stride, uint32_t inPixels, uint32_t outPixels,
                   const uint32_t* first, const uint32_t* const* weights, const uint32_t* magic, uint32_t shift) {
    ApplyTaps<BaseCombine>(taps, in, out, stride, inPixels, outPixels, first, weights, magic, shift);
}
#if KESTREL_WIDE_VECTORS
// The block loops and their vector quotients in one function each (flatten:
// every call inlined), the path holding the instructions it is named for.
ORV_AVX2_ENTRY __attribute__((flatten)) void ApplyTapsWide(uint32_t taps, const uint8_t* in, uint8_t* out, uint32_t stride, uint32_t inPixels,
                                  uint32_t outPixels, const uint32_t* first, const uint32_t* const* weights,
                                  const uint32_t* magic, uint32_t shift) {
    ApplyTaps<WideCombine>(taps, in, out, stride, inPixels, outPixels, first, weights, magic, shift);
}
ORV_SSE41_ENTRY __attribute__((flatten)) void ApplyTapsNarrow(uint32_t taps, const uint8_t* in, uint8_t* out, uint32_t stride, uint32_t inPixels,
                                     uint32_t outPixels, const uint32_t* first, const uint32_t* const* weights,
                                     const uint32_t* magic, uint32_t shift) {
    ApplyTaps<NarrowCombine>(taps, in, out, stride, inPixels, outPixels, first, weights, magic, shift);
}
#endif

}  // namespace

void ReducePlanX::Apply(const uint8_t* in, uint8_t* out, uint32_t stride) const {
    for (uint32_t c = 0; c < stride; ++c) out[c] = in[c];
    const uint32_t* weights[kMaxTaps];
    for (uint32_t t = 0; t < kMaxTaps; ++t) weights[t] = m_weights.data() + size_t(t) * m_outPixels;
    if (const ReduceLanes* lanes = stride == 1 ? &m_gray : stride == 3 ? &m_colour : nullptr; lanes && lanes->ready()) {
        lanes->Apply(in, out, m_first.data(), weights, m_magic.data());
        return;
    }
#if KESTREL_WIDE_VECTORS
    if (WideVectors()) {
        ApplyTapsWide(m_taps, in, out, stride, m_inPixels, m_outPixels, m_first.data(), weights, m_magic.data(), m_shift);
        return;
    }
    if (NarrowVectors()) {
        ApplyTapsNarrow(m_taps, in, out, stride, m_inPixels, m_outPixels, m_first.data(), weights, m_magic.data(),
                        m_shift);
        return;
    }
#endif
    ApplyTapsBase(m_taps, in, out, stride, m_inPixels, m_outPixels, m_first.data(), weights, m_magic.data(), m_shift);
}

bool AverageLinesX(uint8_t* out, const uint8_t* in, uint32_t channels, uint32_t lines, uint16_t outPixels,
                   uint16_t inPixels) {
    if (inPixels <= 1 || outPixels == 0 || outPixels > inPixels) return false;
    const bool colour = channels >= 3;
    const uint32_t bytesPerPixel = colour ? 3 : 1;
    if (outPixels == inPixels) {
        std::memmove(out, in, size_t(lines) * inPixels * bytesPerPixel);
        return true;
    }
    const std::shared_ptr<const ReducePlanX> plan = ReducePlanX::Shared(inPixels, outPixels, colour ? 1u : 0u);
    for (uint32_t line = 0; line < lines; ++line) {
        const uint8_t* src = in + size_t(line) * inPixels * bytesPerPixel;
        uint8_t* dst = out + size_t(line) * outPixels * bytesPerPixel;
        const bool overlap = src < dst + size_t(outPixels) * bytesPerPixel && dst < src + size_t(inPixels) * bytesPerPixel;
        const bool behind = src >= dst && size_t(src - dst) % bytesPerPixel == 0 && plan->inPlaceSafe();
        if (plan->ready() && (!overlap || behind)) {
            plan->Apply(src, dst, bytesPerPixel);
            continue;
        }
        for (uint32_t c = 0; c < bytesPerPixel; ++c)
            AverageSamplesX(src, dst, inPixels, outPixels, bytesPerPixel, c, colour ? 1u : 0u);
    }
    return true;
}

bool ConvertLineOrder(uint8_t* data, uint32_t length, uint32_t bytesPerLine, uint32_t pixels, uint32_t channels,
                      uint32_t sampleBits) {
    if (sampleBits == 8 || channels != 1) {
        const size_t lineBytes = size_t(pixels) * channels;
        if (bytesPerLine == 0 || lineBytes == 0) return true;
        // Whole lines of planes only, never past the data.
        const size_t lines = std::min<size_t>(length / bytesPerLine, length / lineBytes);
        std::vector<uint8_t> pixelOrder;
        try {
            pixelOrder.resize(lines * lineBytes);
        } catch (const std::bad_alloc&) {
            return false;
        }
        for (size_t i = 0; i < lines; ++i) {
            const uint8_t* planes = data + i * lineBytes;
            uint8_t* target = pixelOrder.data() + i * lineBytes;
            for (uint32_t j = 0; j < pixels; ++j)
                for (uint32_t k = 0; k < channels; ++k) target[size_t(j) * channels + k] = planes[size_t(k) * pixels + j];
        }
        if (!pixelOrder.empty()) std::memcpy(data, pixelOrder.data(), pixelOrder.size());
    } else if (sampleBits == 1) {
        for (uint32_t i = 0; i < length; ++i) data[i] = static_cast<uint8_t>(~data[i]);
    }
    return true;
}

bool CorrectPixelStagger(StaggerState& s, const StaggerGeometry& ring, uint8_t* data, uint32_t lines,
                         uint16_t distance, uint32_t firstColourPixel, uint32_t firstGrayPixel) {
    if (distance >= ring.RingLines) return false;
    const size_t lineBytes = ring.BytesPerLine;
    if (!s.Lead) {
        // A page need not start at the ring's base (the rear page, a batch's
        // next page): the count of lines since the wrap starts at its first
        // line, and its lead line may lie past the wrap already.
        uint32_t first = 0;
        if (lineBytes != 0) {
            const uintptr_t at = reinterpret_cast<uintptr_t>(data), base = reinterpret_cast<uintptr_t>(ring.RingBase);
            if (at < base || (at - base) % lineBytes != 0 || (at - base) / lineBytes >= ring.RingLines) return false;
            first = uint32_t((at - base) / lineBytes);
        }
        s.Counter = first;
        s.Trail = data;
        s.Lead = ring.RingBase + size_t((first + distance) % ring.RingLines) * lineBytes;
    }
    const bool colour = ring.Channels == 3;
    for (uint32_t line = 0; line < lines; ++line) {
        ++s.Counter;
        if (s.Counter == ring.RingLines - distance + 1) s.Lead = ring.RingBase;
        if (s.Counter > ring.RingLines) {
            s.Counter = 1;
            s.Trail = ring.RingBase;
        }
        if (colour) {
            for (uint32_t j = firstColourPixel; j < ring.Pixels; j += 2) std::memcpy(s.Trail + 3 * j, s.Lead + 3 * j, 3);
        } else {
            for (uint32_t j = firstGrayPixel; j < ring.Pixels; j += 2) s.Trail[j] = s.Lead[j];
        }
        s.Lead += lineBytes;
        s.Trail += lineBytes;
    }
    return true;
}

uint8_t EnlargeFactor(uint8_t areaFactor) {
    uint8_t n = 0;
    while (uint32_t(n + 1) * (n + 1) <= areaFactor) ++n;
    return n;
}

namespace {

// One line's pixels repeated as EnlargeLines repeats them (n is even).
void RepeatPixels(uint8_t* out, const uint8_t* in, uint32_t outPixels, uint32_t n, uint8_t scanMode) {
    const uint32_t groups = outPixels / n, rest = outPixels % n;
    if (scanMode > 2) {
        for (uint32_t j = 0; j < groups; ++j)
            for (uint32_t k = 0; k < n; k += 2) {
                std::memcpy(out, in + 3 * j, 3);
                std::memcpy(out + 3, in + 3 * j, 3);
                out += 6;
            }
        for (uint32_t k = 0; k < rest; ++k, out += 3) std::memcpy(out, in + 3 * groups, 3);
    } else if (scanMode == 2) {
        // A group's bytes a word at a time where the line goes on past the word.
        uint8_t* const end = out + outPixels;
        for (uint32_t j = 0; j < groups; ++j, out += n) {
            const uint8_t value = in[j + 1];
            if (n <= 8 && end - out >= 8) {
                const uint64_t word = value * 0x0101010101010101ull;
                std::memcpy(out, &word, 8);
            } else {
                std::memset(out, value, n);
            }
        }
        for (uint32_t k = 0; k < rest; ++k) *out++ = in[groups + 1];
    }
}

}  // namespace

bool EnlargeAcross(uint8_t* out, const uint8_t* in, uint16_t lines, uint16_t outPixels, uint8_t areaFactor,
                   const EnlargeGeometry& g) {
    const uint32_t n = EnlargeFactor(areaFactor);
    if (n == 0 || n % 2 != 0) return false;
    const size_t outBytes = (size_t(g.Channels) * outPixels * g.SampleBits) >> 3;
    for (uint32_t line = 0; line < lines; ++line)
        RepeatPixels(out + line * outBytes, in + size_t(line) * g.InBytesPerLine, outPixels, n, g.ScanMode);
    return true;
}

bool EnlargeLines(uint8_t* out, const uint8_t* in, uint16_t lines, uint16_t outPixels, uint8_t areaFactor,
                  const EnlargeGeometry& g) {
    const uint32_t n = EnlargeFactor(areaFactor);
    if (n == 0 || n % 2 != 0) return false;
    const size_t outBytes = (size_t(g.Channels) * outPixels * g.SampleBits) >> 3;
    for (uint32_t line = 0; line < lines; ++line) {
        RepeatPixels(out, in, outPixels, n, g.ScanMode);
        for (uint32_t k = 1; k < n; ++k) std::memcpy(out + k * outBytes, out, outBytes);
        out += n * outBytes;
        in += g.InBytesPerLine;
    }
    return true;
}

uint32_t BackgroundRasterBytes(uint16_t lineWidth300, uint16_t xResolution, uint8_t scanMode, uint8_t paperSource,
                               uint8_t& rasterLines) {
    const uint16_t pixels = static_cast<uint16_t>(uint32_t(lineWidth300) * xResolution / 300);
    if (scanMode <= 1) return 0;
    uint32_t size = scanMode == 3 || scanMode == 4 ? 3u * pixels : pixels;
    if (rasterLines == 0) rasterLines = 1;
    size *= rasterLines;
    if (paperSource == 4) size *= 2;
    return size;
}

}  // namespace kestrel
