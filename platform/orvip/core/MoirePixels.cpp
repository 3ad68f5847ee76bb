#include "MoirePixels.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <new>
#include <vector>

#include "VectorLevel.h"
#if ORV_HAS_AVX2_PATHS
#include <immintrin.h>
#endif

namespace orv::ipcore {

namespace {

const uint8_t* LineOf(const IPImageDesc& d, int32_t y) { return d.data + static_cast<size_t>(y) * d.sync; }

// n / d rounded down, for every n up to a bound, by a multiplication with
// m = 2^48 / d rounded up. The product's excess over n / d is below
// n / 2^48; it never reaches the next whole number when that is below 1 / d,
// which holds for n < 2^48 / d. Where that or n x m in 64 bits does not
// hold for the bound, the division itself.
class Divider {
public:
    Divider(uint64_t d, uint64_t largest) : m_d(d) {
        if (d == 0 || d >= (1ull << 24)) return;
        m_m = ((1ull << 48) + d - 1) / d;
        m_fast = largest < (1ull << 48) / d && largest <= UINT64_MAX / m_m;
    }
    uint64_t operator()(uint64_t n) const { return m_fast ? (n * m_m) >> 48 : n / m_d; }
    bool fast() const { return m_fast; }
    uint64_t multiplier() const { return m_m; }

private:
    uint64_t m_d, m_m = 0;
    bool m_fast = false;
};

// n / d rounded down for every n up to a bound below 2^31, as a 32 x 32-bit
// product shifted right, which the vector unit has: m = 2^k / d rounded up,
// with the least k for which 2^k >= bound x d. The product's excess over
// n / d is n (m - 2^k / d) / 2^k < n / 2^k <= 1 / d: it never carries n / d
// (at most a whole number less 1 / d) to the next whole number; and
// m < 2 bound + 1 fits 32 bits.
struct NarrowDivider {
    uint32_t m = 0;
    int32_t shift = 0;
    bool ready = false;
    NarrowDivider(uint64_t d, uint64_t bound) {
        if (d == 0 || bound >= (1ull << 31)) return;
        while ((1ull << shift) < bound * d) ++shift;
        m = static_cast<uint32_t>(((1ull << shift) + d - 1) / d);
        ready = true;
    }
};

#if ORV_HAS_AVX2_PATHS
// The line steps of the AVX2 path, the same integer and double work as the
// plain loops of the class below; each answers where it stopped, and the
// plain loops do the rest.

ORV_AVX2 inline __m256i Widened16(const uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

ORV_AVX2 inline __m256i Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }

// above + 2 line + below, sixteen samples a step.
ORV_AVX2_ENTRY size_t ColumnsWide(const uint8_t* above, const uint8_t* line, const uint8_t* below, uint16_t* v,
                                  size_t n) {
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i middle = Widened16(line + i);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(v + i),
                            _mm256_add_epi16(_mm256_add_epi16(Widened16(above + i), Widened16(below + i)),
                                             _mm256_add_epi16(middle, middle)));
    }
    return i;
}

// (v[i - spp] + 2 v[i] + v[i + spp] + 8) / 16 for sixteen samples (the
// sums fit 16 bits).
ORV_AVX2 inline __m256i Blurred16(const uint16_t* v, size_t spp) {
    const __m256i middle = Load(v);
    const __m256i sum = _mm256_add_epi16(_mm256_add_epi16(Load(v - spp), Load(v + spp)),
                                         _mm256_add_epi16(_mm256_add_epi16(middle, middle), _mm256_set1_epi16(8)));
    return _mm256_srli_epi16(sum, 4);
}

// The same from i on, thirty-two samples a step.
ORV_AVX2_ENTRY size_t AcrossBlurWide(const uint16_t* v, uint8_t* blurred, size_t i, size_t end, size_t spp) {
    for (; i + 32 <= end; i += 32) {
        // The pack works on each half: the quarters back in order.
        const __m256i bytes = _mm256_packus_epi16(Blurred16(v + i, spp), Blurred16(v + i + 16, spp));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(blurred + i), _mm256_permute4x64_epi64(bytes, 0xD8));
    }
    return i;
}

// acc = weight x from, or acc += weight x from, eight samples a step (the
// products as the plain loop's, modulo 2^32).
ORV_AVX2_ENTRY size_t AccumulateWide(uint32_t* acc, const uint16_t* from, size_t samples, uint32_t weight,
                                     bool fresh) {
    const __m256i w = _mm256_set1_epi32(static_cast<int32_t>(weight));
    size_t k = 0;
    for (; k + 8 <= samples; k += 8) {
        __m256i* a = reinterpret_cast<__m256i*>(acc + k);
        const __m256i product = _mm256_mullo_epi32(
            _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k))), w);
        _mm256_storeu_si256(a, fresh ? product : _mm256_add_epi32(Load(a), product));
    }
    return k;
}

// (acc + half) x inverse, rounded down, for four sums below 2^31, in
// doubles as the plain loop's.
ORV_AVX2 inline __m128i Quotients4(const int32_t* acc, __m256d half, __m256d inverse) {
    const __m256d sum = _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(acc)));
    return _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_add_pd(sum, half), inverse));
}

// result = min(255, those), sixteen a step.
ORV_AVX2_ENTRY size_t EmitWide(const int32_t* acc, uint8_t* result, size_t samples, double half, double inverse) {
    const __m256d h = _mm256_set1_pd(half), f = _mm256_set1_pd(inverse);
    size_t k = 0;
    for (; k + 16 <= samples; k += 16) {
        // Quotients of 0 to 255 (the plain loop's limit, where the packs would saturate).
        const __m128i low = _mm_packs_epi32(Quotients4(acc + k, h, f), Quotients4(acc + k + 4, h, f));
        const __m128i high = _mm_packs_epi32(Quotients4(acc + k + 8, h, f), Quotients4(acc + k + 12, h, f));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(result + k), _mm_packus_epi16(low, high));
    }
    return k;
}

// The line across for blocks of eight destination samples, each block's
// two halves from sixteen blurred samples apiece: a byte shuffle sets each
// destination sample's taps side by side as 16-bit pairs (a pair at a time,
// the shuffle's positions moved on by two taps for the next), a 16-bit
// multiply-add weighs them, and the sums become (16 sum + s / 2) / s as the
// plain loop's.
struct AcrossBlocks {
    const uint8_t* blurred;
    const int32_t* starts;
    const uint8_t* shuffles;
    const int16_t* weights;
    int32_t pairs;
    int32_t spp;
    uint32_t half;
    NarrowDivider divider;
};

ORV_AVX2 inline __m256i AcrossBlock(const AcrossBlocks& a, size_t b) {
    const __m256i window = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a.blurred + a.starts[2 * b]))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(a.blurred + a.starts[2 * b + 1])), 1);
    const __m256i next = _mm256_set1_epi8(static_cast<char>(2 * a.spp));
    __m256i order = Load(a.shuffles + 32 * b);
    const int16_t* w = a.weights + static_cast<size_t>(16) * a.pairs * b;
    __m256i sum = _mm256_setzero_si256();
    for (int32_t p = 0; p < a.pairs; ++p, w += 16) {
        sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_shuffle_epi8(window, order), Load(w)));
        order = _mm256_add_epi8(order, next);
    }
    const __m256i n = _mm256_add_epi32(_mm256_slli_epi32(sum, 4), _mm256_set1_epi32(static_cast<int32_t>(a.half)));
    const __m256i m = _mm256_set1_epi32(static_cast<int32_t>(a.divider.m));
    const __m128i shift = _mm_cvtsi32_si128(a.divider.shift);
    const __m256i even = _mm256_srl_epi64(_mm256_mul_epu32(n, m), shift);
    const __m256i odd = _mm256_srl_epi64(_mm256_mul_epu32(_mm256_srli_epi64(n, 32), m), shift);
    return _mm256_blend_epi32(even, _mm256_slli_epi64(odd, 32), 0xAA);
}

// The blocks' destination samples into line; answers how many.
ORV_AVX2_ENTRY size_t AcrossWide(const AcrossBlocks& a, size_t blocks, uint16_t* line) {
    size_t b = 0;
    for (; b + 2 <= blocks; b += 2) {
        // The pack works on each half: the quarters back in order.
        const __m256i both = _mm256_packus_epi32(AcrossBlock(a, b), AcrossBlock(a, b + 1));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + 8 * b), _mm256_permute4x64_epi64(both, 0xD8));
    }
    if (b < blocks) {
        const __m256i q = AcrossBlock(a, b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line + 8 * b),
                         _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi32(q, q), 0xD8)));
    }
    return 8 * blocks;
}
#endif

// acc (+)= weight x from; a 16-bit weight makes it a 16 x 16-bit widening
// multiply, which the vector unit has.
template <typename Weight>
void Accumulate(uint32_t* __restrict acc, const uint16_t* __restrict from, size_t samples, Weight weight, bool fresh) {
    const uint32_t w = weight;
    size_t k = 0;
#if ORV_HAS_AVX2_PATHS
    if (orv::vectors::Uses(orv::vectors::Level::Avx2)) k = AccumulateWide(acc, from, samples, w, fresh);
#endif
    if (fresh)
        for (; k < samples; ++k) acc[k] = w * from[k];
    else
        for (; k < samples; ++k) acc[k] += w * from[k];
}

// Source lines in, destination lines out. Vertically source line i covers
// [i x D, (i + 1) x D) and destination line j covers [j x S, (j + 1) x S);
// each destination line is the mean of what it covers.
class Resampler {
public:
    bool start(int32_t sourceWidth, int32_t spp, int32_t destWidth, int64_t sourceLines, int64_t destLines) {
        m_sourceWidth = sourceWidth;
        m_spp = spp;
        m_destWidth = destWidth;
        m_sourceLines = sourceLines;
        m_destLines = destLines;
        m_received = m_consumed = m_emitted = 0;
        m_accWeight = 0;
        try {
            const size_t in = static_cast<size_t>(sourceWidth) * spp;
            const size_t out = static_cast<size_t>(destWidth) * spp;
            m_prev.assign(in, 0);
            m_cur.assign(in, 0);
            m_blurred.assign(in, 0);
            m_vertical.assign(in, 0);
            m_line.assign(out, 0);
            m_narrow = sourceLines < (1 << 20);
            if (m_narrow)
                m_acc32.assign(out, 0);
            else
                m_acc.assign(out, 0);
            m_result.assign(out, 0);
            weigh();
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    int32_t sourceWidth() const { return m_sourceWidth; }
    int32_t spp() const { return m_spp; }
    bool started() const { return m_destLines > 0; }

    // Destination lines produced when `more` lines arrive (and the page ends).
    int64_t produced(int64_t more, bool finish) const {
        const int64_t received = m_received + more;
        const int64_t counted = std::min(finish ? received : std::max<int64_t>(0, received - 1), m_sourceLines);
        const int64_t units = counted * m_destLines;
        const int64_t lines = finish ? (units + m_sourceLines - 1) / m_sourceLines : units / m_sourceLines;
        return std::min(lines, m_destLines) - m_emitted;
    }

    // Lines the end of the page may still add beyond a last band's share; 0
    // once every destination line is out.
    int32_t held() const {
        if (m_emitted >= m_destLines) return 0;
        return static_cast<int32_t>(std::min<int64_t>(produced(0, true) + 1, INT32_MAX));
    }

    template <typename Out>
    void feed(const uint8_t* line, Out out) {
        if (m_received > 0) {
            blur(m_received > 1 ? m_prev.data() : m_cur.data(), m_cur.data(), line);
            consume(out);
            std::swap(m_prev, m_cur);
        }
        std::memcpy(m_cur.data(), line, m_cur.size());
        ++m_received;
    }

    template <typename Out>
    void finish(Out out) {
        if (m_received > 0) {
            blur(m_received > 1 ? m_prev.data() : m_cur.data(), m_cur.data(), m_cur.data());
            consume(out);
        }
        if (m_accWeight > 0 && m_emitted < m_destLines) emit(out);
        m_received = 0;
        m_destLines = 0;
    }

private:
    // Per destination pixel: the first source pixel it covers and the
    // overlap of each source pixel it covers (they sum to the source width).
    void weigh() {
        m_first.assign(static_cast<size_t>(m_destWidth), 0);
        m_count.assign(static_cast<size_t>(m_destWidth), 0);
        m_weights.clear();
        const int64_t s = m_sourceWidth;
        const int64_t d = m_destWidth;
        for (int64_t j = 0; j < d; ++j) {
            const int64_t lo = j * s;
            const int64_t hi = lo + s;
            const int64_t first = lo / d;
            int32_t n = 0;
            for (int64_t i = first; i * d < hi && i < s; ++i, ++n)
                m_weights.push_back(static_cast<uint32_t>(std::min(hi, (i + 1) * d) - std::max(lo, i * d)));
            m_first[static_cast<size_t>(j)] = static_cast<int32_t>(first);
            m_count[static_cast<size_t>(j)] = n;
        }
        // The same weights with every destination pixel given as many taps
        // as the widest (the extra ones weigh 0), so the loop across has a
        // fixed length.
        m_taps = 1;
        for (int32_t n : m_count) m_taps = std::max(m_taps, n);
        m_tapBase.assign(static_cast<size_t>(m_destWidth), 0);
        m_tapWeight.assign(static_cast<size_t>(m_destWidth) * m_taps, 0);
        const uint32_t* w = m_weights.data();
        for (int32_t j = 0; j < m_destWidth; ++j) {
            const size_t at = static_cast<size_t>(j) * m_taps;
            const int32_t n = m_count[static_cast<size_t>(j)];
            m_tapBase[static_cast<size_t>(j)] = m_first[static_cast<size_t>(j)] * m_spp;
            for (int32_t k = 0; k < n; ++k) m_tapWeight[at + k] = w[k];
            w += n;
        }
        // Zero-weight taps may reach past the line: they read this padding
        // (and the AVX2 path's last sixteen samples read up to kWindow more).
        m_blurred.assign(static_cast<size_t>(m_sourceWidth + m_taps) * m_spp + kWindow, 0);
        plan();
    }

    // The AVX2 path's blocks of the line across (AcrossWide): for each, the
    // first blurred sample of each half, the shuffle that sets the first two
    // taps of each destination sample side by side, and the weights of each
    // pair of taps. Only where every tap that weighs lies in its half's
    // sixteen samples, the weights fit 16 signed bits and the sums' division
    // fits 32 bits; the blocks end at a whole pixel.
    static constexpr int32_t kWindow = 16;  // blurred samples a half of a block reads
    void plan() {
        m_blocks = 0;
        const int64_t s = m_sourceWidth;
        const int32_t spp = m_spp, taps = m_taps, pairs = (taps + 1) / 2;
        const NarrowDivider divider(static_cast<uint64_t>(s), 255ull * 16 * s + s / 2);
        if (!divider.ready || s >= (1 << 20) || 2 * spp * (pairs - 1) + kWindow > 127) return;
        for (uint32_t w : m_tapWeight)
            if (w > 32767) return;
        const size_t unit = std::lcm(size_t{8}, static_cast<size_t>(spp));
        const size_t blocks = static_cast<size_t>(m_destWidth) * spp / unit * unit / 8;
        m_starts.assign(2 * blocks, 0);
        m_shuffles.assign(32 * blocks, 0x80);
        m_pairWeights.assign(16 * pairs * blocks, 0);
        for (size_t half = 0; half < 2 * blocks; ++half) {
            const size_t first = 4 * half;  // its first destination sample
            auto base = [&](size_t o) { return m_tapBase[o / spp] + static_cast<int32_t>(o % spp); };
            // (an enlarged colour line's next pixel may start on the same source pixel)
            const int32_t start = std::min({base(first), base(first + 1), base(first + 2), base(first + 3)});
            m_starts[half] = start;
            for (size_t i = 0; i < 4; ++i) {
                const size_t o = first + i, j = o / spp;
                const int32_t at = base(o) - start;
                for (int32_t k = 0; k < taps; ++k) {
                    const uint32_t w = m_tapWeight[j * taps + k];
                    if (w != 0 && at + k * spp >= kWindow) return;
                    m_pairWeights[(half / 2 * pairs + k / 2) * 16 + (half % 2) * 8 + 2 * i + k % 2] =
                        static_cast<int16_t>(w);
                }
                uint8_t* order = &m_shuffles[16 * half + 4 * i];
                order[0] = static_cast<uint8_t>(at);
                order[2] = static_cast<uint8_t>(at + spp);
            }
        }
        m_blocks = blocks;
        m_divider = divider;
    }

    // The line across, in 32 bits (the caller checked 255 x 16 x s fits),
    // with the division by s as a multiplication: (16 sum + half) x m is
    // sum x 16m + half x m, the same 64-bit value in fewer steps. A pixel's
    // taps are neighbours from its base on (the blurred line is padded for
    // the zero-weight taps past its end).
    template <int Spp, int Taps>
    void across(const uint8_t* __restrict blurred, uint16_t* __restrict line, uint64_t m16, uint64_t bias,
                int32_t from) const {
        const int32_t* __restrict base = m_tapBase.data();
        const int32_t spp = Spp > 0 ? Spp : m_spp;
        const int32_t taps = Taps > 0 ? Taps : m_taps;
        const uint32_t* __restrict weight = m_tapWeight.data() + static_cast<size_t>(from) * taps;
        for (int32_t j = from; j < m_destWidth; ++j) {
            const uint8_t* __restrict from = blurred + base[j];
            uint16_t* __restrict to = line + static_cast<size_t>(j) * spp;
            for (int32_t c = 0; c < spp; ++c) {
                uint32_t sum = 0;
                for (int32_t k = 0; k < taps; ++k) sum += weight[k] * from[k * spp + c];
                to[c] = static_cast<uint16_t>((uint64_t{sum} * m16 + bias) >> 48);
            }
            weight += taps;
        }
    }

    void blur(const uint8_t* above, const uint8_t* line, const uint8_t* below) {
        const size_t n = m_cur.size();
        const size_t spp = static_cast<size_t>(m_spp);
        uint16_t* v = m_vertical.data();
        uint8_t* blurred = m_blurred.data();
#if ORV_HAS_AVX2_PATHS
        const bool wide = orv::vectors::Uses(orv::vectors::Level::Avx2);
#endif
        size_t first = 0;
#if ORV_HAS_AVX2_PATHS
        if (wide) first = ColumnsWide(above, line, below, v, n);
#endif
        for (size_t i = first; i < n; ++i) v[i] = static_cast<uint16_t>(above[i] + 2 * line[i] + below[i]);
        // The first and last pixels count themselves for the missing
        // neighbour; those between have both.
        auto edge = [&](size_t i) {
            const uint16_t left = i >= spp ? v[i - spp] : v[i];
            const uint16_t right = i + spp < n ? v[i + spp] : v[i];
            blurred[i] = static_cast<uint8_t>((left + 2 * v[i] + right + 8) / 16);
        };
        const size_t inner = std::min(spp, n);
        const size_t end = n > spp ? n - spp : 0;
        for (size_t i = 0; i < inner; ++i) edge(i);
        // At most 16 x 255 + 8: the sum fits 16 bits, so the vector unit
        // works on eight samples at a time.
        size_t from = inner;
#if ORV_HAS_AVX2_PATHS
        if (wide) from = AcrossBlurWide(v, blurred, inner, end, spp);
#endif
        for (size_t i = from; i < end; ++i) {
            const uint16_t sum = static_cast<uint16_t>(v[i - spp] + 2 * v[i] + v[i + spp] + 8);
            blurred[i] = static_cast<uint8_t>(sum >> 4);
        }
        for (size_t i = std::max(inner, end); i < n; ++i) edge(i);
    }

    // The blurred line resampled across (16 times its value), then its share
    // of each destination line it covers.
    template <typename Out>
    void consume(Out out) {
        const int64_t i = m_consumed++;
        if (i >= m_sourceLines) return;
        const uint32_t s = static_cast<uint32_t>(m_sourceWidth);
        const uint32_t* w = m_weights.data();
        // A pixel's sum is at most 255 x s.
        const Divider across(s, 255ull * 16 * s + s / 2);
        const uint8_t* blurred = m_blurred.data();
        uint16_t* line = m_line.data();
        const size_t spp = static_cast<size_t>(m_spp);
        const int32_t* firsts = m_first.data();
        const int32_t* counts = m_count.data();
        if (s < (1u << 20) && across.fast()) {
            // 255 x 16 x s fits 32 bits.
            const uint64_t m = across.multiplier();
            const uint64_t m16 = 16 * m, bias = (s / 2) * m;
            int32_t from = 0;  // the first destination pixel the plain loop does
#if ORV_HAS_AVX2_PATHS
            if (m_blocks > 0 && orv::vectors::Uses(orv::vectors::Level::Avx2)) {
                const AcrossBlocks blocks{blurred, m_starts.data(), m_shuffles.data(), m_pairWeights.data(),
                                          (m_taps + 1) / 2, m_spp, s / 2, m_divider};
                from = static_cast<int32_t>(AcrossWide(blocks, m_blocks, line) / spp);
            }
#endif
            if (m_spp == 1 && m_taps == 2)
                this->across<1, 2>(blurred, line, m16, bias, from);
            else if (m_spp == 1 && m_taps == 3)
                this->across<1, 3>(blurred, line, m16, bias, from);
            else if (m_spp == 3 && m_taps == 2)
                this->across<3, 2>(blurred, line, m16, bias, from);
            else if (m_spp == 3 && m_taps == 3)
                this->across<3, 3>(blurred, line, m16, bias, from);
            else
                this->across<0, 0>(blurred, line, m16, bias, from);
        } else {
            for (int32_t j = 0; j < m_destWidth; ++j) {
                const size_t first = static_cast<size_t>(firsts[j]);
                const int32_t n = counts[j];
                for (size_t c = 0; c < spp; ++c) {
                    uint64_t sum = 0;
                    for (int32_t k = 0; k < n; ++k) sum += uint64_t{w[k]} * blurred[(first + k) * spp + c];
                    line[static_cast<size_t>(j) * spp + c] = static_cast<uint16_t>(across(sum * 16 + s / 2));
                }
                w += n;
            }
        }
        const int64_t lo = i * m_destLines;
        const int64_t hi = lo + m_destLines;
        while (m_emitted < m_destLines) {
            const int64_t jlo = m_emitted * m_sourceLines;
            const int64_t jhi = jlo + m_sourceLines;
            if (jlo >= hi) break;
            const uint64_t weight = static_cast<uint64_t>(std::min(hi, jhi) - std::max(lo, jlo));
            const uint16_t* __restrict from = m_line.data();
            const size_t samples = m_line.size();
            if (m_narrow) {
                // Weights sum to the source lines (< 2^20), each line below 2^12.
                // A line's first share is assigned, so emit need not clear.
                const bool fresh = m_accWeight == 0;
                if (weight < (1u << 16))
                    Accumulate(m_acc32.data(), from, samples, static_cast<uint16_t>(weight), fresh);
                else
                    Accumulate(m_acc32.data(), from, samples, static_cast<uint32_t>(weight), fresh);
            } else {
                uint64_t* __restrict acc = m_acc.data();
                for (size_t k = 0; k < samples; ++k) acc[k] += weight * from[k];
            }
            m_accWeight += weight;
            if (jhi > hi) break;
            emit(out);
        }
    }

    template <typename Out>
    void emit(Out out) {
        const uint64_t divisor = m_accWeight * 16;
        // A sum is at most 16 x 255 (and a little) times the weight.
        const Divider down(divisor, 256 * divisor + divisor / 2);
        uint8_t* __restrict result = m_result.data();
        const size_t samples = m_result.size();
        if (m_narrow) {
            // The narrow sums were assigned by the line's first share: no
            // clearing. (x + 0.5) / D in doubles floors exactly: the quotient
            // (at most 256) is off by less than 2^-44, and a true quotient is
            // at least 0.5 / D away from a whole number.
            const double inverse = 1.0 / static_cast<double>(divisor);
            const double half = static_cast<double>(divisor / 2) + 0.5;
            if (m_sourceLines < (1 << 19)) {
                // The sums fit 31 bits: signed conversions, which the vector unit has.
                const int32_t* __restrict acc = reinterpret_cast<const int32_t*>(m_acc32.data());
                size_t k = 0;
#if ORV_HAS_AVX2_PATHS
                if (orv::vectors::Uses(orv::vectors::Level::Avx2)) k = EmitWide(acc, result, samples, half, inverse);
#endif
                for (; k < samples; ++k) {
                    const int32_t q = static_cast<int32_t>((static_cast<double>(acc[k]) + half) * inverse);
                    result[k] = static_cast<uint8_t>(q < 255 ? q : 255);
                }
            } else {
                const uint32_t* __restrict acc = m_acc32.data();
                for (size_t k = 0; k < samples; ++k) {
                    const uint32_t q = static_cast<uint32_t>((static_cast<double>(acc[k]) + half) * inverse);
                    result[k] = static_cast<uint8_t>(q < 255 ? q : 255);
                }
            }
        } else {
            uint64_t* acc = m_acc.data();
            for (size_t k = 0; k < samples; ++k) {
                result[k] = static_cast<uint8_t>(std::min<uint64_t>(255, down(acc[k] + divisor / 2)));
                acc[k] = 0;
            }
        }
        m_accWeight = 0;
        out(m_result.data());
        ++m_emitted;
    }

    int32_t m_sourceWidth = 0, m_spp = 1, m_destWidth = 0;
    int64_t m_sourceLines = 0, m_destLines = 0;
    int64_t m_received = 0, m_consumed = 0, m_emitted = 0;
    uint64_t m_accWeight = 0;
    std::vector<uint8_t> m_prev, m_cur, m_blurred, m_result;
    std::vector<uint16_t> m_vertical, m_line;
    std::vector<uint64_t> m_acc;
    std::vector<uint32_t> m_acc32;
    bool m_narrow = true;
    int32_t m_taps = 1;
    std::vector<int32_t> m_tapBase;
    std::vector<uint32_t> m_tapWeight;
    size_t m_blocks = 0;  // of the AVX2 path's plan; none when it does not fit
    std::vector<int32_t> m_starts;
    std::vector<uint8_t> m_shuffles;
    std::vector<int16_t> m_pairWeights;
    NarrowDivider m_divider{0, 0};
    std::vector<int32_t> m_first, m_count;
    std::vector<uint32_t> m_weights;
};

// The states the records name, by number.
struct Registry {
    std::mutex lock;
    std::map<int32_t, std::unique_ptr<Resampler>> states;
    int32_t next = 1;
};

Registry& States() {
    static Registry registry;
    return registry;
}

Resampler* Find(int32_t handle) {
    Registry& r = States();
    std::lock_guard<std::mutex> hold(r.lock);
    auto it = r.states.find(handle);
    return it == r.states.end() ? nullptr : it->second.get();
}

// Writes the lines a call produces from line 0 of dest on.
struct LineWriter {
    const IPImageDesc* dest;
    int32_t* written;
    void operator()(const uint8_t* line) const {
        const size_t bytes = static_cast<size_t>(dest->width) * dest->spp;
        std::memcpy(dest->data + static_cast<size_t>(*written) * dest->sync, line, bytes);
        ++*written;
    }
};

}  // namespace

int32_t MoireSetUp(ReduceMoireInfo& info) {
    std::unique_ptr<Resampler> state(new (std::nothrow) Resampler);
    if (!state) return ip::kErrDataSize;
    Registry& r = States();
    std::lock_guard<std::mutex> hold(r.lock);
    const int32_t handle = r.next++;
    if (r.next <= 0) r.next = 1;
    r.states[handle] = std::move(state);
    info.allocated = handle;
    info.held_lines = 0;
    return ip::kOk;
}

int32_t MoireRelease(ReduceMoireInfo& info) {
    Registry& r = States();
    std::lock_guard<std::mutex> hold(r.lock);
    r.states.erase(info.allocated);
    info.allocated = 0;
    info.held_lines = 0;
    return ip::kOk;
}

int32_t MoireBand(IPImageDesc& dest, const IPImageDesc* source, ReduceMoireInfo& info) {
    Resampler* state = Find(info.allocated);
    if (!state) return ip::kErrParameter;
    const bool band = source && source->data != nullptr;
    const int32_t lines = band ? source->length : 0;
    if (info.command == ip::kMoireFirstBand) {
        if (info.source_length <= 0 || info.dest_length <= 0) return ip::kErrGeometry;
        if (!state->start(source->width, source->spp, dest.width, info.source_length, info.dest_length))
            return ip::kErrDataSize;
    } else if (!state->started()) {
        // A later band without a first; the end of a page that had none
        // hands out nothing.
        if (info.command == ip::kMoireLaterBand || band) return ip::kErrParameter;
        dest.length = 0;
        info.held_lines = 0;
        return ip::kOk;
    }
    if (band && (source->width != state->sourceWidth() || source->spp != state->spp())) return ip::kErrGeometry;
    if (dest.spp != state->spp()) return ip::kErrPixelFormat;
    const bool finish = info.command == ip::kMoireEndOfPage;
    const int64_t produced = state->produced(lines, finish);
    if (produced > dest.length) return ip::kErrGeometry;
    int32_t written = 0;
    const LineWriter out{&dest, &written};
    for (int32_t y = 0; y < lines; ++y) state->feed(LineOf(*source, y), out);
    if (finish) state->finish(out);
    dest.length = written;
    info.held_lines = finish ? 0 : state->held();
    return ip::kOk;
}

int32_t MoireWholePage(const IPImageDesc& dest, const IPImageDesc& source) {
    Resampler page;
    if (!page.start(source.width, source.spp, dest.width, source.length, dest.length)) return ip::kErrDataSize;
    int32_t written = 0;
    const LineWriter out{&dest, &written};
    for (int32_t y = 0; y < source.length; ++y) page.feed(LineOf(source, y), out);
    page.finish(out);
    return ip::kOk;
}

}  // namespace orv::ipcore
