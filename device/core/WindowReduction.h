// The flatbed's reduction of the unit's lines to the window the caller asked
// for. The unit scans at its native resolution D above the asked one X, from
// the window's corner, one pixel step wider than the window
// (AdjustToDeviceResolution) and for the window's length in whole lines; it
// samples each pixel at the pixel's corner, and so does the window: asked
// pixel k from the corner lies where unit pixel k x D / X would. Each asked
// pixel is the mean of the unit's pixels under a box one asked pixel wide
// centred there, each unit pixel weighed by how much of the box its cell
// (half a pixel either side of it) covers; the asked pixel at the corner is
// the unit's pixel there, which samples the corner itself. The unit's first
// and last pixels stand for anything beyond them. Lines alike. Only the unit
// pixels and lines the asked window covers are read; the rest of the line
// (the pixel step's margin) and the lines past the window are left.
//
// The unit delivers its lines in the order its carriage and sensor run: the
// window's corner may come first or last in each line and in the page
// (Corner). The reduction rule of the other models (LineFunctions.h) takes
// the first pixel as the corner and spreads the asked pixels over the whole
// line the unit delivers, each from the pixels before its place: a page
// narrowed by up to a pixel step and moved by about a pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "LineResampling.h"

namespace kestrel {

// Where the window's corner lies along one direction of the unit's lines.
enum class Corner { First, Last };

// One direction: `device` unit pixels at `deviceResolution` (D), `asked`
// pixels at `askedResolution` (X), D above X. Places are counted in units of
// 1 / (2 X) of a unit pixel from unit pixel 0: unit pixel j's cell is
// [(2j - 1) X, (2j + 1) X), the first cell reaching back and the last on
// without end; asked pixel m's box is [O + (2m - 1) D, O + (2m + 1) D), O
// putting the corner's asked pixel on the corner's unit pixel.
class WindowRatio {
public:
    WindowRatio() = default;
    WindowRatio(uint32_t device, uint32_t asked, uint16_t askedResolution, uint16_t deviceResolution, Corner corner);
    // A reduction to at least two pixels, from at least as many unit pixels
    // as the window covers whole.
    bool valid() const { return m_valid; }
    uint32_t corner() const { return m_corner == Corner::First ? 0 : m_asked - 1; }
    uint32_t cornerPixel() const { return m_corner == Corner::First ? 0 : m_device - 1; }
    int64_t BoxStart(uint32_t m) const { return m_offset + (2 * int64_t(m) - 1) * m_deviceResolution; }
    int64_t BoxEnd(uint32_t m) const { return m_offset + (2 * int64_t(m) + 1) * m_deviceResolution; }
    int64_t CellStart(uint32_t j) const;
    int64_t CellEnd(uint32_t j) const;
    // The unit pixel whose cell holds a place.
    uint32_t CellAt(int64_t place) const;

private:
    bool m_valid = false;
    Corner m_corner = Corner::First;
    uint32_t m_device = 0, m_asked = 0;
    int64_t m_askedResolution = 0, m_deviceResolution = 0, m_offset = 0;
};

// Across: every line of the scan reduced alike, from a table of each asked
// pixel's unit pixels and weights made once.
class WindowScaleX {
public:
    // False when the table cannot be had or the geometry is no reduction.
    bool Prepare(uint32_t devicePixels, uint32_t askedPixels, uint16_t askedResolution, uint16_t deviceResolution,
                 Corner corner);
    bool ready() const { return m_ready; }
    // `lines` lines of the device's pixels (samplesPerPixel samples each) to
    // lines of the asked pixels, back to back; source and target may be the
    // same buffer.
    void Reduce(const uint8_t* source, uint8_t* target, uint32_t samplesPerPixel, uint32_t lines) const;
    void Reduce16(const uint16_t* source, uint16_t* target, uint32_t samplesPerPixel, uint32_t lines) const;

private:
    template <typename Sample>
    Sample Mean(const Sample* in, uint32_t k, uint32_t spp, uint32_t c) const;
    template <typename Sample>
    void ReduceLine(const Sample* in, Sample* out, uint32_t spp) const;

    bool m_ready = false;
    uint32_t m_devicePixels = 0, m_askedPixels = 0;
    // Per asked pixel: its first unit pixel, where its weights begin in
    // m_weights, and their sum.
    std::vector<uint32_t> m_first, m_start, m_total;
    std::vector<uint32_t> m_weights;
    // The same table worked on the vector paths (8-bit samples), which take
    // asked pixel 0 as unit pixel 0; with the corner last, asked pixel 0 is
    // put in after.
    ReducePlanX m_plan;
};

// Down: the lines of a page as they come, in calls of any number of lines;
// the state carries over from call to call.
class WindowScaleY {
public:
    // False when the sums cannot be had or the geometry is no reduction.
    // `samples` per line (bytes, or 16-bit samples when `wide`).
    bool Init(uint32_t deviceLines, uint32_t askedLines, uint16_t askedResolution, uint16_t deviceResolution,
              Corner corner, uint32_t samples, bool wide);
    // Takes `lines` unit lines and writes the asked lines they finish to
    // `target`, at most `room` of them; returns how many. Source and target
    // may be the same buffer (an asked line never lies after the unit line
    // it is finished with).
    uint32_t Scale(const uint8_t* source, uint8_t* target, uint32_t lines, uint32_t room);
    void Free();
    bool active() const { return m_active; }

private:
    template <typename Sample, typename Sum>
    uint32_t ScaleSamples(const Sample* source, Sample* target, uint32_t lines, uint32_t room, std::vector<Sum>& sums);

    bool m_active = false;
    bool m_wide = false;
    WindowRatio m_ratio;
    uint32_t m_deviceLines = 0, m_askedLines = 0, m_samples = 0;
    uint32_t m_line = 0;      // unit lines taken
    uint32_t m_produced = 0;  // asked lines finished
    uint32_t m_weight = 0;    // gathered into the sums for the next asked line
    std::vector<uint32_t> m_sums;
    std::vector<uint64_t> m_wideSums;
    std::vector<uint8_t> m_line0;  // a unit line kept while asked lines are written over it
};

}  // namespace kestrel
