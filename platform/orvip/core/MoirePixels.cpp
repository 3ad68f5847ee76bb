#include "MoirePixels.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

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

// acc (+)= weight x from; a 16-bit weight makes it a 16 x 16-bit widening
// multiply, which the vector unit has.
template <typename Weight>
void Accumulate(uint32_t* __restrict acc, const uint16_t* __restrict from, size_t samples, Weight weight, bool fresh) {
    const uint32_t w = weight;
    if (fresh)
        for (size_t k = 0; k < samples; ++k) acc[k] = w * from[k];
    else
        for (size_t k = 0; k < samples; ++k) acc[k] += w * from[k];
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
        // Zero-weight taps may reach past the line: they read this padding.
        m_blurred.assign(static_cast<size_t>(m_sourceWidth + m_taps) * m_spp, 0);
    }

    // The line across, in 32 bits (the caller checked 255 x 16 x s fits),
    // with the division by s as a multiplication: (16 sum + half) x m is
    // sum x 16m + half x m, the same 64-bit value in fewer steps. A pixel's
    // taps are neighbours from its base on (the blurred line is padded for
    // the zero-weight taps past its end).
    template <int Spp, int Taps>
    void across(const uint8_t* __restrict blurred, uint16_t* __restrict line, uint64_t m16, uint64_t bias) const {
        const int32_t* __restrict base = m_tapBase.data();
        const uint32_t* __restrict weight = m_tapWeight.data();
        const int32_t spp = Spp > 0 ? Spp : m_spp;
        const int32_t taps = Taps > 0 ? Taps : m_taps;
        for (int32_t j = 0; j < m_destWidth; ++j) {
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
        for (size_t i = 0; i < n; ++i) m_vertical[i] = static_cast<uint16_t>(above[i] + 2 * line[i] + below[i]);
        const size_t spp = static_cast<size_t>(m_spp);
        const uint16_t* v = m_vertical.data();
        uint8_t* blurred = m_blurred.data();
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
        for (size_t i = inner; i < end; ++i) {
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
            if (m_spp == 1 && m_taps == 2)
                this->across<1, 2>(blurred, line, m16, bias);
            else if (m_spp == 1 && m_taps == 3)
                this->across<1, 3>(blurred, line, m16, bias);
            else if (m_spp == 3 && m_taps == 2)
                this->across<3, 2>(blurred, line, m16, bias);
            else if (m_spp == 3 && m_taps == 3)
                this->across<3, 3>(blurred, line, m16, bias);
            else
                this->across<0, 0>(blurred, line, m16, bias);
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
                for (size_t k = 0; k < samples; ++k) {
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
