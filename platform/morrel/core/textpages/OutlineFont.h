// A TrueType font read from its file, just far enough to draw the outlines
// of its glyphs: cmap format 4, hmtx, loca and glyf (simple and composite
// glyphs). Test pages of the direction recognition are written with it, so
// that their text comes from real fonts and from nothing the recognition
// itself computes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morreltest {

struct OutlinePoint {
    double x = 0, y = 0;  // font units, y upwards
    bool onCurve = true;
};

// Closed contours of one glyph, font units.
using GlyphOutline = std::vector<std::vector<OutlinePoint>>;

class OutlineFont {
public:
    // False when the file cannot be read or lacks a table that drawing needs.
    bool Load(const std::string& path);

    int unitsPerEm() const { return m_unitsPerEm; }
    int ascender() const { return m_ascender; }    // font units above the baseline
    int descender() const { return m_descender; }  // font units below it (negative)
    uint16_t GlyphFor(uint32_t character) const;
    int Advance(uint16_t glyph) const;
    GlyphOutline Outline(uint16_t glyph) const;

private:
    void AppendOutline(uint16_t glyph, double a, double b, double c, double d, double dx, double dy, int depth,
                       GlyphOutline& out) const;
    uint32_t Table(const char* tag) const;
    uint16_t U16(size_t at) const;
    int16_t S16(size_t at) const { return int16_t(U16(at)); }
    uint32_t U32(size_t at) const;

    std::vector<uint8_t> m_file;
    int m_unitsPerEm = 0;
    int m_ascender = 0;
    int m_descender = 0;
    int m_locFormat = 0;
    int m_glyphCount = 0;
    int m_metricCount = 0;
    uint32_t m_cmap4 = 0, m_loca = 0, m_glyf = 0, m_hmtx = 0;
};

}  // namespace morreltest
