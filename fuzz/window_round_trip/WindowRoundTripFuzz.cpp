// The SET WINDOW data from kestrel's scan parameters to the simulated unit,
// which reads them as the unit does; and the unit's own window encoding read
// back.
//
// Input: the 69-byte LldScanParameter record, the unit's halftone pattern
// count and the three colour percentages; then a second window in the
// unit's terms. Properties: a window the unit takes carries exactly what the
// caller asked for (resolutions, the area in 1/1200 inch, composition and
// depth, bytes per line and lines, percentages, the sides); a window it
// refuses breaks one of its stated rules (also a glass window reaching past
// the glass); the unit's window encodes and decodes to itself.
#include <cstring>

#include "FuzzInput.h"
#include "ScanWindow.h"
#include "WindowDescriptor.h"

namespace {

using plt470sim::Composition;

bool UnitResolution(uint16_t dpi) {
    return dpi == 75 || dpi == 150 || dpi == 300 || dpi == 600 || dpi == 1200 || (dpi > 1200 && dpi <= 4800);
}

bool UnitDepth(uint8_t composition, uint8_t depth) {
    switch (composition) {
    case 0:
    case 1:
        return depth == 1 || depth == 8;
    case 2:
        return depth == 4 || depth == 8 || depth == 12 || depth == 16;
    case 5:
        return depth == 8 || depth == 12 || depth == 16;
    default:
        return false;
    }
}

// Bits of a delivered pixel for a composition and depth the unit takes.
unsigned PixelBits(uint8_t composition, uint8_t depth) {
    const unsigned sample = depth > 8 ? 16 : depth;
    return composition <= 1 ? 1 : composition == 2 ? sample : 3 * sample;
}

void KestrelToUnit(orvfuzz::FuzzInput& in) {
    orv::LldScanParameter p;
    const std::vector<uint8_t> record = in.Bytes(sizeof p);
    std::memcpy(&p, record.data(), sizeof p);
    const uint8_t patterns = in.U8();
    kestrel::ColorPercent percent;
    percent.red = in.U16();
    percent.green = in.U16();
    percent.blue = in.U16();

    const kestrel::WindowData data = kestrel::BuildWindowData(p, patterns, percent);
    plt470sim::WindowError error{};
    const auto window = plt470sim::decodeWindow(plt470sim::Bytes(data.begin(), data.end()), error);

    static const uint8_t kComposition[] = {0, 1, 2, 2, 5};
    const uint8_t composition = p.ScanMode < 5 ? kComposition[p.ScanMode] : p.ScanMode;
    const uint8_t depth = p.BitsPerPixel == 24                             ? 8
                          : (p.BitsPerPixel == 16 || p.BitsPerPixel == 48) ? 12
                                                                           : p.BitsPerPixel;
    const uint32_t bytesPerLine = uint32_t(p.PixelNum) * p.BitsPerPixel / 8;
    const uint32_t lines = uint32_t(p.LineNum) * (p.Source == 4 ? 2 : 1);
    bool takes = UnitDepth(composition, depth) && UnitResolution(p.XRes) && UnitResolution(p.YRes) &&
                 bytesPerLine != 0 && lines != 0 && uint64_t(bytesPerLine) * 8 / PixelBits(composition, depth) <= 65536;
    // A glass window reaches no further than the glass: 10368 x 14032 (1/1200 inch).
    const bool feeder = p.Source == 1 || p.Source == 4 || p.Source == 5 || (p.WindowByte42 & 0x80);
    if (takes && !feeder) {
        const uint64_t pixels = uint64_t(bytesPerLine) * 8 / PixelBits(composition, depth);
        const uint64_t sideLines = p.Source == 4 ? lines / 2 : lines;
        takes = 4ull * p.Left + pixels * 1200 / p.XRes <= 10368 && 4ull * p.Top + sideLines * 1200 / p.YRes <= 14032;
    }
    FUZZ_CHECK(bool(window) == takes);
    if (!window) return;
    FUZZ_CHECK(window->xResolution == p.XRes && window->yResolution == p.YRes);
    FUZZ_CHECK(window->left == 4u * p.Left && window->top == 4u * p.Top && window->width == 4u * p.Width &&
               window->length == 4u * p.Length);
    FUZZ_CHECK(uint8_t(window->composition) == composition && window->bitDepth == depth);
    FUZZ_CHECK(window->bytesPerLine == bytesPerLine && window->lineCount == lines);
    FUZZ_CHECK(window->twoSided() == (p.Source == 4));
    FUZZ_CHECK(window->feeder == (p.Source == 1 || p.Source == 4 || p.Source == 5 || (p.WindowByte42 & 0x80)));
    FUZZ_CHECK(window->negative == (p.Negative != 0));
    FUZZ_CHECK(window->brightness == uint8_t(p.Brightness + 128) && window->contrast == uint8_t(p.Contrast + 128));
    FUZZ_CHECK(window->percent[0] == percent.red && window->percent[1] == percent.green &&
               window->percent[2] == percent.blue);
    // BackScan alone (0x04) is the lamp-removal page's own front pass; the
    // back-side pass is BackScan with direction 1 (0x24).
    FUZZ_CHECK(window->backSide() == (p.BackScan == 1 && p.BackScanDirection == 1));
}

void UnitToUnit(orvfuzz::FuzzInput& in) {
    plt470sim::ScanWindow w;
    w.xResolution = in.U16();
    w.yResolution = in.U16();
    w.left = in.U32();
    w.top = in.U32();
    w.width = in.U32();
    w.length = in.U32();
    w.brightness = in.U8();
    w.threshold = in.U8();
    w.contrast = in.U8();
    static const Composition kKinds[] = {Composition::Lineart, Composition::Halftone, Composition::Gray,
                                         Composition::Colour};
    w.composition = kKinds[in.U8() % 4];
    w.bitDepth = in.U8();
    w.negative = in.Bit();
    w.feeder = in.Bit();
    w.flags = in.U8();
    w.source = in.U8();
    w.bytesPerLine = in.U32() & 0xFFFFFF;
    w.lineCount = in.U32() & 0xFFFFFF;
    for (auto& percent : w.percent) percent = in.U16();

    plt470sim::WindowError error{};
    const auto back = plt470sim::decodeWindow(w.encode(), error);
    if (!back) return;
    FUZZ_CHECK(back->xResolution == w.xResolution && back->yResolution == w.yResolution);
    FUZZ_CHECK(back->left == w.left && back->top == w.top && back->width == w.width && back->length == w.length);
    FUZZ_CHECK(back->composition == w.composition && back->bitDepth == w.bitDepth && back->negative == w.negative);
    FUZZ_CHECK(back->feeder == w.feeder && back->flags == w.flags && back->source == w.source);
    FUZZ_CHECK(back->bytesPerLine == w.bytesPerLine && back->lineCount == w.lineCount);
    FUZZ_CHECK(std::memcmp(back->percent, w.percent, sizeof w.percent) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::FuzzInput in(data, size);
    KestrelToUnit(in);
    UnitToUnit(in);
    return 0;
}
