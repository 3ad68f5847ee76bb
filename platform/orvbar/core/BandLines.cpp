#include "BandLines.h"

#include <algorithm>
#include <cmath>

namespace orvbar {
namespace {

// A byte's eight pixels spread one a byte, leftmost pixel in the lowest byte,
// so that a strip's rows add up eight positions at once.
struct Spread {
    uint64_t lanes[256];
    Spread() {
        for (int v = 0; v < 256; ++v) {
            lanes[v] = 0;
            for (int j = 0; j < 8; ++j) lanes[v] |= static_cast<uint64_t>((v >> (7 - j)) & 1) << (8 * j);
        }
    }
};

// Pixels a bar moves along the line from one strip to the next: straight,
// and 3.6 degrees either way, so that bars skewed up to 5 degrees drift at
// most half a pixel over the band from the bend nearest them.
constexpr float kSlantShift[BandLines::kSlants] = {-0.5f, 0.0f, 0.5f};

}  // namespace

BandLines::BandLines(const BitImage& image, const PixelRect& area, bool turned) {
    static const Spread spread;
    if (!turned) {
        m_begin = area.left;
        m_length = area.right - area.left;
        for (int y = area.top; y < area.bottom; y += kStrip) {
            m_stripFirst.push_back(y);
            m_stripLines.push_back(std::min(kStrip, area.bottom - y));
        }
        m_strips = static_cast<int>(m_stripFirst.size());
        m_sums.assign(static_cast<size_t>(m_strips) * m_length, 0);
        const int firstByte = area.left >> 3, lastByte = (area.right - 1) >> 3;
        std::vector<uint64_t> lanes(lastByte - firstByte + 1);
        for (int s = 0; s < m_strips; ++s) {
            std::fill(lanes.begin(), lanes.end(), 0);
            for (int y = m_stripFirst[s]; y < m_stripFirst[s] + m_stripLines[s]; ++y) {
                const uint8_t* row = image.Line(y);
                for (int i = firstByte; i <= lastByte; ++i) lanes[i - firstByte] += spread.lanes[row[i]];
            }
            uint8_t* sums = &m_sums[static_cast<size_t>(s) * m_length];
            for (int x = area.left; x < area.right; ++x)
                sums[x - area.left] = static_cast<uint8_t>(lanes[(x >> 3) - firstByte] >> (8 * (x & 7)));
        }
    } else {
        m_begin = area.top;
        m_length = area.bottom - area.top;
        // A strip is one byte of each row, the columns outside the area masked off.
        const int firstByte = area.left >> 3, lastByte = (area.right - 1) >> 3;
        std::vector<uint8_t> masks;
        for (int i = firstByte; i <= lastByte; ++i) {
            uint8_t mask = 0xFF;
            if (i == firstByte) mask &= 0xFF >> (area.left & 7);
            if (i == lastByte && (area.right & 7)) mask &= static_cast<uint8_t>(0xFF << (8 - (area.right & 7)));
            const int lines = __builtin_popcount(mask);
            m_stripFirst.push_back(std::max(area.left, i * 8));
            m_stripLines.push_back(lines);
            masks.push_back(mask);
        }
        m_strips = static_cast<int>(m_stripFirst.size());
        m_sums.assign(static_cast<size_t>(m_strips) * m_length, 0);
        for (int y = area.top; y < area.bottom; ++y) {
            const uint8_t* row = image.Line(y);
            for (int s = 0; s < m_strips; ++s)
                m_sums[static_cast<size_t>(s) * m_length + (y - area.top)] =
                    static_cast<uint8_t>(__builtin_popcount(row[firstByte + s] & masks[s]));
        }
    }
    m_shares.resize(m_length);
}

void BandLines::Runs(int band, int slant, LineRuns& runs) {
    const float shift = kSlantShift[slant];
    int lines = 0;
    for (int s = band; s < band + kBandStrips; ++s) lines += m_stripLines[s];
    const float perLine = 1.0f / lines;
    std::fill(m_shares.begin(), m_shares.end(), 0.0f);
    for (int j = 0; j < kBandStrips; ++j) {
        const uint8_t* sums = &m_sums[static_cast<size_t>(band + j) * m_length];
        // This strip's sum at position x + offset, linear between positions.
        const float offset = shift * (j - 1);
        const int whole = static_cast<int>(std::floor(offset));
        const float part = offset - whole;
        const int from = std::max(0, -whole), to = std::min(m_length, m_length - whole - 1);
        for (int x = from; x < to; ++x)
            m_shares[x] += ((1.0f - part) * sums[x + whole] + part * sums[x + whole + 1]) * perLine;
    }
    runs.FromShares(m_shares.data(), m_length, m_begin);
}

}  // namespace orvbar
