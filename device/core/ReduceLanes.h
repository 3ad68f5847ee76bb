// The horizontal reduction's wide path: a line's output samples worked eight
// at a time, their input bytes put in place by one byte shuffle per eight
// samples instead of a load per output. Made from a ReducePlanX's tables for
// one pixel stride; made where the processor has SSE4.1 (x86 builds, the
// i686 DLL included), used while the active vector level allows it, eight
// samples a shuffle with AVX2, four with SSE4.1; else the plan's own loops
// serve.
#pragma once

#include <cstdint>
#include <vector>

namespace kestrel {

class ReduceLanes {
public:
    // `first`, `weights` (kMaxTaps rows of outPixels, tap by tap) and `magic`
    // are the plan's per pixel; false when the host or the geometry does not
    // suit (a line of fewer than 32 samples out or 16 bytes in).
    bool Prepare(uint32_t stride, uint32_t inPixels, uint32_t outPixels, uint32_t taps, const uint32_t* first,
                 const uint32_t* const* weights, const uint32_t* magic, uint32_t shift);
    // Made, and SSE4.1 or more in force (tests and benches may lower the level).
    bool ready() const;
    // Output samples from pixel 1 on (pixel 0 is the caller's); every block
    // of 32 samples (the line's last may be partial) reads all its inputs
    // before it writes, so `in` and `out` may be the same line where the
    // plan allows it. The plan's per-pixel tables serve the blocks whose
    // inputs spread wider than 16 bytes a half.
    void Apply(const uint8_t* in, uint8_t* out, const uint32_t* first, const uint32_t* const* weights,
               const uint32_t* magic) const;

    static constexpr uint32_t kMaxTaps = 4;

private:
    bool m_ready = false;
    uint32_t m_stride = 0, m_taps = 0, m_shift = 32;
    uint32_t m_samples = 0;                  // output samples from pixel 1 to the line's end
    uint32_t m_row = 0;                      // m_samples up to whole blocks of 32
    std::vector<uint8_t> m_control;          // 32 bytes per 8 samples: tap t of sample i to byte 4 i + t
    std::vector<uint32_t> m_base;            // 2 per 8 samples: the line byte each 16-byte half is read from
    std::vector<uint32_t> m_weights;         // kMaxTaps rows of m_row
    std::vector<uint32_t> m_magic;           // per sample (m_row)
    std::vector<uint8_t> m_whole;            // per 32 samples: 1 when the shuffles serve the whole block
};

}  // namespace kestrel
