// The reduction of 8-bit lines, fast against plain: random lines of random
// geometry through ScaleLinesX (apart and in place), AverageLinesX, the
// vertical averaging and the flatbed's reduction to the window (both ways,
// either corner, lines in calls of any size), each compared byte for byte
// with the plain reference of the core tests (one sample at a time, 64-bit
// sums and a division).
//
// Input: an operation, its geometry, then the line bytes.
#include <algorithm>
#include <vector>

#include "FuzzInput.h"
#include "LineFunctions.h"
#include "LineResampling.h"
#include "ReductionReference.h"
#include "WindowReduction.h"

namespace {

using kestrel::reference::ReferenceX;
using kestrel::reference::ReferenceWindowX;
using kestrel::reference::ReferenceWindowY;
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

// Two resolutions, the unit's up to eight times the asked one, the unit's
// line up to 15 pixels past the window, as the unit scans it.
void Window(orvfuzz::FuzzInput& in) {
    const uint16_t asked = uint16_t(1 + (uint32_t(in.U8()) << 2 | in.U8() % 4));
    const uint16_t device = uint16_t(asked + 1 + (uint32_t(in.U8()) << 4 | in.U8() % 16) % (7u * asked));
    const kestrel::Corner corner = in.Bit() ? kestrel::Corner::Last : kestrel::Corner::First;
    const bool last = corner == kestrel::Corner::Last;
    const uint32_t spp = in.Bit() ? 3 : 1;
    const uint32_t outPixels = 2 + in.U8() % 120;
    const uint32_t inPixels = outPixels * device / asked + in.U8() % 16;
    const size_t inLine = size_t(inPixels) * spp, outLine = size_t(outPixels) * spp;
    const std::vector<uint8_t> source = in.Bytes(inLine * 2);
    kestrel::WindowScaleX x;
    FUZZ_CHECK(x.Prepare(inPixels, outPixels, asked, device, corner));
    std::vector<uint8_t> expected(outLine * 2);
    for (uint32_t l = 0; l < 2; ++l)
        ReferenceWindowX(&source[l * inLine], &expected[l * outLine], inPixels, outPixels, asked, device, last, spp);
    std::vector<uint8_t> apart(outLine * 2), inPlace = source;
    x.Reduce(source.data(), apart.data(), spp, 2);
    FUZZ_CHECK(apart == expected);
    x.Reduce(inPlace.data(), inPlace.data(), spp, 2);
    FUZZ_CHECK(std::equal(expected.begin(), expected.end(), inPlace.begin()));

    // Down: the same geometry on lines of a few samples, in calls of `call` lines.
    const uint32_t samples = 1 + in.U8() % 8, call = 1 + in.U8() % 9;
    std::vector<std::vector<uint8_t>> lines;
    while (lines.size() < inPixels) lines.push_back(in.Bytes(samples));
    const auto wanted = ReferenceWindowY(lines, outPixels, asked, device, last);
    kestrel::WindowScaleY y;
    FUZZ_CHECK(y.Init(inPixels, outPixels, asked, device, corner, samples, false));
    std::vector<std::vector<uint8_t>> got;
    for (uint32_t at = 0; at < inPixels; at += call) {
        const uint32_t n = std::min(call, inPixels - at);
        std::vector<uint8_t> chunk;
        for (uint32_t i = 0; i < n; ++i) chunk.insert(chunk.end(), lines[at + i].begin(), lines[at + i].end());
        chunk.resize(chunk.size() + size_t(outPixels) * samples);  // room for every line the call may finish
        const uint32_t made = y.Scale(chunk.data(), chunk.data(), n, n + outPixels);
        for (uint32_t i = 0; i < made; ++i) got.emplace_back(chunk.begin() + i * samples, chunk.begin() + (i + 1) * samples);
    }
    FUZZ_CHECK(got == wanted);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::FuzzInput in(data, size);
    switch (in.U8() % 3) {
        case 0: Horizontal(in); break;
        case 1: Vertical(in); break;
        default: Window(in); break;
    }
    return 0;
}
