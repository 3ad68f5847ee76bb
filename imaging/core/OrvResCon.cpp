/*
 * Resizes an image that may arrive in bands, by walking one table for the columns and one for the
 * lines. set_up builds both; then enlarge or reduce is called for the bands in order. m_position
 * carries the next source line from call to call, and m_sums and m_count carry a line group that a
 * band left unfinished. Enlarging repeats pixels and lines as often as their entries say, while
 * reducing averages everything up to the next entry that is not 0. Both return the number of lines
 * written by that call.
 */
#include "OrvResCon.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace orv {

namespace {

uint8_t* LineOf(const pixels::Raster& r, int32_t y) { return r.data + static_cast<size_t>(y) * r.sync; }

// Up to 128 samples of 255 the signed 16-bit sums cannot wrap, so their
// truncating quotient is the plain one; it is taken as a product with an
// exact reciprocal: for n < 2^15 and d <= 128, ceil(2^22 / d) overshoots
// n / d by less than 1 / d.
constexpr int32_t kExactGroup = 128;
constexpr uint32_t kReciprocalShift = 22;

// Rounded up, so that exact multiples do not fall short: for d = 3 it is 1398102, and a sum of 765
// gives 255, where 1398101 would give 254.
inline uint32_t Reciprocal(uint32_t d) { return ((uint32_t{1} << kReciprocalShift) + d - 1) / d; }
inline uint8_t Quotient(uint32_t sum, uint32_t reciprocal) {
    return static_cast<uint8_t>((uint64_t{sum} * reciprocal) >> kReciprocalShift);
}

}  // namespace

std::vector<int16_t> COrvResCon::MakeTable(int32_t source, int32_t dest) {
    std::vector<int16_t> table;
    // An empty table is the failure that set_up looks for; a destination of 0 still gets a table,
    // with one group holding the whole source.
    if (source < 1 || dest < 0) return table;
    table.assign(static_cast<size_t>(source), 0);
    const int64_t s = source;
    const int64_t d = dest;
    if (s > d) {
        // An entry of 1 ends a group of source pixels (lines).
        int64_t a = 0;
        int64_t t = 0;
        for (int64_t i = 0; i < s; ++i) {
            // Integer stepping without fractions: a grows by d - 1 per source entry and t by s - 1
            // per closed group, which spreads the group ends evenly.
            a += d - 1;
            if (a - t >= s - d) {
                t += s - 1;
                table[static_cast<size_t>(i)] = 1;
            }
        }
        // After the loop has closed d - 1 groups, a - t ends at d - 1, which reaches s - d just
        // when s < 2 * d. Otherwise the last group is closed here: 10 to 5 closes entries 1, 3, 5
        // and 7 in the loop and 9 here, while 3 to 2 closes 0 and 2 in the loop.
        if (!(d < s && s < 2 * d)) table.back() = static_cast<int16_t>(table.back() + 1);
    } else if (s < d) {
        // Entry k repeats source pixel (line) k.
        int64_t a = 0;
        int64_t t = 0;
        size_t k = 0;
        for (int64_t n = 0; n < d && k < table.size(); ++n) {
            a += s - 1;
            // Counted before k moves on, so the entries add up to d: 2 to 5 gives 3 and 2.
            table[k] = static_cast<int16_t>(table[k] + 1);
            if (a - t >= d - s) {
                t += d - 1;
                ++k;
            }
        }
    } else {
        std::fill(table.begin(), table.end(), int16_t{1});
    }
    return table;
}

bool COrvResCon::set_up(const Geometry& geometry) {
    m_geometry = geometry;
    m_position = 0;
    m_count = 0;
    try {
        m_horizontal = MakeTable(geometry.sourceWidth, geometry.destWidth);
        m_vertical = MakeTable(geometry.sourceLength, geometry.destLength);
        if (m_horizontal.empty() || m_vertical.empty()) return false;
        // Three sums per pixel serve gray and colour alike, since the samples per pixel are not
        // known until enlarge or reduce is called.
        m_sums.assign(3 * static_cast<size_t>(geometry.sourceWidth), 0);
        m_groups.clear();
        int32_t inGroup = 0;
        for (int16_t entry : m_horizontal) {
            ++inGroup;
            if (entry == 0) continue;
            // A single group above 128 pixels empties the whole list, which sends each line
            // through the per-pixel walk in reduce_line.
            if (inGroup > kExactGroup) {
                m_groups.clear();
                break;
            }
            m_groups.push_back(static_cast<uint8_t>(inGroup));
            inGroup = 0;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

int32_t COrvResCon::enlarge(const pixels::Raster& src, int32_t spp, const pixels::Raster& dst) {
    // Bytes past the last whole destination pixel are left as they were.
    const int32_t lineBytes = std::min(spp * dst.width, dst.sync);
    const int32_t pixelsUsed = std::min<int32_t>(src.width, static_cast<int32_t>(m_horizontal.size()));
    int32_t written = 0;
    for (int32_t y = 0; y < src.length && m_position < static_cast<int32_t>(m_vertical.size()); ++y) {
        const uint8_t* in = LineOf(src, y);
        // Repeats that do not fit into dst are not made up in the next call, so dst needs room for
        // the sum of this band's entries.
        for (int32_t repeat = 0; repeat < m_vertical[static_cast<size_t>(m_position)] && written < dst.length;
             ++repeat) {
            uint8_t* out = LineOf(dst, written);
            int32_t o = 0;
            for (int32_t k = 0; k < pixelsUsed; ++k) {
                for (int32_t n = 0; n < m_horizontal[static_cast<size_t>(k)] && o + spp <= lineBytes; ++n) {
                    std::memcpy(out + o, in + k * spp, static_cast<size_t>(spp));
                    o += spp;
                }
            }
            ++written;
        }
        // Moves on even when dst is full, to stay in step with the source lines.
        ++m_position;
    }
    return written;
}

// The walk per pixel below, group by group: every group's pixels summed and
// divided at once. False (nothing written) where the line or the
// destination is shorter than the table.
bool COrvResCon::reduce_groups(const uint8_t* line, int32_t width, int32_t spp, uint8_t* out, int32_t outBytes) const {
    // Tested before the first write, so reduce_line can start over on an untouched output line.
    if (m_groups.empty() || width < static_cast<int32_t>(m_horizontal.size()) ||
        static_cast<int64_t>(m_groups.size()) * spp > outBytes)
        return false;
    uint32_t reciprocals[kExactGroup + 1];
    uint8_t known[kExactGroup + 1] = {};
    const uint8_t* in = line;
    for (uint8_t n : m_groups) {
        if (n == 1) {
            for (int32_t c = 0; c < spp; ++c) *out++ = in[c];
            in += spp;
            continue;
        }
        // Each group size is divided out once per line; known marks the slots filled so far, as
        // reciprocals starts uninitialised.
        if (!known[n]) reciprocals[n] = Reciprocal(n), known[n] = 1;
        if (spp == 1) {
            uint32_t sum = 0;
            for (uint8_t k = 0; k < n; ++k) sum += in[k];
            *out++ = Quotient(sum, reciprocals[n]);
        } else {
            // Three sums suffice, because reduce_line lets only 1 or 3 samples per pixel through
            // to here.
            uint32_t sum[3] = {0, 0, 0};
            for (uint8_t k = 0; k < n; ++k)
                for (int32_t c = 0; c < 3; ++c) sum[c] += in[3 * k + c];
            for (int32_t c = 0; c < 3; ++c) *out++ = Quotient(sum[c], reciprocals[n]);
        }
        in += static_cast<size_t>(n) * spp;
    }
    return true;
}

void COrvResCon::reduce_line(const uint8_t* line, int32_t width, int32_t spp, uint8_t* out, int32_t outBytes) const {
    if ((spp == 1 || spp == 3) && reduce_groups(line, width, spp, out, outBytes)) return;
    // Reached when a group is too long, the line is shorter than the table or the output is too
    // narrow. A group still open where the line ends writes nothing.
    const int32_t pixelsUsed = std::min<int32_t>(width, static_cast<int32_t>(m_horizontal.size()));
    int16_t sum[3] = {0, 0, 0};
    int16_t inGroup = 0;
    int32_t o = 0;
    for (int32_t k = 0; k < pixelsUsed; ++k) {
        for (int32_t c = 0; c < spp; ++c) sum[c] = static_cast<int16_t>(sum[c] + line[k * spp + c]);
        inGroup = static_cast<int16_t>(inGroup + 1);
        if (m_horizontal[static_cast<size_t>(k)] == 0) continue;
        for (int32_t c = 0; c < spp && o < outBytes; ++c, ++o) out[o] = static_cast<uint8_t>(sum[c] / inGroup);
        sum[0] = sum[1] = sum[2] = 0;
        inGroup = 0;
    }
}

// The line becomes the accumulator's sums (this line added) divided by the
// count, and the accumulator is cleared.
void COrvResCon::average_lines(uint8_t* line, int32_t bytes) {
    int16_t* sums = m_sums.data();
    if (m_count == 1) {
        // A group of one line: the line is its own mean; the sums are still clear.
        return;
    }
    if (m_count >= 2 && m_count <= kExactGroup) {
        // The sums hold the m_count - 1 earlier lines and the current one is added on the fly:
        // samples 10, 20 and 33 give 63 / 3 = 21.
        const uint32_t reciprocal = Reciprocal(static_cast<uint32_t>(m_count));
        for (int32_t i = 0; i < bytes; ++i) {
            line[i] = Quotient(static_cast<uint32_t>(sums[i] + line[i]), reciprocal);
            sums[i] = 0;
        }
        return;
    }
    for (int32_t i = 0; i < bytes; ++i) {
        line[i] = static_cast<uint8_t>(static_cast<int16_t>(sums[i] + line[i]) / m_count);
        sums[i] = 0;
    }
}

int32_t COrvResCon::reduce(const pixels::Raster& src, int32_t spp, const pixels::Raster& dst) {
    const int32_t lineBytes = std::min(spp * dst.width, dst.sync);
    // Bounded by the width given to set_up, for which m_sums was sized; a wider band would run
    // past its end.
    const int32_t bytesIn = spp * std::min(src.width, m_geometry.sourceWidth);
    int16_t* sums = m_sums.data();
    int32_t written = 0;
    for (int32_t y = 0; y < src.length && m_position < static_cast<int32_t>(m_vertical.size()); ++y) {
        uint8_t* line = LineOf(src, y);
        m_count = static_cast<int16_t>(m_count + 1);
        if (m_vertical[static_cast<size_t>(m_position)] == 0) {
            for (int32_t i = 0; i < bytesIn; ++i) sums[i] = static_cast<int16_t>(sums[i] + line[i]);
        } else {
            // The mean replaces the source line itself, so the caller's band is altered. Lines are
            // averaged before columns, and reduce_line then works on these already truncated
            // means.
            average_lines(line, bytesIn);
            // Reset even when dst has no room left, so that the next group counts from zero.
            m_count = 0;
            if (written < dst.length) {
                reduce_line(line, src.width, spp, LineOf(dst, written), lineBytes);
                ++written;
            }
        }
        ++m_position;
    }
    return written;
}

}  // namespace orv
