// The index-table resolution converter: for each source pixel and line a
// count of how often it is repeated (enlargement) or whether it ends a group
// that becomes one destination pixel or line (reduction). Sums and counts are
// signed 16-bit and the divisions truncate, as the converter has always done;
// a page that arrives in bands is converted as one continuous page.
#pragma once

#include <cstdint>
#include <vector>

#include "PixelOps.h"

namespace orv {

class COrvResCon {
public:
    struct Geometry {
        int32_t sourceWidth = 0;
        int32_t sourceLength = 0;
        int32_t destWidth = 0;
        int32_t destLength = 0;
        int32_t destXres = 0;
        int32_t destYres = 0;
    };

    // The entries for source size S and destination size D (S entries that
    // sum to D); empty when S is below 1 or D below 0.
    static std::vector<int16_t> MakeTable(int32_t source, int32_t dest);

    // Builds both tables and clears the accumulator; false when a table has
    // no entry (a source size below 1) or memory runs out.
    bool set_up(const Geometry& geometry);

    // Lines of `src` (samples per pixel `spp`, 1 or 3) into `dst` from its
    // first line on; the result is the number of lines written. The vertical
    // position and the line accumulator carry over to the next call. The
    // reduction averages in the source's own buffer.
    int32_t enlarge(const pixels::Raster& src, int32_t spp, const pixels::Raster& dst);
    int32_t reduce(const pixels::Raster& src, int32_t spp, const pixels::Raster& dst);

    const Geometry& geometry() const { return m_geometry; }
    const std::vector<int16_t>& horizontal() const { return m_horizontal; }
    const std::vector<int16_t>& vertical() const { return m_vertical; }
    int32_t position() const { return m_position; }

private:
    void reduce_line(const uint8_t* line, int32_t width, int32_t spp, uint8_t* out, int32_t outBytes) const;
    bool reduce_groups(const uint8_t* line, int32_t width, int32_t spp, uint8_t* out, int32_t outBytes) const;
    void average_lines(uint8_t* line, int32_t bytes);

    Geometry m_geometry;
    std::vector<int16_t> m_horizontal;
    std::vector<int16_t> m_vertical;
    int32_t m_position = 0;
    std::vector<int16_t> m_sums;   // 3 x source width, enough for either pixel kind
    int16_t m_count = 0;
    // The horizontal table as the sizes of its groups, when every group has
    // at most kExactGroup pixels (else empty: the walk per pixel serves).
    std::vector<uint8_t> m_groups;
};

}  // namespace orv
