#include "WindowReduction.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kestrel {

namespace {
// The first cell's start and the last cell's end: past any box.
constexpr int64_t kNoStart = INT64_MIN / 4, kNoEnd = INT64_MAX / 4;
// The corner's asked pixel is its unit pixel, weighed so: the vector paths
// take no divisor below 2.
constexpr uint32_t kCornerWeight = 2;
}  // namespace

WindowRatio::WindowRatio(uint32_t device, uint32_t asked, uint16_t askedResolution, uint16_t deviceResolution,
                         Corner corner)
    : m_corner(corner), m_device(device), m_asked(asked), m_askedResolution(askedResolution),
      m_deviceResolution(deviceResolution) {
    // The unit's pixels cover the window but for less than a pixel, as the
    // unit scans it: an asked pixel then never lies after the unit pixel it
    // is finished with (in place), but for the window's rest past the last.
    m_valid = asked >= 2 && askedResolution > 0 && deviceResolution > askedResolution &&
              uint64_t(device) >= uint64_t(asked) * deviceResolution / askedResolution;
    if (corner == Corner::Last)
        m_offset = 2 * m_askedResolution * (int64_t(device) - 1) - 2 * (int64_t(asked) - 1) * m_deviceResolution;
}

int64_t WindowRatio::CellStart(uint32_t j) const { return j == 0 ? kNoStart : (2 * int64_t(j) - 1) * m_askedResolution; }

int64_t WindowRatio::CellEnd(uint32_t j) const {
    return j + 1 >= m_device ? kNoEnd : (2 * int64_t(j) + 1) * m_askedResolution;
}

uint32_t WindowRatio::CellAt(int64_t place) const {
    if (place < m_askedResolution) return 0;
    return uint32_t(std::min<int64_t>((place + m_askedResolution) / (2 * m_askedResolution), m_device - 1));
}

bool WindowScaleX::Prepare(uint32_t devicePixels, uint32_t askedPixels, uint16_t askedResolution,
                           uint16_t deviceResolution, Corner corner) {
    m_ready = false;
    m_plan = ReducePlanX();
    m_devicePixels = devicePixels;
    m_askedPixels = askedPixels;
    const WindowRatio ratio(devicePixels, askedPixels, askedResolution, deviceResolution, corner);
    if (!ratio.valid()) return false;
    try {
        m_first.assign(askedPixels, 0);
        m_start.assign(askedPixels + 1, 0);
        m_total.assign(askedPixels, kCornerWeight);
        m_weights.clear();
        ReducePlanX::Taps taps(askedPixels);
        bool tapsFit = true;
        for (uint32_t k = 0; k < askedPixels; ++k) {
            if (k == ratio.corner()) {
                m_first[k] = ratio.cornerPixel();
                m_weights.push_back(kCornerWeight);
                if (k > 0) tapsFit = taps.Add(k, m_first[k], kCornerWeight) && tapsFit;
            } else {
                const int64_t from = ratio.BoxStart(k), to = ratio.BoxEnd(k);
                m_first[k] = ratio.CellAt(from);
                m_total[k] = uint32_t(to - from);
                for (uint32_t j = m_first[k]; j < devicePixels && ratio.CellStart(j) < to; ++j) {
                    const int64_t weight = std::min(to, ratio.CellEnd(j)) - std::max(from, ratio.CellStart(j));
                    m_weights.push_back(uint32_t(weight));
                    if (k > 0) tapsFit = taps.Add(k, j, uint64_t(weight)) && tapsFit;
                }
            }
            m_start[k + 1] = uint32_t(m_weights.size());
        }
        if (!tapsFit || !m_plan.Prepare(devicePixels, askedPixels, taps)) m_plan = ReducePlanX();
    } catch (const std::bad_alloc&) {
        m_plan = ReducePlanX();
        return false;
    }
    m_ready = true;
    return true;
}

template <typename Sample>
Sample WindowScaleX::Mean(const Sample* in, uint32_t k, uint32_t spp, uint32_t c) const {
    const Sample* first = in + size_t(m_first[k]) * spp + c;
    uint64_t sum = 0;
    for (uint32_t t = m_start[k]; t < m_start[k + 1]; ++t) sum += uint64_t(m_weights[t]) * first[size_t(t - m_start[k]) * spp];
    return static_cast<Sample>(sum / m_total[k]);
}

template <typename Sample>
void WindowScaleX::ReduceLine(const Sample* in, Sample* out, uint32_t spp) const {
    // In order: asked pixel k reads unit pixels from k on (a box is at least
    // a unit pixel wide and lies at or after its asked pixel's place), so it
    // never reads what an earlier one wrote.
    for (uint32_t k = 0; k < m_askedPixels; ++k)
        for (uint32_t c = 0; c < spp; ++c) out[size_t(k) * spp + c] = Mean(in, k, spp, c);
}

void WindowScaleX::Reduce(const uint8_t* source, uint8_t* target, uint32_t spp, uint32_t lines) const {
    if (!m_ready) return;
    const size_t sourceLine = size_t(m_devicePixels) * spp, targetLine = size_t(m_askedPixels) * spp;
    std::vector<uint8_t> copy;
    for (uint32_t line = 0; line < lines; ++line) {
        const uint8_t* src = source + line * sourceLine;
        uint8_t* dst = target + line * targetLine;
        if (!m_plan.ready() || (spp != 1 && spp != 3)) {
            ReduceLine(src, dst, spp);
            continue;
        }
        // The plan gives asked pixel 0 as unit pixel 0: the corner first.
        uint8_t first[3];
        for (uint32_t c = 0; c < spp; ++c) first[c] = Mean(src, 0, spp, c);
        // In place only when each unit pixel lies at or after its asked pixel's place.
        const bool overlap = src < dst + targetLine && dst < src + sourceLine;
        const bool behind = src >= dst && size_t(src - dst) % spp == 0 && m_plan.inPlaceSafe();
        if (overlap && !behind) {
            copy.assign(src, src + sourceLine);
            src = copy.data();
        }
        m_plan.Apply(src, dst, spp);
        std::memcpy(dst, first, spp);
    }
}

void WindowScaleX::Reduce16(const uint16_t* source, uint16_t* target, uint32_t spp, uint32_t lines) const {
    if (!m_ready) return;
    for (uint32_t line = 0; line < lines; ++line)
        ReduceLine(source + size_t(line) * m_devicePixels * spp, target + size_t(line) * m_askedPixels * spp, spp);
}

bool WindowScaleY::Init(uint32_t deviceLines, uint32_t askedLines, uint16_t askedResolution,
                        uint16_t deviceResolution, Corner corner, uint32_t samples, bool wide) {
    Free();
    m_ratio = WindowRatio(deviceLines, askedLines, askedResolution, deviceResolution, corner);
    if (!m_ratio.valid()) return false;
    m_deviceLines = deviceLines;
    m_askedLines = askedLines;
    m_samples = samples;
    m_wide = wide;
    try {
        if (wide)
            m_wideSums.assign(samples, 0);
        else
            m_sums.assign(samples, 0);
        m_line0.assign(size_t(samples) * (wide ? 2 : 1), 0);
    } catch (const std::bad_alloc&) {
        Free();
        return false;
    }
    m_active = true;
    return true;
}

void WindowScaleY::Free() {
    m_sums.clear();
    m_sums.shrink_to_fit();
    m_wideSums.clear();
    m_wideSums.shrink_to_fit();
    m_line0.clear();
    m_line0.shrink_to_fit();
    m_active = false;
    m_line = m_produced = m_weight = 0;
}

uint32_t WindowScaleY::Scale(const uint8_t* source, uint8_t* target, uint32_t lines, uint32_t room) {
    if (!m_active) return 0;
    if (m_wide)
        return ScaleSamples(reinterpret_cast<const uint16_t*>(source), reinterpret_cast<uint16_t*>(target), lines,
                            room, m_wideSums);
    return ScaleSamples(source, target, lines, room, m_sums);
}

namespace {

// The two steps of one asked line on the sums: 8-bit samples on the vector
// paths of the other models' averaging, 16-bit ones plainly.
void Gather(std::vector<uint32_t>& sums, const uint8_t* in, uint32_t weight) {
    GatherSamples(sums.data(), in, uint32_t(sums.size()), weight);
}
void Finish(std::vector<uint32_t>& sums, const uint8_t* in, uint8_t* out, uint32_t share, uint32_t carry,
            uint32_t weight) {
    FinishSamples(sums.data(), in, out, uint32_t(sums.size()), share, carry, weight);
}
void Gather(std::vector<uint64_t>& sums, const uint16_t* in, uint32_t weight) {
    for (size_t i = 0; i < sums.size(); ++i) sums[i] += uint64_t(weight) * in[i];
}
void Finish(std::vector<uint64_t>& sums, const uint16_t* in, uint16_t* out, uint32_t share, uint32_t carry,
            uint32_t weight) {
    for (size_t i = 0; i < sums.size(); ++i) {
        const uint16_t value = in[i];  // read before the write: in place is allowed
        out[i] = weight == 0 ? value : static_cast<uint16_t>((sums[i] + uint64_t(share) * value) / weight);
        sums[i] = uint64_t(carry) * value;
    }
}

}  // namespace

template <typename Sample, typename Sum>
uint32_t WindowScaleY::ScaleSamples(const Sample* source, Sample* target, uint32_t lines, uint32_t room,
                                    std::vector<Sum>& sums) {
    const size_t lineBytes = size_t(m_samples) * sizeof(Sample);
    uint32_t produced = 0;
    for (uint32_t i = 0; i < lines; ++i, ++m_line) {
        const Sample* line = source + size_t(i) * m_samples;
        const int64_t cellStart = m_ratio.CellStart(m_line), cellEnd = m_ratio.CellEnd(m_line);
        while (m_produced < m_askedLines && produced < room) {
            Sample* out = target + size_t(produced) * m_samples;
            // An asked line written over this unit line: the rest reads a copy.
            auto keep = [&] {
                if (out != line) return;
                std::memcpy(m_line0.data(), line, lineBytes);
                line = reinterpret_cast<const Sample*>(m_line0.data());
            };
            const uint32_t m = m_produced;
            if (m == m_ratio.corner()) {
                // The corner's asked line is the unit's line there.
                if (m_line != m_ratio.cornerPixel()) break;
                keep();
                std::memmove(out, line, lineBytes);
                ++produced;
                ++m_produced;
                continue;
            }
            const int64_t boxStart = m_ratio.BoxStart(m), boxEnd = m_ratio.BoxEnd(m);
            const int64_t from = std::max(cellStart, boxStart);
            if (cellEnd < boxEnd) {
                // The box goes on past this line's cell.
                if (cellEnd > from) {
                    Gather(sums, line, uint32_t(cellEnd - from));
                    m_weight += uint32_t(cellEnd - from);
                }
                break;
            }
            // The box ends in this cell; the rest of the cell begins the next box
            // (or, the last line's, stands for every box after it).
            const uint32_t share = from < boxEnd ? uint32_t(boxEnd - from) : 0;
            const bool nextIsBox = m + 1 < m_askedLines && m + 1 != m_ratio.corner();
            const uint32_t carry = nextIsBox && cellEnd < m_ratio.BoxEnd(m + 1) ? uint32_t(cellEnd - boxEnd) : 0;
            keep();
            Finish(sums, line, out, share, carry, m_weight + share);
            m_weight = carry;
            ++produced;
            ++m_produced;
            if (carry > 0) break;
        }
    }
    return produced;
}

}  // namespace kestrel
