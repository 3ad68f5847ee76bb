// The runs of one scan line through the image: where the colour changes.
// Run k covers [edges[k], edges[k + 1]); even runs are white, odd runs black.
// The first run is white (empty when the line starts black) and so is the
// last, so every bar has a white run on each side: its quiet zones.
#pragma once

#include <cstdint>
#include <vector>

#include "BitImage.h"

namespace orvbar {

class LineRuns {
public:
    int Count() const { return static_cast<int>(m_edges.size()) - 1; }
    int Width(int k) const { return m_edges[k + 1] - m_edges[k]; }
    int Begin(int k) const { return m_edges[k]; }
    int End(int k) const { return m_edges[k + 1]; }
    // A position of this line read backwards maps to the forward position.
    bool Reversed() const { return m_reversed; }
    int Unmirror(int position) const { return m_reversed ? m_mirror - position : position; }
    // Positions are in 1/Scale() pixel: 1 for lines of pixels, finer for
    // lines of summed pixels, whose edges fall between pixels.
    int Scale() const { return m_scale; }

    // Row y from x0 to x1, each pixel the majority of rows y-1, y, y+1: a
    // speck in one row does not break a bar, which spans many rows.
    void FromRow(const BitImage& image, int y, int x0, int x1);
    // Column x from y0 to y1, each pixel the majority of columns x-1, x, x+1.
    void FromColumn(const BitImage& image, int x, int y0, int y1);
    // A line of black shares (0 white .. 1 black) for the pixels begin,
    // begin + 1, ...: black where the share is above half, each edge placed
    // where the share crosses half between two pixel centres.
    void FromShares(const float* shares, int count, int begin);
    // The same line read from its other end.
    void ReverseFrom(const LineRuns& forward);

    static constexpr int kSubPixels = 16;  // Scale() of a line of shares

private:
    void Start(int begin);
    void Finish(int end, bool black);

    std::vector<int> m_edges;
    std::vector<uint8_t> m_row;  // the filtered row's bytes, kept between lines
    bool m_reversed = false;
    int m_mirror = 0;
    int m_scale = 1;
};

}  // namespace orvbar
