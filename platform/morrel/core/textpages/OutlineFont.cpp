/*
 * Reads a TrueType file into memory and answers from its raw bytes, without building tables of its
 * own. Load has to succeed first, since it finds the table offsets that the other calls add to. A
 * character then goes through GlyphFor to a glyph number, which serves both Advance and Outline.
 * Outline starts the recursive AppendOutline with the identity transform, and the contours of
 * simple glyphs and of composite parts gather in one list, in font units.
 */
#include "OutlineFont.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace morreltest {

// Font files are big-endian: bytes 0x01 0x02 give 258. A read past the end gives 0, so a short
// file leads to absent tables and empty values.
uint16_t OutlineFont::U16(size_t at) const {
    if (at + 2 > m_file.size()) return 0;
    return uint16_t(m_file[at] << 8 | m_file[at + 1]);
}

uint32_t OutlineFont::U32(size_t at) const { return uint32_t(U16(at)) << 16 | U16(at + 2); }

// The directory is a 12-byte header with the table count at byte 4, then records of 16 bytes: tag,
// checksum, offset, length. 0 can stand for "not there" because the header occupies that offset.
uint32_t OutlineFont::Table(const char* tag) const {
    const int count = U16(4);
    for (int i = 0; i < count; ++i) {
        const size_t record = 12 + size_t(i) * 16;
        if (record + 16 <= m_file.size() && std::memcmp(&m_file[record], tag, 4) == 0) return U32(record + 8);
    }
    return 0;
}

bool OutlineFont::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    m_file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (m_file.size() < 12) return false;
    const uint32_t head = Table("head"), maxp = Table("maxp"), hhea = Table("hhea"), cmap = Table("cmap");
    m_loca = Table("loca");
    m_glyf = Table("glyf");
    m_hmtx = Table("hmtx");
    if (!head || !maxp || !hhea || !cmap || !m_loca || !m_glyf || !m_hmtx) return false;
    m_unitsPerEm = U16(head + 18);
    // 0 means 16-bit entries in loca, anything else is read as 32-bit ones.
    m_locFormat = S16(head + 50);
    m_glyphCount = U16(maxp + 4);
    m_ascender = S16(hhea + 4);
    m_descender = S16(hhea + 6);
    m_metricCount = U16(hhea + 34);
    // The Unicode BMP subtable, format 4.
    const int encodings = U16(cmap + 2);
    // The first subtable that fits ends the search.
    for (int i = 0; i < encodings && !m_cmap4; ++i) {
        const size_t record = cmap + 4 + size_t(i) * 8;
        const int platform = U16(record), encoding = U16(record + 2);
        const uint32_t sub = cmap + U32(record + 4);
        if (((platform == 3 && encoding == 1) || platform == 0) && U16(sub) == 4) m_cmap4 = sub;
    }
    return m_cmap4 != 0 && m_unitsPerEm > 0;
}

// The segments are sorted by their last character, so the first one that ends at or after the
// character is the only one that can hold it. If that one starts later, the character lies in a
// gap and gets glyph 0, the missing glyph.
uint16_t OutlineFont::GlyphFor(uint32_t character) const {
    const int segments = U16(m_cmap4 + 6) / 2;
    // The extra 2 steps over a padding word between the ends and the starts.
    const size_t ends = m_cmap4 + 14, starts = ends + 2 * size_t(segments) + 2;
    const size_t deltas = starts + 2 * size_t(segments), ranges = deltas + 2 * size_t(segments);
    for (int i = 0; i < segments; ++i) {
        if (character > U16(ends + 2 * i)) continue;
        const uint32_t start = U16(starts + 2 * i);
        if (character < start) return 0;
        const uint16_t delta = U16(deltas + 2 * i), range = U16(ranges + 2 * i);
        // The sum is meant to wrap at 65536: character 65 with delta 65507 gives 65572 - 65536 =
        // glyph 36.
        if (range == 0) return uint16_t(character + delta);
        // The range offset counts in bytes from its own place in the file, which is why that place
        // is part of the sum.
        const uint16_t glyph = U16(ranges + 2 * i + range + 2 * (character - start));
        // A 0 in the glyph array means missing and must not be shifted by the delta.
        return glyph ? uint16_t(glyph + delta) : 0;
    }
    return 0;
}

int OutlineFont::Advance(uint16_t glyph) const {
    // Glyphs beyond the metric count share the last advance, as monospaced fonts use it. A record
    // is 4 bytes, the advance and the side bearing.
    const int index = glyph < m_metricCount ? glyph : m_metricCount - 1;
    return U16(m_hmtx + 4 * size_t(index));
}

GlyphOutline OutlineFont::Outline(uint16_t glyph) const {
    GlyphOutline out;
    AppendOutline(glyph, 1, 0, 0, 1, 0, 0, 0, out);
    return out;
}

void OutlineFont::AppendOutline(uint16_t glyph, double a, double b, double c, double d, double dx, double dy,
                                int depth, GlyphOutline& out) const {
    // The depth limit ends a composite that contains itself.
    if (glyph >= m_glyphCount || depth > 4) return;
    // Short entries hold half the offset: 100 stands for byte 200. A glyph ends where the next
    // entry starts, so loca has one entry more than there are glyphs.
    const uint32_t from = m_locFormat ? U32(m_loca + 4 * size_t(glyph)) : 2u * U16(m_loca + 2 * size_t(glyph));
    const uint32_t to = m_locFormat ? U32(m_loca + 4 * size_t(glyph) + 4) : 2u * U16(m_loca + 2 * size_t(glyph) + 2);
    if (to <= from) return;  // an empty glyph, such as the blank
    size_t at = m_glyf + from;
    const int contours = S16(at);
    // Over the contour count and the four words of the bounding box.
    at += 10;
    if (contours >= 0) {
        std::vector<int> ends(contours);
        for (int i = 0; i < contours; ++i) ends[i] = U16(at + 2 * i);
        at += 2 * size_t(contours);
        // The contours number their points in one sequence, so ends 3 and 7 mean 8 points.
        const int points = contours ? ends.back() + 1 : 0;
        at += 2 + U16(at);  // hinting instructions are not needed
        std::vector<uint8_t> flags;
        while (int(flags.size()) < points && at < m_file.size()) {
            const uint8_t flag = m_file[at++];
            flags.push_back(flag);
            // The next byte says how many more points have this same flag.
            if (flag & 8) {
                const int repeat = at < m_file.size() ? m_file[at++] : 0;
                for (int r = 0; r < repeat; ++r) flags.push_back(flag);
            }
        }
        // Cuts a repeat that ran past the last point, and fills up with zeros when the file ended
        // early.
        flags.resize(points);
        // Coordinates as deltas: a byte whose sign is a flag bit, or a word
        // unless the flag says "same as before"; x with bits 1 and 4, y with 2 and 5.
        auto readDeltas = [&](uint8_t shortBit, uint8_t sameBit) {
            std::vector<int> values(points);
            int value = 0;
            for (int i = 0; i < points; ++i) {
                if (flags[i] & shortBit) {
                    const int delta = at < m_file.size() ? m_file[at++] : 0;
                    value += (flags[i] & sameBit) ? delta : -delta;
                } else if (!(flags[i] & sameBit)) {
                    value += S16(at);
                    at += 2;
                }
                values[i] = value;
            }
            return values;
        };
        // All x deltas precede the y deltas, and both calls move the same read position, so this
        // order is fixed.
        const std::vector<int> xs = readDeltas(2, 16);
        const std::vector<int> ys = readDeltas(4, 32);
        int first = 0;
        for (int end : ends) {
            std::vector<OutlinePoint> contour;
            for (int i = first; i <= end && i < points; ++i)
                contour.push_back({a * xs[i] + c * ys[i] + dx, b * xs[i] + d * ys[i] + dy, (flags[i] & 1) != 0});
            if (!contour.empty()) out.push_back(std::move(contour));
            first = end + 1;
        }
        return;
    }
    // A composite: components placed by x/y offsets with an optional scale.
    for (;;) {
        const uint16_t flags = U16(at), component = U16(at + 2);
        at += 4;
        double ox = 0, oy = 0;
        if (flags & 1) {
            ox = S16(at);
            oy = S16(at + 2);
            at += 4;
        } else {
            ox = int8_t(m_file[at]);
            oy = int8_t(m_file[at + 1]);
            at += 2;
        }
        // Signed fixed point with 14 fraction bits: 0x4000 is 1.0, 0x2000 is 0.5.
        auto f2dot14 = [this](size_t p) { return S16(p) / 16384.0; };
        double ca = 1, cb = 0, cc = 0, cd = 1;
        if (flags & 8) {
            ca = cd = f2dot14(at);
            at += 2;
        } else if (flags & 0x40) {
            ca = f2dot14(at);
            cd = f2dot14(at + 2);
            at += 4;
        } else if (flags & 0x80) {
            ca = f2dot14(at);
            cb = f2dot14(at + 2);
            cc = f2dot14(at + 4);
            cd = f2dot14(at + 6);
            at += 8;
        }
        // Compose: the component's transform first, then the parent's.
        const double na = a * ca + c * cb, nb = b * ca + d * cb;
        const double nc = a * cc + c * cd, nd = b * cc + d * cd;
        // The component's offset goes through the parent's matrix, but not through the component's
        // own scale.
        AppendOutline(component, na, nb, nc, nd, a * ox + c * oy + dx, b * ox + d * oy + dy, depth + 1, out);
        if (!(flags & 0x20)) break;  // no more components
    }
}

}  // namespace morreltest
