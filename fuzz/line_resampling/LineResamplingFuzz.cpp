// The other models' line work on lines of any content and geometry, each in
// a buffer of exactly its size so that a step past it is seen.
//
// Input: an operation, its geometry, then the line bytes. Properties: the
// vertical and horizontal averages stay between the smallest and the largest
// value they average and their first output is the first input; reordering
// moves bytes without changing them, and inverting twice gives the line
// back; enlarged lines repeat n times; the stagger repair only copies bytes
// of the ring; refused sizes write nothing.
#include <algorithm>
#include <vector>

#include "FuzzInput.h"
#include "LineResampling.h"

namespace {

// Fills the eight bytes kept after the expected output, so that a write past the end, or any write
// by a refused call, shows up as a changed byte.
constexpr uint8_t kGuard = 0x5A;

// Feeds one line at a time through a single state, which carries the averaging from call to call.
// Source and target run from 0 to 63, and setup must accept every pair, zeros included.
void Vertical(orvfuzz::FuzzInput& in) {
    const uint32_t source = in.U8() % 64, target = in.U8() % 64, samples = 1 + in.U8() % 8;
    kestrel::AverageYState state;
    FUZZ_CHECK(kestrel::InitAverageY(state, source, target, 8, 1, samples));
    std::vector<uint8_t> out(samples);
    const bool reduction = source > 1 && target < source;
    uint32_t produced = 0, lines = 0;
    // The range widens over all lines fed so far and is never reset, so it bounds an average
    // whichever of those lines went into it.
    uint8_t low = 255, high = 0;
    while (!in.Empty() && lines < 200) {
        const std::vector<uint8_t> line = in.Bytes(samples);
        for (uint8_t v : line) low = std::min(low, v), high = std::max(high, v);
        const bool wrote = kestrel::AverageLineY(state, line.data(), out.data());
        if (lines == 0 && reduction) FUZZ_CHECK(wrote && out == line);
        if (wrote) {
            ++produced;
            if (reduction)
                for (uint8_t v : out) FUZZ_CHECK(v >= low && v <= high);
        }
        ++lines;
    }
    // Within the first source lines, the line passed through at the start may come on top of the
    // target count: with source 4 and target 2, four lines may give three outputs, not four.
    if (reduction && lines <= source) FUZZ_CHECK(produced <= target + 1);
}

void Horizontal(orvfuzz::FuzzInput& in) {
    const uint32_t channels = in.Bit() ? 3 : 1;
    const uint16_t inPixels = in.U8() % 80, outPixels = in.U8() % 80;
    const uint32_t lines = 1 + in.U8() % 3;
    const std::vector<uint8_t> source = in.Bytes(size_t(inPixels) * channels * lines);
    const bool valid = inPixels > 1 && outPixels > 0 && outPixels <= inPixels;
    // A refused geometry expects no output at all, so the buffer is then guard bytes only.
    const size_t outBytes = valid ? size_t(outPixels) * channels * lines : 0;
    std::vector<uint8_t> out(outBytes + 8, kGuard);
    FUZZ_CHECK(kestrel::AverageLinesX(out.data(), source.data(), channels, lines, outPixels, inPixels) == valid);
    for (size_t i = outBytes; i < out.size(); ++i) FUZZ_CHECK(out[i] == kGuard);
    if (!valid) return;
    for (uint32_t line = 0; line < lines; ++line)
        for (uint32_t c = 0; c < channels; ++c) {
            // The range is taken per line and per channel, so a value mixed in from a neighbouring
            // channel or line can fall outside it.
            uint8_t low = 255, high = 0;
            for (uint32_t p = 0; p < inPixels; ++p) {
                const uint8_t v = source[(size_t(line) * inPixels + p) * channels + c];
                low = std::min(low, v), high = std::max(high, v);
            }
            const size_t first = size_t(line) * outPixels * channels + c;
            FUZZ_CHECK(out[first] == source[size_t(line) * inPixels * channels + c]);
            for (uint32_t p = 0; p < outPixels; ++p) {
                const uint8_t v = out[first + size_t(p) * channels];
                FUZZ_CHECK(v >= low && v <= high);
            }
        }
}

void Reorder(orvfuzz::FuzzInput& in) {
    const uint32_t pixels = in.U8() % 40, channels = 1 + in.U8() % 3, bits = in.Bit() ? 8 : 1;
    // Chosen independently of pixels and channels, so a line may be shorter or longer than its
    // pixels need, and the data may end inside a line. The call must still succeed.
    const uint32_t bytesPerLine = in.U8() % 130;
    std::vector<uint8_t> data = in.Rest();
    const std::vector<uint8_t> before = data;
    FUZZ_CHECK(kestrel::ConvertLineOrder(data.data(), uint32_t(data.size()), bytesPerLine, pixels, channels, bits));
    std::vector<uint8_t> a = before, b = data;
    // One-bit single-channel data is inverted, which changes byte values, so the sorted comparison
    // below cannot hold; a second pass must restore the original instead.
    if (bits == 1 && channels == 1) {
        FUZZ_CHECK(kestrel::ConvertLineOrder(data.data(), uint32_t(data.size()), bytesPerLine, pixels, 1, 1));
        FUZZ_CHECK(data == before);
        return;
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    FUZZ_CHECK(a == b);
}

void Enlarge(orvfuzz::FuzzInput& in) {
    kestrel::EnlargeGeometry g;
    g.ScanMode = in.U8() % 5;
    g.Channels = g.ScanMode > 2 ? 3 : 1;
    const uint8_t area = in.U8() % 70;
    const uint16_t outPixels = in.U8() % 60;
    const uint16_t lines = 1 + in.U8() % 3;
    const uint32_t n = kestrel::EnlargeFactor(area);
    // A zero or odd factor must be refused.
    const bool valid = n != 0 && n % 2 == 0;
    // An input line holds its pixels and the two bytes gray reads past them.
    const uint32_t inPixels = n ? (outPixels / n + 1) : 1;
    g.InBytesPerLine = inPixels * g.Channels + 2;
    const std::vector<uint8_t> source = in.Bytes(size_t(g.InBytesPerLine) * lines);
    const size_t lineBytes = size_t(g.Channels) * outPixels;
    // Every input line yields n output lines.
    const size_t outBytes = valid ? lineBytes * n * lines : 0;
    std::vector<uint8_t> out(outBytes + 8, kGuard);
    FUZZ_CHECK(kestrel::EnlargeLines(out.data(), source.data(), lines, outPixels, area, g) == valid);
    for (size_t i = outBytes; i < out.size(); ++i) FUZZ_CHECK(out[i] == kGuard);
    if (!valid || g.ScanMode < 2) return;
    for (uint32_t line = 0; line < lines * n; ++line)
        FUZZ_CHECK(std::equal(out.begin() + line * lineBytes, out.begin() + (line + 1) * lineBytes,
                              out.begin() + (line - line % n) * lineBytes));
}

void Stagger(orvfuzz::FuzzInput& in) {
    kestrel::StaggerGeometry ring;
    ring.RingLines = 1 + in.U8() % 12;
    ring.Channels = in.Bit() ? 3 : 1;
    ring.Pixels = in.U8() % 20;
    ring.BytesPerLine = ring.Pixels * ring.Channels;
    const uint16_t distance = in.U8() % 14;
    const uint32_t firstColour = in.U8() % 3, firstGray = in.U8() % 3;
    std::vector<uint8_t> data = in.Bytes(size_t(ring.RingLines) * ring.BytesPerLine);
    ring.RingBase = data.data();
    // Sorted for the binary search at the end, and copied before the first call because the repair
    // works in place.
    std::vector<uint8_t> seen = data;
    std::sort(seen.begin(), seen.end());
    kestrel::StaggerState state;
    uint32_t at = 0;
    for (int call = 0; call < 6 && !in.Empty(); ++call) {
        const uint32_t lines = 1 + in.U8() % ring.RingLines;
        // Cuts the batch at the ring's end so that no call runs over it: with 5 ring lines, at 3
        // and 4 lines wanted, only 2 are passed.
        const uint32_t fit = std::min(lines, ring.RingLines - at);
        const bool ok = kestrel::CorrectPixelStagger(state, ring, data.data() + size_t(at) * ring.BytesPerLine, fit,
                                                     distance, firstColour, firstGray);
        FUZZ_CHECK(ok == (distance < ring.RingLines));
        if (!ok) return;
        at = (at + fit) % ring.RingLines;
    }
    // Tests membership, not equal counts, because copying may duplicate some bytes and overwrite
    // others. It holds across several calls, since copies of copies are still original values.
    for (uint8_t v : data) FUZZ_CHECK(std::binary_search(seen.begin(), seen.end(), v));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::FuzzInput in(data, size);
    // This choice and the order of reads in each operation fix the input layout; changing either
    // gives saved inputs another meaning.
    switch (in.U8() % 5) {
        case 0: Vertical(in); break;
        case 1: Horizontal(in); break;
        case 2: Reorder(in); break;
        case 3: Enlarge(in); break;
        default: Stagger(in); break;
    }
    return 0;
}
