/*
 * Turns a row, a column or a line of shares into a list of edges, adding a position wherever the
 * colour changes. Each of these builders begins with Start and ends with Finish, which together
 * keep the first and last runs white. ReverseFrom derives the backward line from a finished one
 * instead of scanning the image again.
 */
#include "LineRuns.h"

#include <algorithm>

namespace orvbar {

void LineRuns::Start(int begin) {
    m_edges.clear();
    m_edges.push_back(begin);
    m_reversed = false;
    m_mirror = 0;
    m_scale = 1;
}

// A line from 0 to 10 that is black from 6 on becomes 0, 6, 10, 10: white 6, black 4, white 0.
void LineRuns::Finish(int end, bool black) {
    m_edges.push_back(end);
    if (black) m_edges.push_back(end);  // an empty white run closes the line
}

void LineRuns::FromRow(const BitImage& image, int y, int x0, int x1) {
    Start(x0);
    bool black = false;
    if (x1 > x0) {
        // At the image's top or bottom the row stands in for its missing neighbour, and the
        // majority is then the row itself.
        const uint8_t* above = image.Line(y > 0 ? y - 1 : y);
        const uint8_t* row = image.Line(y);
        const uint8_t* below = image.Line(y + 1 < image.length ? y + 1 : y);
        const int first = x0 >> 3;
        const int last = (x1 - 1) >> 3;
        unsigned previous = 0;  // the pixel left of the byte; white before x0
        for (int i = first; i <= last; ++i) {
            unsigned value = (above[i] & row[i]) | (row[i] & below[i]) | (above[i] & below[i]);
            // Clears the pixels left of x0: for x0 = 10 the mask is 0x3F, which drops pixels 8 and
            // 9.
            if (i == first) value &= 0xFFu >> (x0 & 7);
            // A set bit marks a pixel whose colour differs from its left neighbour.
            unsigned changes = (value ^ ((value >> 1) | (previous << 7))) & 0xFFu;
            previous = value & 1u;
            while (changes) {
                // The byte sits in the low 8 of 32 bits, hence the 24. The loop condition keeps
                // zero away from __builtin_clz, which is undefined for it.
                const int bit = __builtin_clz(changes) - 24;
                const int x = i * 8 + bit;
                // The last byte may reach past x1; changes there are not part of the line.
                if (x >= x1) break;
                m_edges.push_back(x);
                black = !black;
                changes &= ~(0x80u >> bit);
            }
        }
    }
    Finish(x1, black);
}

void LineRuns::FromColumn(const BitImage& image, int x, int y0, int y1) {
    Start(y0);
    // In the image's first and last columns x is its own neighbour and so holds two of the three
    // votes.
    const int left = std::max(x - 1, 0);
    const int right = std::min(x + 1, image.width - 1);
    const int shifts[3] = {7 - (left & 7), 7 - (x & 7), 7 - (right & 7)};
    const int bytes[3] = {left >> 3, x >> 3, right >> 3};
    bool black = false;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* line = image.Line(y);
        const int votes = ((line[bytes[0]] >> shifts[0]) & 1) + ((line[bytes[1]] >> shifts[1]) & 1) +
                          ((line[bytes[2]] >> shifts[2]) & 1);
        if ((votes >= 2) != black) {
            m_edges.push_back(y);
            black = !black;
        }
    }
    Finish(y1, black);
}

void LineRuns::FromShares(const float* shares, int count, int begin) {
    Start(begin * kSubPixels);
    m_scale = kSubPixels;
    bool black = false;
    float previous = 0.0f;  // white before the line
    for (int i = 0; i < count; ++i) {
        const float share = shares[i];
        if ((share > 0.5f) != black) {
            // Between the centres of pixels i - 1 and i; the first pixel's
            // change lies at its own left edge.
            const float at = i == 0 ? 0.0f : (0.5f - previous) / (share - previous) - 0.5f;
            // Shares 0.4 then 0.9 at pixel 5 cross half at 4.7, which is stored as 75 sixteenths
            // when begin is 0.
            const int edge = static_cast<int>((begin + i + at) * kSubPixels + 0.5f);
            // A run that rounds to nothing joins its neighbours.
            if (m_edges.size() > 1 && edge <= m_edges.back()) m_edges.pop_back();
            else m_edges.push_back(std::max(edge, m_edges.back()));
            // Adding or removing an edge both change the count by one, so odd runs stay black.
            black = !black;
        }
        previous = share;
    }
    Finish((begin + count) * kSubPixels, black);
}

void LineRuns::ReverseFrom(const LineRuns& forward) {
    const auto& edges = forward.m_edges;
    // Edges 0, 6, 10, 10 have mirror 10 and become 0, 0, 4, 10. The forward line must be finished
    // and a different object, since its edges are read while these are written.
    m_mirror = edges.front() + edges.back();
    m_edges.resize(edges.size());
    const size_t n = edges.size();
    for (size_t k = 0; k < n; ++k) m_edges[k] = m_mirror - edges[n - 1 - k];
    m_reversed = true;
    m_scale = forward.m_scale;
}

}  // namespace orvbar
