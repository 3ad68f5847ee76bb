/*
 * Sharpens 8-bit samples by pushing each one away from the average of its 3 x 3 neighbourhood
 * within its own channel, for a whole image or for one that arrives in bands. EdgeStream keeps
 * copies of the last two original lines, because a line can be worked out only once the line below
 * it is known; output therefore trails input by one line, and a flush gives the last. The band
 * functions keep a stream alive between calls in EdgePasses, under the handle held in
 * params.in_progress. Their order is start, any number of continues, then finish, all with the
 * same width and samples per pixel.
 */
#include "EdgePixels.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "VectorLevel.h"

namespace orv::ipcore {

namespace {

// The strongest emphasis whose steps fit 16 bits: 14 x 2295 + 8 < 32768.
constexpr int32_t kNarrowStrength = 14;

// The cast comes before the product, so the offset of a line far into a large image is not
// computed in 32 bits.
uint8_t* LineOf(const IPImageDesc& d, int32_t y) { return d.data + static_cast<size_t>(y) * d.sync; }

// The original lines around the one a stream gives next: each pushed line
// gives the line before it, with the pushed one below; the last line of an
// image is given against itself.
class EdgeStream {
public:
    // All line stores get their full size here, so push and flush allocate nothing and running out
    // of memory can only show at construction.
    EdgeStream(int32_t width, int32_t spp, int32_t strength)
        : m_samples(static_cast<size_t>(width) * spp), m_spp(spp), m_strength(strength) {
        m_above.resize(m_samples);
        m_current.resize(m_samples);
        m_result.resize(m_samples);
        m_columns.resize(m_samples);
    }

    int32_t width() const { return static_cast<int32_t>(m_samples / m_spp); }
    int32_t spp() const { return m_spp; }

    // true when a line was written to out (which may be `next` itself).
    bool push(const uint8_t* next, uint8_t* out) {
        bool gave = false;
        if (m_hasCurrent) {
            // Straight into out unless out is the line still to be read.
            const bool apart = out + m_samples <= next || next + m_samples <= out;
            // This must run before the lines move on below, as it reads m_above and m_current as
            // they stand, with next as the line underneath. When out overlaps next the result
            // waits in m_result, since emphasise still reads the neighbours of samples it has
            // already written.
            emphasise(next, apart ? out : m_result.data());
            if (!apart) m_pending = true;
            gave = true;
        }
        // The swap turns the current line into the one above without a copy; the old upper line's
        // store is then overwritten with next.
        if (m_hasCurrent) m_above.swap(m_current);
        std::memcpy(m_current.data(), next, m_samples);
        // The first line of an image has nothing above it, so it stands in for its own upper
        // neighbour.
        if (!m_hasCurrent) std::memcpy(m_above.data(), next, m_samples);
        m_hasCurrent = true;
        // Only now may out be overwritten: next has been copied to m_current, so the original
        // samples survive for the following line even when both are the same memory.
        if (m_pending) std::memcpy(out, m_result.data(), m_samples);
        m_pending = false;
        return gave;
    }

    bool flush(uint8_t* out) {
        // Clearing m_hasCurrent below makes a second flush give nothing, and a later push would
        // begin a new image.
        if (!m_hasCurrent) return false;
        emphasise(m_current.data(), out);
        m_hasCurrent = false;
        return true;
    }

private:
#if defined(__SSE2__)
    // Eight samples' emphasis in 16-bit lanes, from the low or high half of
    // the sixteen at each pointer.
    template <bool High>
    static ORV_INLINE __m128i Widened(const uint8_t* q) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        return High ? _mm_unpackhi_epi8(v, _mm_setzero_si128()) : _mm_unpacklo_epi8(v, _mm_setzero_si128());
    }
    template <bool High>
    static ORV_INLINE __m128i Emphasis8(const uint8_t* above, const uint8_t* current, const uint8_t* low, size_t spp,
                                        __m128i factor) {
        // Neighbours lie spp samples apart, so channels do not mix. The nine samples sum to at
        // most 9 x 255 = 2295, well inside a 16-bit lane.
        __m128i sum = _mm_add_epi16(Widened<High>(above - spp), Widened<High>(above));
        sum = _mm_add_epi16(sum, Widened<High>(above + spp));
        sum = _mm_add_epi16(sum, Widened<High>(current - spp));
        sum = _mm_add_epi16(sum, Widened<High>(current + spp));
        sum = _mm_add_epi16(sum, Widened<High>(low - spp));
        sum = _mm_add_epi16(sum, Widened<High>(low));
        sum = _mm_add_epi16(sum, Widened<High>(low + spp));
        const __m128i p = Widened<High>(current);
        sum = _mm_add_epi16(sum, p);
        const __m128i d = _mm_sub_epi16(_mm_add_epi16(_mm_slli_epi16(p, 3), p), sum);
        const __m128i scaled = _mm_mullo_epi16(d, factor);
        // (scaled +- 8) / 16 towards 0, as the samples after the last sixteen.
        const __m128i q = _mm_srai_epi16(
            _mm_add_epi16(_mm_add_epi16(scaled, _mm_set1_epi16(8)), _mm_srai_epi16(scaled, 15)), 4);
        return _mm_add_epi16(p, q);
    }
#endif

    // result = p + strength x (9p - sum of the 3 x 3) / 16, per channel.
    void emphasise(const uint8_t* below, uint8_t* out) {
        const uint8_t* __restrict above = m_above.data();
        const uint8_t* __restrict current = m_current.data();
        int16_t* __restrict sums = m_columns.data();
        const size_t spp = static_cast<size_t>(m_spp);
        const size_t inner = std::min(spp, m_samples);
        // Samples from inner up to end have a pixel on both sides. For a line one pixel wide end
        // is 0, so the middle loops do nothing and the border code does it all.
        const size_t end = m_samples > spp ? m_samples - spp : 0;
        const int32_t strength = m_strength;
        uint8_t* __restrict result = out;
        if (strength <= kNarrowStrength) {
            // One pass: the nine samples summed in 16-bit lanes; every step
            // fits: |9p - sum| <= 2295, times the strength.
            const int16_t k = static_cast<int16_t>(strength);
            const uint8_t* __restrict low = below;
            size_t i = inner;
#if defined(__SSE2__)
            const __m128i factor = _mm_set1_epi16(k);
            // Sixteen go at once only while their right neighbours are still inside the line. The
            // pack saturates to 0..255, which does the clamping that the loop after it does by
            // hand.
            for (; i + 16 <= end; i += 16)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(result + i),
                                 _mm_packus_epi16(Emphasis8<false>(above + i, current + i, low + i, spp, factor),
                                                  Emphasis8<true>(above + i, current + i, low + i, spp, factor)));
#endif
            for (; i < end; ++i) {
                const int16_t p = current[i];
                const int16_t sum = static_cast<int16_t>(
                    above[i - spp] + above[i] + above[i + spp] + current[i - spp] + p + current[i + spp] +
                    low[i - spp] + low[i] + low[i + spp]);
                // With strength 4, p = 100 and eight neighbours of 90, sum is 820 and scaled is 4
                // x 80 = 320, which adds 20 and gives 120. For scaled = -24 the shift sees -24 + 8
                // - 1 = -17 and gives -2; without the extra -1 it would give -1, unlike +24, which
                // gives 2.
                const int16_t scaled = static_cast<int16_t>(k * static_cast<int16_t>(9 * p - sum));
                // (scaled +- 8) / 16 towards 0, i.e. rounded half away from 0,
                // as shifts: a negative value's shift rounds down, so 1 less.
                const int16_t v = static_cast<int16_t>(p + ((scaled + 8 + (scaled >> 15)) >> 4));
                result[i] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
            }
            // The first and last pixels count themselves for the missing
            // neighbour; those between have both.
            for (size_t i = 0; i < inner; ++i) sums[i] = static_cast<int16_t>(above[i] + current[i] + below[i]);
            for (size_t i = inner; i < std::min(2 * spp, m_samples); ++i)
                sums[i] = static_cast<int16_t>(above[i] + current[i] + below[i]);
            // Only the two outermost pixels at either end need column sums in this branch. On
            // narrow lines these ranges overlap, which merely computes the same sums again.
            for (size_t i = end >= spp ? end - spp : 0; i < m_samples; ++i)
                sums[i] = static_cast<int16_t>(above[i] + current[i] + below[i]);
        } else {
            // Stronger settings take their products in 32 bits inside Emphasis, so column sums are
            // stored for the whole line and shared by neighbouring pixels.
            for (size_t i = 0; i < m_samples; ++i) sums[i] = static_cast<int16_t>(above[i] + current[i] + below[i]);
            for (size_t i = inner; i < end; ++i)
                result[i] = Emphasis(current[i], sums[i - spp] + sums[i] + sums[i + spp], strength);
        }
        for (size_t i = 0; i < inner; ++i) result[i] = at(i, i, i + spp < m_samples ? i + spp : i, current);
        // Starting no earlier than inner keeps a one-pixel line from being done twice.
        for (size_t i = std::max(inner, end); i < m_samples; ++i)
            result[i] = at(i >= spp ? i - spp : i, i, i, current);
    }

    uint8_t at(size_t left, size_t i, size_t right, const uint8_t* current) const {
        return Emphasis(current[i], m_columns[left] + m_columns[i] + m_columns[right], m_strength);
    }

    static uint8_t Emphasis(int32_t p, int32_t sum, int32_t strength) {
        const int32_t scaled = strength * (9 * p - sum);
        const int32_t v = p + (scaled >= 0 ? scaled + 8 : scaled - 8) / 16;
        return static_cast<uint8_t>(std::clamp(v, 0, 255));
    }

    size_t m_samples;
    int32_t m_spp;
    int32_t m_strength;
    bool m_hasCurrent = false;
    bool m_pending = false;
    std::vector<uint8_t> m_above;
    std::vector<uint8_t> m_current;
    std::vector<uint8_t> m_result;
    std::vector<int16_t> m_columns;  // 3-line sums of each sample (up to 765)
};

// Passes under way, by handle.
class EdgePasses {
public:
    static EdgePasses& instance() {
        static EdgePasses passes;
        return passes;
    }
    int32_t add(std::unique_ptr<EdgeStream> stream) {
        std::lock_guard<std::mutex> lock(m_lock);
        // Handles are positive, which leaves 0 in in_progress free to mean that no pass is open.
        if (++m_next <= 0) m_next = 1;
        m_streams[m_next] = std::move(stream);
        return m_next;
    }
    // The lock covers the map, not the stream's lines. The pointer outlives changes to other
    // passes, but ends when its own handle is removed.
    EdgeStream* find(int32_t handle) {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_streams.find(handle);
        return it == m_streams.end() ? nullptr : it->second.get();
    }
    void remove(int32_t handle) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_streams.erase(handle);
    }

private:
    std::mutex m_lock;
    std::map<int32_t, std::unique_ptr<EdgeStream>> m_streams;
    int32_t m_next = 0;
};

std::unique_ptr<EdgeStream> NewStream(const IPImageDesc& image, int32_t strength) {
    try {
        return std::make_unique<EdgeStream>(image.width, image.spp, strength);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool Fits(const EdgeStream& stream, const IPImageDesc& image) {
    return stream.width() == image.width && stream.spp() == image.spp;
}

}  // namespace

// A level equal to kEdgeColourLevel is not above it and passes unchanged.
int32_t EdgeStrength(int32_t level) { return level > ip::kEdgeColourLevel ? level - ip::kEdgeColourLevel : level; }

int32_t EmphasiseEdges(const IPImageDesc& dest, const IPImageDesc& source, int32_t strength) {
    std::unique_ptr<EdgeStream> stream = NewStream(source, strength);
    if (!stream) return ip::kErrDataSize;
    // Pushing line y yields line y - 1, so the first push has no destination and its null pointer
    // goes unused. Dest may be the source itself, as the line being overwritten was copied on the
    // push before.
    for (int32_t y = 0; y < source.length; ++y) stream->push(LineOf(source, y), y > 0 ? LineOf(dest, y - 1) : nullptr);
    stream->flush(LineOf(dest, source.length - 1));
    return ip::kOk;
}

int32_t StartEdgeBands(IPImageDesc& dest, const IPImageDesc& source, EdgeParams& params) {
    // A pass left open in the record is dropped first, so in_progress is 0 if one of the error
    // returns below is taken.
    EndEdgeBands(params);
    if (dest.length < source.length - 1) return ip::kErrGeometry;
    std::unique_ptr<EdgeStream> stream = NewStream(source, EdgeStrength(params.level));
    if (!stream) return ip::kErrDataSize;
    int32_t given = 0;
    // The first line only fills the stream, so a band of 100 lines gives 99, and dest.length
    // reports that count to the caller.
    for (int32_t y = 0; y < source.length; ++y)
        if (stream->push(LineOf(source, y), LineOf(dest, given))) ++given;
    params.in_progress = EdgePasses::instance().add(std::move(stream));
    dest.length = given;
    return ip::kOk;
}

int32_t ContinueEdgeBands(const IPImageDesc& dest, const IPImageDesc& source, const EdgeParams& params) {
    EdgeStream* stream = EdgePasses::instance().find(params.in_progress);
    if (!stream || !Fits(*stream, source)) return ip::kErrParameter;
    // From here on the stream already holds a line, so a band gives as many lines as it brings;
    // the first one written is the last line of the band before.
    if (dest.length != source.length) return ip::kErrGeometry;
    int32_t given = 0;
    for (int32_t y = 0; y < source.length; ++y)
        if (stream->push(LineOf(source, y), LineOf(dest, given))) ++given;
    return ip::kOk;
}

int32_t FinishEdgeBands(IPImageDesc& dest, const IPImageDesc* source, EdgeParams& params) {
    EdgeStream* stream = EdgePasses::instance().find(params.in_progress);
    // The format is checked against dest because source may be null, when only the held line
    // remains to be given. An error return leaves the pass open.
    if (!stream || !Fits(*stream, dest)) return ip::kErrParameter;
    const int32_t bandLines = source ? source->length : 0;
    if (dest.length < bandLines + 1) return ip::kErrGeometry;
    int32_t given = 0;
    for (int32_t y = 0; y < bandLines; ++y)
        if (stream->push(LineOf(*source, y), LineOf(dest, given))) ++given;
    // The held line comes on top of the band's own: bands of 100, 100 and 50 lines give 99, 100
    // and 51, together 250.
    if (stream->flush(LineOf(dest, given))) ++given;
    EndEdgeBands(params);
    dest.length = given;
    return ip::kOk;
}

void EndEdgeBands(EdgeParams& params) {
    if (params.in_progress != 0) EdgePasses::instance().remove(params.in_progress);
    params.in_progress = 0;
}

}  // namespace orv::ipcore
