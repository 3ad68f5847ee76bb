// The second family's line work on one slot of the reading ring, as its
// ReadScan delivers it: the slot's device lines enlarged at once (each pixel
// and line repeated k x k: each line's pixels repeated into the enlargement
// buffer once, the widened line then standing for its k lines), then line
// after line averaged across to the caller's pixels and added to the
// vertical average, each line that comes out delivered (lineart binarised at
// 127); without resampling the slot's lines are copied. The ring, its waits
// and the stagger repair are the model's.
#pragma once

#include <cstdint>
#include <vector>

#include "LineResampling.h"
#include "ScanPathPlan.h"
#include "ScanValues.h"

namespace kestrel {

class FamilySlotLines {
public:
    // Work buffers for slots of up to `slotLines` device lines of the plan's
    // window; false when they cannot be had (nothing is kept then).
    bool Prepare(const ScanPathPlan& plan, uint32_t slotLines);
    // A page starts: the vertical averaging from its first line. False when
    // the accumulator cannot be had.
    bool StartPage();
    // `lines` device lines at `data`, the device's bytes per line apart, are
    // the slot to deliver from; with enlargement they are enlarged at once
    // into the enlargement buffer (EnlargeAcross: the lines EnlargeLines
    // makes, each of its k repeats of a line served from the one). The data
    // must stay until the slot is used up. More lines than
    // the prepared slot's, or lines that cannot be enlarged, are refused whole
    // (false, nothing taken): the page would lose them.
    bool TakeSlot(const uint8_t* data, uint32_t lines);
    // Lines of the slot not yet worked (enlarged lines when enlarged).
    uint32_t LinesLeft() const { return m_left; }
    // Works the slot's lines until a line of the caller's (its bytes per
    // line) is written to `out`; false when the slot was used up first.
    bool NextLine(uint8_t* out);
    void Free();

    // `outBytes` of the line from `inBytes`; a line that comes out short
    // repeats its last pixel (`pixelBytes`; 0 for packed bits, padded white).
    static void FitLine(uint8_t* out, uint32_t outBytes, const uint8_t* in, uint32_t inBytes, uint32_t pixelBytes);

private:
    // The line that comes out, in the caller's form (lineart: its bits).
    void Deliver(const uint8_t* line, uint8_t* out);

    ScanPathPlan m_plan;
    uint32_t m_channels = 1;
    uint32_t m_pixelBytes = 0;   // bytes a pixel; 0 for packed bits
    uint32_t m_repeat = 1;       // k: lines an enlarged device line becomes
    uint32_t m_slotLines = 0;    // device lines a slot holds at most
    const uint8_t* m_next = nullptr;
    uint32_t m_stride = 0;
    uint32_t m_left = 0;
    uint32_t m_index = 0;        // of the slot's (enlarged) lines worked
    EnlargeGeometry m_enlarge;   // the device's lines as the window's scan values make them
    std::vector<uint8_t> m_enlarged;
    std::vector<uint8_t> m_across;
    std::vector<uint8_t> m_gray;
    AverageYState m_average;
};

}  // namespace kestrel
