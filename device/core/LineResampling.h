// Line work of the other device models: weighted averaging down in both
// directions, enlargement by pixel and line repetition, plane-to-pixel
// reordering, 1-bit inversion and the odd/even sensor stagger repair.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ReduceLanes.h"

namespace kestrel {

constexpr uint32_t kAverageUnit = 1000000;
constexpr uint32_t kAverageUnit16 = 10000;  // 16-bit samples: a smaller unit keeps the weights in range
constexpr uint32_t kAverageSpareSamples = 100;

// Vertical averaging: the state one line carries to the next.
struct AverageYState {
    uint32_t Unit = 0;       // U
    uint32_t Step = 0;       // S: share of one output line carried by one input line
    uint32_t Remainder = 0;  // R: position inside the current output line
    uint64_t Weight = 0;     // W: weight gathered for the current output line (lines x U passes 32 bits)
    uint32_t Samples = 0;    // N: samples averaged per line
    uint8_t SampleBits = 0;
    uint8_t Channels = 0;
    // Weighted sums per sample; 64 bits, as 17 and more lines merged would wrap 32.
    std::vector<uint64_t> Accumulator;
    // 8-bit samples whose sums stay below 2^32 (a reduction by less than about
    // 16) are summed here instead, and divided by a reciprocal multiplication.
    std::vector<uint32_t> Sums32;
    // Sums32 hold the line given last alone, SumsWeight times its samples,
    // where W may have moved on since (AverageLineYAgain).
    bool Alone = false;
    uint32_t SumsWeight = 0;
};

// Prepares averaging `sourceLines` lines down to `targetLines`; false when the
// accumulator cannot be had. One source line or fewer keeps every line (S = U).
bool InitAverageY(AverageYState& state, uint32_t sourceLines, uint32_t targetLines, uint32_t sampleBits,
                  uint32_t channels, uint32_t samples);
// Takes one input line: true when `out` received a finished output line,
// false when the line was only gathered. `in` and `out` may be the same line.
bool AverageLineY(AverageYState& state, const uint8_t* in, uint8_t* out);
bool AverageLineY16(AverageYState& state, const uint16_t* in, uint16_t* out);
// The line given last once more (`in` holds the same samples): what
// AverageLineY answers and writes, without a pass over the samples where
// the sums hold that line alone (an output line is then the line itself, a
// gathered one only counted). The next line given must be the same again
// (AverageLineYAgain, or AverageLineY, which brings the sums up to date).
bool AverageLineYAgain(AverageYState& state, const uint8_t* in, uint8_t* out);

// The steps of averaging lines down, on 32-bit sums of 8-bit samples, on
// the widest vector path the processor offers: a line gathered into the
// sums with a weight (sums[i] += weight x in[i]; 255 x weight below 2^24),
// and an output line finished (out[i] = (sums[i] + share x in[i]) / weight,
// the quotient truncated, sums[i] = carry x in[i]; weight 0 gives in[i]).
// `in` and `out` may be the same line.
void GatherSamples(uint32_t* sums, const uint8_t* in, uint32_t n, uint32_t weight);
void FinishSamples(uint32_t* sums, const uint8_t* in, uint8_t* out, uint32_t n, uint32_t share, uint32_t carry,
                   uint32_t weight);

// One channel of one line reduced from `inPixels` to `outPixels` by weighted
// averaging in fixed point 1000000, every `stride` samples. The first output
// sample is input pixel 0; the sums start at input pixel `firstSummed`, and
// pixels past the line's end read as its last pixel.
template <typename Sample>
void AverageSamplesX(const Sample* in, Sample* out, uint32_t inPixels, uint32_t outPixels, uint32_t stride,
                     uint32_t channel, uint32_t firstSummed);

// The same reduction of 8-bit samples worked from a table made once per
// geometry: each output pixel's input pixels and integer weights, and its
// divisor as an exact reciprocal multiplication, so that a sample costs a few
// multiplications instead of a 64-bit division, worked in blocks of pixels
// that the compiler turns into vector instructions. The results are those of
// AverageSamplesX to the byte.
class ReducePlanX {
public:
    // False (and Apply must not be used) when the geometry does not suit the
    // table: no reduction, more than kMaxTaps inputs to an output, or sums
    // that could pass 32 bits.
    bool Prepare(uint32_t inPixels, uint32_t outPixels, uint32_t firstSummed);

    // The input pixels and integer weights of each output pixel but the
    // first (which is input pixel 0), kMaxTaps a row from its first pixel.
    struct Taps {
        explicit Taps(uint32_t outPixels);
        // False when the pixel lies before the output's first or kMaxTaps past it.
        bool Add(uint32_t output, uint32_t pixel, uint64_t weight);
        std::vector<uint32_t> first, weights;
        std::vector<uint64_t> sums;
        std::vector<uint32_t> used;  // taps from the first to the last pixel with weight
    };
    // A plan of any weights (the table is adjusted in place); false, as
    // above, where the table does not suit.
    bool Prepare(uint32_t inPixels, uint32_t outPixels, Taps& taps);
    bool ready() const { return m_ready; }
    // Every channel of one line; `stride` samples a pixel. `in` and `out` may
    // be the same line only when inPlaceSafe().
    void Apply(const uint8_t* in, uint8_t* out, uint32_t stride) const;
    bool inPlaceSafe() const { return m_inPlaceSafe; }

    // The plan of a geometry, made once and kept for the next call with the
    // same geometry (a page's chunks of lines share it); never null.
    static std::shared_ptr<const ReducePlanX> Shared(uint32_t inPixels, uint32_t outPixels, uint32_t firstSummed);

    static constexpr uint32_t kMaxTaps = 4;

private:
    bool Adopt(uint32_t inPixels, uint32_t outPixels, Taps& taps);

    bool m_ready = false;
    bool m_inPlaceSafe = false;
    uint32_t m_inPixels = 0, m_firstSummed = 0;
    uint32_t m_outPixels = 0;
    uint32_t m_taps = 0;
    std::vector<uint32_t> m_first;     // per output pixel: its first input pixel
    std::vector<uint32_t> m_weights;  // kMaxTaps rows (tap t of every output pixel), from m_first
    std::vector<uint32_t> m_magic;    // per output pixel: ceil(2^m_shift / the sum of its weights)
    uint32_t m_shift = 32;
    ReduceLanes m_gray, m_colour;  // the wide path for strides 1 and 3, where the host has it
};

// `lines` lines of `inPixels` reduced to `outPixels` (one byte per sample;
// channels 3 and more are colour, three bytes a pixel, whose sums start with
// the second pixel). False, with nothing written, when the sizes cannot be a
// reduction (fewer than two input pixels, no output pixel, or more out than in).
bool AverageLinesX(uint8_t* out, const uint8_t* in, uint32_t channels, uint32_t lines, uint16_t outPixels,
                   uint16_t inPixels);

// Planes to interleaved pixels (8-bit samples or several channels), or every
// byte inverted (1-bit, one channel). Lines are `bytesPerLine` long; a line's
// planes are `pixels` bytes each.
bool ConvertLineOrder(uint8_t* data, uint32_t length, uint32_t bytesPerLine, uint32_t pixels, uint32_t channels,
                      uint32_t sampleBits);

// Stagger repair across the reading ring: every second pixel of a line comes
// from the line `distance` lines further on.
struct StaggerState {
    uint8_t* Lead = nullptr;   // source line
    uint8_t* Trail = nullptr;  // target line
    uint32_t Counter = 0;      // lines walked since the ring last wrapped
};
struct StaggerGeometry {
    uint8_t* RingBase = nullptr;
    uint32_t RingLines = 0;  // lines per slot x slots
    uint32_t BytesPerLine = 0;
    uint32_t Pixels = 0;
    uint32_t Channels = 1;
};
// `data` is the page's first line to repair, on the first call after a reset
// (the state carries on from there); it may lie anywhere in the ring. False,
// with nothing touched, when the distance does not leave a line inside the
// ring or that first line is not one of the ring's lines.
bool CorrectPixelStagger(StaggerState& state, const StaggerGeometry& ring, uint8_t* data, uint32_t lines,
                         uint16_t distance, uint32_t firstColourPixel, uint32_t firstGrayPixel);

// Enlargement by the linear factor n = integer root of `areaFactor`: each
// pixel n times, each line n times. Colour (scan mode above 2) repeats pixel
// j; gray (scan mode 2) repeats byte j + 1, so a line is read up to two bytes
// past its pixels. Other modes write no pixels, only repeat the output line.
// False, with nothing written, when n is 0 or odd.
struct EnlargeGeometry {
    uint8_t ScanMode = 0;
    uint32_t Channels = 1;
    uint32_t SampleBits = 8;
    uint32_t InBytesPerLine = 0;
};
bool EnlargeLines(uint8_t* out, const uint8_t* in, uint16_t lines, uint16_t outPixels, uint8_t areaFactor,
                  const EnlargeGeometry& geometry);
// The same enlargement across only: each of the `lines` lines once, its
// pixels repeated as EnlargeLines repeats them, the lines as far apart as
// EnlargeLines' are (its n repeats of a line are this line).
bool EnlargeAcross(uint8_t* out, const uint8_t* in, uint16_t lines, uint16_t outPixels, uint8_t areaFactor,
                   const EnlargeGeometry& geometry);
uint8_t EnlargeFactor(uint8_t areaFactor);

// The background raster's byte count for a scan (0 for lineart and halftone,
// which read none); `rasterLines` 0 reads as 1 and is written back so.
uint32_t BackgroundRasterBytes(uint16_t lineWidth300, uint16_t xResolution, uint8_t scanMode, uint8_t paperSource,
                               uint8_t& rasterLines);

}  // namespace kestrel
