#include "ReduceLanes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "VectorLevel.h"

#if ORV_HAS_AVX2_PATHS
#define KESTREL_LANES 1
#include <immintrin.h>
#else
#define KESTREL_LANES 0
#endif

namespace kestrel {

namespace vectors = orv::vectors;

namespace {

constexpr uint32_t kHalfSamples = 4;    // samples a 16-byte half of a vector serves
constexpr uint32_t kBlockSamples = 32;  // samples written at once (four vectors of eight)

// Made where the processor offers SSE4.1 (byte shuffles and 32-bit
// products), used while the active level allows; AVX2 takes two halves at once.
bool HostHasLanes() {
#if KESTREL_LANES
    return vectors::Offered() >= vectors::Level::Sse41;
#else
    return false;
#endif
}

// Sample s of the line (pixel s / stride, channel s % stride) from the
// plan's per-pixel tables: the same sum and the same exact reciprocal.
inline uint8_t OneSample(const uint8_t* in, uint32_t s, uint32_t stride, uint32_t taps, const uint32_t* first,
                         const uint32_t* const* weights, const uint32_t* magic, uint32_t shift) {
    const uint32_t k = s / stride, c = s % stride;
    const uint8_t* p = in + size_t(first[k]) * stride + c;
    uint32_t sum = 0;
    for (uint32_t t = 0; t < taps; ++t) sum += weights[t][k] * p[size_t(t) * stride];
    return static_cast<uint8_t>((uint64_t(sum) * magic[k]) >> shift);
}

struct LaneView {
    const uint8_t* control;
    const uint32_t* base;
    const uint32_t* weights;  // kMaxTaps rows of `row`
    const uint32_t* magic;
    const uint8_t* whole;
    uint32_t samples, row, stride, taps, shift;
    const uint32_t* first;
    const uint32_t* const* pixelWeights;
    const uint32_t* pixelMagic;
};

// Samples r0 to `end` one at a time, from the plan's own tables.
inline void SamplesOneByOne(const uint8_t* in, uint8_t* o, uint32_t r0, uint32_t end, const LaneView& v) {
    for (uint32_t r = r0; r < end; ++r)
        o[r] = OneSample(in, v.stride + r, v.stride, v.taps, v.first, v.pixelWeights, v.pixelMagic, v.shift);
}

#if KESTREL_LANES
ORV_AVX2 inline __m256i load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }

// Tap t of each sample in byte t of its lane: the weighted sum of the taps,
// each tap's weights (from sample r of its row) loaded straight into a
// register.
template <uint32_t Taps>
ORV_AVX2 inline __m256i TapSumsWide(__m256i x, const LaneView& v, uint32_t r) {
    const uint32_t* w = v.weights + r;
    const size_t row = v.row;
    const __m256i byte = _mm256_set1_epi32(0xFF);
    __m256i sum = _mm256_mullo_epi32(_mm256_and_si256(x, byte), load(w));
    if constexpr (Taps > 1)
        sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(x, 8), byte), load(w + row)));
    if constexpr (Taps > 2)
        sum = _mm256_add_epi32(sum,
                               _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(x, 16), byte), load(w + 2 * row)));
    if constexpr (Taps > 3) sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(_mm256_srli_epi32(x, 24), load(w + 3 * row)));
    return sum;
}
template <uint32_t Taps>
ORV_SSE41 inline __m128i TapSumsNarrow(__m128i x, const LaneView& v, uint32_t r) {
    const uint32_t* w = v.weights + r;
    const size_t row = v.row;
    auto weights = [&](size_t t) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + t * row)); };
    const __m128i byte = _mm_set1_epi32(0xFF);
    __m128i sum = _mm_mullo_epi32(_mm_and_si128(x, byte), weights(0));
    if constexpr (Taps > 1) sum = _mm_add_epi32(sum, _mm_mullo_epi32(_mm_and_si128(_mm_srli_epi32(x, 8), byte), weights(1)));
    if constexpr (Taps > 2) sum = _mm_add_epi32(sum, _mm_mullo_epi32(_mm_and_si128(_mm_srli_epi32(x, 16), byte), weights(2)));
    if constexpr (Taps > 3) sum = _mm_add_epi32(sum, _mm_mullo_epi32(_mm_srli_epi32(x, 24), weights(3)));
    return sum;
}

// 32 samples a block, written after all their inputs were read (the line's
// last block may have fewer).
template <uint32_t Taps>
ORV_AVX2_ENTRY void ApplyWide(const uint8_t* in, uint8_t* out, const LaneView& view) {
    // A copy the compiler need not read again after each store of bytes.
    const LaneView v = view;
    const __m128i evenShift = _mm_cvtsi32_si128(int(v.shift)), oddShift = _mm_cvtsi32_si128(int(v.shift - 32));
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    uint8_t* o = out + v.stride;
    for (uint32_t b = 0, r0 = 0; r0 < v.samples; ++b, r0 += kBlockSamples) {
        const uint32_t count = std::min(kBlockSamples, v.samples - r0);
        if (!v.whole[b]) {
            SamplesOneByOne(in, o, r0, r0 + count, v);
            continue;
        }
        __m256i q[4];
#pragma GCC unroll 4
        for (uint32_t j = 0; j < 4; ++j) {
            const uint32_t vector = b * 4 + j, r = r0 + 8 * j;
            const __m128i lowHalf = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + v.base[2 * vector]));
            const __m128i highHalf = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + v.base[2 * vector + 1]));
            const __m256i data = _mm256_inserti128_si256(_mm256_castsi128_si256(lowHalf), highHalf, 1);
            // Tap t of sample i in byte t of 32-bit lane i.
            const __m256i x = _mm256_shuffle_epi8(data, load(v.control + size_t(32) * vector));
            const __m256i sum = TapSumsWide<Taps>(x, v, r);
            // (sum * magic) >> shift in 64 bits: even lanes' quotients land in
            // their low halves, odd lanes' (shifted 32 less) in their high.
            const __m256i m = load(v.magic + r);
            const __m256i even = _mm256_srl_epi64(_mm256_mul_epu32(sum, m), evenShift);
            const __m256i odd =
                _mm256_srl_epi64(_mm256_mul_epu32(_mm256_srli_epi64(sum, 32), _mm256_srli_epi64(m, 32)), oddShift);
            q[j] = _mm256_blend_epi32(even, odd, 0xAA);
        }
        const __m256i bytes = _mm256_permutevar8x32_epi32(
            _mm256_packus_epi16(_mm256_packus_epi32(q[0], q[1]), _mm256_packus_epi32(q[2], q[3])), order);
        if (count == kBlockSamples) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + r0), bytes);
        } else {
            uint8_t last[kBlockSamples];
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(last), bytes);
            std::memcpy(o + r0, last, count);
        }
    }
}

// The same a 16-byte half at a time (four samples), for processors with
// SSE4.1 but not AVX2: the halves' tables are the wide path's.
template <uint32_t Taps>
ORV_SSE41_ENTRY void ApplyNarrow(const uint8_t* in, uint8_t* out, const LaneView& view) {
    const LaneView v = view;
    const __m128i evenShift = _mm_cvtsi32_si128(int(v.shift)), oddShift = _mm_cvtsi32_si128(int(v.shift - 32));
    auto load = [](const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); };
    uint8_t* o = out + v.stride;
    constexpr uint32_t kHalves = kBlockSamples / kHalfSamples;
    for (uint32_t b = 0, r0 = 0; r0 < v.samples; ++b, r0 += kBlockSamples) {
        const uint32_t count = std::min(kBlockSamples, v.samples - r0);
        if (!v.whole[b]) {
            SamplesOneByOne(in, o, r0, r0 + count, v);
            continue;
        }
        __m128i q[kHalves];
#pragma GCC unroll 8
        for (uint32_t h = 0; h < kHalves; ++h) {
            const uint32_t half = b * kHalves + h, r = r0 + kHalfSamples * h;
            const __m128i x = _mm_shuffle_epi8(load(in + v.base[half]), load(v.control + size_t(16) * half));
            const __m128i sum = TapSumsNarrow<Taps>(x, v, r);
            const __m128i m = load(v.magic + r);
            const __m128i even = _mm_srl_epi64(_mm_mul_epu32(sum, m), evenShift);
            const __m128i odd = _mm_srl_epi64(_mm_mul_epu32(_mm_srli_epi64(sum, 32), _mm_srli_epi64(m, 32)), oddShift);
            q[h] = _mm_blend_epi16(even, odd, 0xCC);
        }
        uint8_t last[kBlockSamples];
        uint8_t* target = count == kBlockSamples ? o + r0 : last;
        for (uint32_t k = 0; k < 2; ++k)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 16 * k),
                             _mm_packus_epi16(_mm_packus_epi32(q[4 * k], q[4 * k + 1]),
                                              _mm_packus_epi32(q[4 * k + 2], q[4 * k + 3])));
        if (target == last) std::memcpy(o + r0, last, count);
    }
}
#endif

}  // namespace

bool ReduceLanes::ready() const { return m_ready && vectors::Uses(vectors::Level::Sse41); }

bool ReduceLanes::Prepare(uint32_t stride, uint32_t inPixels, uint32_t outPixels, uint32_t taps,
                          const uint32_t* first, const uint32_t* const* weights, const uint32_t* magic,
                          uint32_t shift) {
    m_ready = false;
    if (!HostHasLanes() || stride == 0 || taps == 0 || taps > kMaxTaps || outPixels < 2 || shift < 32) return false;
    const size_t lineBytes = size_t(inPixels) * stride;
    m_stride = stride;
    m_taps = taps;
    m_shift = shift;
    m_samples = stride * (outPixels - 1);
    // Lines shorter than a block or a half's read are left to the plan's loops.
    if (m_samples < kBlockSamples || lineBytes < 16) return false;
    // The line's last block may be partial: its missing samples weigh nothing.
    const uint32_t blocks = (m_samples + kBlockSamples - 1) / kBlockSamples;
    m_row = blocks * kBlockSamples;
    const uint32_t halves = m_row / kHalfSamples;
    m_control.assign(size_t(halves) * 16, 0x80);  // 0x80: a zero byte
    m_base.assign(halves, 0);
    m_weights.assign(size_t(kMaxTaps) * m_row, 0);
    m_magic.assign(m_row, 0);
    m_whole.assign(blocks, 1);
    for (uint32_t r = 0; r < m_samples; ++r) {
        const uint32_t k = (stride + r) / stride;
        for (uint32_t t = 0; t < kMaxTaps; ++t) m_weights[size_t(t) * m_row + r] = weights[t][k];
        m_magic[r] = magic[k];
    }
    // Each half reads the 16 bytes from the first byte one of its samples
    // weighs, or the line's last 16 where those would pass its end; taps that
    // weigh nothing read a zero.
    auto byteOf = [&](uint32_t r, uint32_t t) {
        const uint32_t s = stride + r;
        return (size_t(first[s / stride]) + t) * stride + s % stride;
    };
    auto weighs = [&](uint32_t r, uint32_t t) { return r < m_samples && weights[t][(stride + r) / stride] != 0; };
    for (uint32_t h = 0; h < halves; ++h) {
        size_t low = lineBytes;
        for (uint32_t i = 0; i < kHalfSamples; ++i)
            for (uint32_t t = 0; t < taps; ++t)
                if (weighs(h * kHalfSamples + i, t)) low = std::min(low, byteOf(h * kHalfSamples + i, t));
        const size_t base = std::min(low, lineBytes - 16);
        bool fits = true;
        for (uint32_t i = 0; i < kHalfSamples && fits; ++i)
            for (uint32_t t = 0; t < taps; ++t) {
                const uint32_t r = h * kHalfSamples + i;
                if (!weighs(r, t)) continue;
                const size_t offset = byteOf(r, t) - base;
                if (offset >= 16) {
                    fits = false;
                    break;
                }
                m_control[size_t(h) * 16 + 4 * i + t] = static_cast<uint8_t>(offset);
            }
        m_base[h] = fits ? static_cast<uint32_t>(base) : 0;
        if (!fits) m_whole[h * kHalfSamples / kBlockSamples] = 0;
    }
    m_ready = true;
    return true;
}

void ReduceLanes::Apply(const uint8_t* in, uint8_t* out, const uint32_t* first, const uint32_t* const* weights,
                        const uint32_t* magic) const {
    const LaneView v{m_control.data(), m_base.data(), m_weights.data(), m_magic.data(), m_whole.data(),
                     m_samples,        m_row,         m_stride,         m_taps,          m_shift,
                     first,            weights,       magic};
#if KESTREL_LANES
    if (vectors::Uses(vectors::Level::Avx2)) {
        switch (m_taps) {
            case 1: ApplyWide<1>(in, out, v); break;
            case 2: ApplyWide<2>(in, out, v); break;
            case 3: ApplyWide<3>(in, out, v); break;
            default: ApplyWide<4>(in, out, v); break;
        }
        return;
    }
    switch (m_taps) {
        case 1: ApplyNarrow<1>(in, out, v); break;
        case 2: ApplyNarrow<2>(in, out, v); break;
        case 3: ApplyNarrow<3>(in, out, v); break;
        default: ApplyNarrow<4>(in, out, v); break;
    }
#else
    SamplesOneByOne(in, out + m_stride, 0, m_samples, v);
#endif
}

}  // namespace kestrel
