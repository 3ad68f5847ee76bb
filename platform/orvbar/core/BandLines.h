// Scan lines that sum a band of pixel lines along the bars. Where a module is
// only about two pixels wide, single lines lose narrow bars and spaces to
// blur and noise; the share of black pixels over a band, bent to follow bars
// skewed either way, keeps them, and its edges fall between pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "BitImage.h"
#include "LineRuns.h"

namespace orvbar {

class BandLines {
public:
    // Strips of kStrip pixel lines across the area: rows for upright bars,
    // eight columns (one byte of each row) for lying ones.
    BandLines(const BitImage& image, const PixelRect& area, bool turned);

    static constexpr int kStrip = 8;       // pixel lines summed into one strip
    static constexpr int kBandStrips = 3;  // strips a band line sums
    static constexpr int kSlants = 3;      // bends tried, a band line each
    static constexpr int kStraight = 1;    // the bend that sums straight across

    // Band lines: one for each strip with a strip on either side.
    int Count() const { return m_strips > 2 ? m_strips - 2 : 0; }
    // The pixel line across the bars in the middle of band line `band`.
    int Middle(int band) const { return m_stripFirst[band + 1] + m_stripLines[band + 1] / 2; }
    // Band line `band` bent by slant `slant` (0 .. kSlants - 1) as runs.
    void Runs(int band, int slant, LineRuns& runs);

private:
    int m_begin = 0, m_length = 0;  // along the lines, pixels
    int m_strips = 0;
    std::vector<int> m_stripFirst, m_stripLines;  // each strip's first pixel line across, and how many
    std::vector<uint8_t> m_sums;                  // black pixels per strip and position, strip after strip
    std::vector<float> m_shares;
};

}  // namespace orvbar
