#include "EdgePixels.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace orv::ipcore {

namespace {

// The strongest emphasis whose steps fit 16 bits: 14 x 2295 + 8 < 32768.
constexpr int32_t kNarrowStrength = 14;

uint8_t* LineOf(const IPImageDesc& d, int32_t y) { return d.data + static_cast<size_t>(y) * d.sync; }

// The original lines around the one a stream gives next: each pushed line
// gives the line before it, with the pushed one below; the last line of an
// image is given against itself.
class EdgeStream {
public:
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
            emphasise(next);
            gave = true;
        }
        if (m_hasCurrent) m_above.swap(m_current);
        std::memcpy(m_current.data(), next, m_samples);
        if (!m_hasCurrent) std::memcpy(m_above.data(), next, m_samples);
        m_hasCurrent = true;
        if (gave) std::memcpy(out, m_result.data(), m_samples);
        return gave;
    }

    bool flush(uint8_t* out) {
        if (!m_hasCurrent) return false;
        emphasise(m_current.data());
        std::memcpy(out, m_result.data(), m_samples);
        m_hasCurrent = false;
        return true;
    }

private:
    // result = p + strength x (9p - sum of the 3 x 3) / 16, per channel.
    void emphasise(const uint8_t* below) {
        const uint8_t* above = m_above.data();
        const uint8_t* current = m_current.data();
        int16_t* __restrict sums = m_columns.data();
        for (size_t i = 0; i < m_samples; ++i) sums[i] = static_cast<int16_t>(above[i] + current[i] + below[i]);
        // The first and last pixels count themselves for the missing
        // neighbour; those between have both.
        const size_t spp = static_cast<size_t>(m_spp);
        const size_t inner = std::min(spp, m_samples);
        for (size_t i = 0; i < inner; ++i) m_result[i] = at(i, i, i + spp < m_samples ? i + spp : i, current);
        const size_t end = m_samples > spp ? m_samples - spp : 0;
        const int16_t* __restrict columns = m_columns.data();
        const uint8_t* __restrict middle = current;
        uint8_t* __restrict result = m_result.data();
        const int32_t strength = m_strength;
        if (strength <= kNarrowStrength) {
            // Every step fits 16 bits: |9p - sum| <= 2295, times the strength.
            const int16_t k = static_cast<int16_t>(strength);
            for (size_t i = inner; i < end; ++i) {
                const int16_t p = middle[i];
                const int16_t scaled = static_cast<int16_t>(k * static_cast<int16_t>(9 * p - (columns[i - spp] + columns[i] + columns[i + spp])));
                const int16_t v = static_cast<int16_t>(p + (scaled >= 0 ? scaled + 8 : scaled - 8) / 16);
                result[i] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
            }
        } else {
            for (size_t i = inner; i < end; ++i)
                result[i] = Emphasis(middle[i], columns[i - spp] + columns[i] + columns[i + spp], strength);
        }
        for (size_t i = std::max(inner, end); i < m_samples; ++i)
            m_result[i] = at(i >= spp ? i - spp : i, i, i, current);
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
        if (++m_next <= 0) m_next = 1;
        m_streams[m_next] = std::move(stream);
        return m_next;
    }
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

int32_t EdgeStrength(int32_t level) { return level > ip::kEdgeColourLevel ? level - ip::kEdgeColourLevel : level; }

int32_t EmphasiseEdges(const IPImageDesc& dest, const IPImageDesc& source, int32_t strength) {
    std::unique_ptr<EdgeStream> stream = NewStream(source, strength);
    if (!stream) return ip::kErrDataSize;
    for (int32_t y = 0; y < source.length; ++y) stream->push(LineOf(source, y), y > 0 ? LineOf(dest, y - 1) : nullptr);
    stream->flush(LineOf(dest, source.length - 1));
    return ip::kOk;
}

int32_t StartEdgeBands(IPImageDesc& dest, const IPImageDesc& source, EdgeParams& params) {
    EndEdgeBands(params);
    if (dest.length < source.length - 1) return ip::kErrGeometry;
    std::unique_ptr<EdgeStream> stream = NewStream(source, EdgeStrength(params.level));
    if (!stream) return ip::kErrDataSize;
    int32_t given = 0;
    for (int32_t y = 0; y < source.length; ++y)
        if (stream->push(LineOf(source, y), LineOf(dest, given))) ++given;
    params.in_progress = EdgePasses::instance().add(std::move(stream));
    dest.length = given;
    return ip::kOk;
}

int32_t ContinueEdgeBands(const IPImageDesc& dest, const IPImageDesc& source, const EdgeParams& params) {
    EdgeStream* stream = EdgePasses::instance().find(params.in_progress);
    if (!stream || !Fits(*stream, source)) return ip::kErrParameter;
    if (dest.length != source.length) return ip::kErrGeometry;
    int32_t given = 0;
    for (int32_t y = 0; y < source.length; ++y)
        if (stream->push(LineOf(source, y), LineOf(dest, given))) ++given;
    return ip::kOk;
}

int32_t FinishEdgeBands(IPImageDesc& dest, const IPImageDesc* source, EdgeParams& params) {
    EdgeStream* stream = EdgePasses::instance().find(params.in_progress);
    if (!stream || !Fits(*stream, dest)) return ip::kErrParameter;
    const int32_t bandLines = source ? source->length : 0;
    if (dest.length < bandLines + 1) return ip::kErrGeometry;
    int32_t given = 0;
    for (int32_t y = 0; y < bandLines; ++y)
        if (stream->push(LineOf(*source, y), LineOf(dest, given))) ++given;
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
