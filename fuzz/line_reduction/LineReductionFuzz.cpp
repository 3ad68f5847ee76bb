// The reduction of 8-bit lines, fast against plain: random lines of random
// geometry through ScaleLinesX (apart and in place), AverageLinesX and the
// vertical averaging, each compared byte for byte with the plain reference
// of the core tests (one sample at a time, 64-bit sums and a division).
//
// Input: an operation, its geometry, then the line bytes.
#include <algorithm>
#include <vector>

#include "FuzzInput.h"
#include "LineFunctions.h"
#include "LineResampling.h"
#include "ReductionReference.h"

namespace {

using kestrel::reference::ReferenceX;
using kestrel::reference::ReferenceY;

// Sizes up to a few hundred pixels, factors up to about 20.
void Horizontal(orvfuzz::FuzzInput& in) {
    const uint32_t spp = in.Bit() ? 3 : 1;
    const uint32_t inPixels = 2 + (uint32_t(in.U8()) << 1 | in.Bit());
    const uint32_t outPixels = 2 + in.U8() % std::max(1u, inPixels - 2);
    if (outPixels >= inPixels) return;
    const uint32_t lines = 1 + in.U8() % 3;
    const bool colourRule = in.Bit();  // AverageLinesX's colour sums start at the second pixel
    const size_t inLine = size_t(inPixels) * spp, outLine = size_t(outPixels) * spp;
    const std::vector<uint8_t> source = in.Bytes(inLine * lines);
    std::vector<uint8_t> expected(outLine * lines);
    const uint32_t first = colourRule && spp == 3 ? 1 : 0;
    for (uint32_t l = 0; l < lines; ++l)
        for (uint32_t c = 0; c < spp; ++c)
            ReferenceX(&source[l * inLine], &expected[l * outLine], inPixels, outPixels, spp, c, first);
    if (first == 1 || (colourRule && spp == 1)) {
        std::vector<uint8_t> out(outLine * lines);
        FUZZ_CHECK(kestrel::AverageLinesX(out.data(), source.data(), spp, lines, uint16_t(outPixels),
                                          uint16_t(inPixels)));
        FUZZ_CHECK(out == expected);
        return;
    }
    std::vector<uint8_t> apart(outLine * lines);
    kestrel::ScaleLinesX(inPixels, outPixels, source.data(), apart.data(), spp, lines, kestrel::kScaleReduce);
    FUZZ_CHECK(apart == expected);
    std::vector<uint8_t> inPlace = source;
    kestrel::ScaleLinesX(inPixels, outPixels, inPlace.data(), inPlace.data(), spp, lines, kestrel::kScaleReduce);
    FUZZ_CHECK(std::equal(expected.begin(), expected.end(), inPlace.begin()));
}

void Vertical(orvfuzz::FuzzInput& in) {
    // Reductions only (fewer lines out than in): more lines out is not what this code is for.
    const uint32_t source = 1 + in.U8() % 80, target = in.U8() % source, samples = 1 + in.U8() % 40;
    std::vector<std::vector<uint8_t>> lines;
    while (lines.size() < source) lines.push_back(in.Bytes(samples));
    const auto expected = ReferenceY(lines, source, target);
    kestrel::AverageYState state;
    FUZZ_CHECK(kestrel::InitAverageY(state, source, target, 8, 1, samples));
    std::vector<std::vector<uint8_t>> got;
    for (size_t l = 0; l < lines.size(); ++l) {
        std::vector<uint8_t> line = lines[l], out(samples);
        uint8_t* into = l % 2 ? line.data() : out.data();
        if (kestrel::AverageLineY(state, line.data(), into)) got.emplace_back(into, into + samples);
    }
    FUZZ_CHECK(got == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::FuzzInput in(data, size);
    if (in.U8() % 2 == 0)
        Horizontal(in);
    else
        Vertical(in);
    return 0;
}
