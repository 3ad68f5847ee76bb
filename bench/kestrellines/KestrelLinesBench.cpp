// kestrel's line work on whole pages, natively: what ReadScan does to the
// unit's lines before the caller gets them (horizontal and vertical
// reduction in place, binarising or packing, the copy into the caller's
// buffer, smoothing), 64 lines a call as kestrel_read_bench reads them. The
// unit's lines are the simulated unit's rendering of its test page, made
// before the clock starts; each page is worked through BENCH_REPEAT times
// (default 5) and the fastest run counts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "LineFunctions.h"
#include "PageRenderer.h"
#include "TestPage.h"

namespace {

using plt470sim::Composition;

constexpr uint32_t kLinesPerCall = 64;
constexpr uint8_t kBinariseThreshold = 128;  // as the flatbed model binarises
constexpr uint16_t kDeviceDpi = 300;

struct Page {
    const char* name;
    const char* work;
    uint16_t dpi;            // asked for
    uint16_t deviceDpi;      // scanned at
    uint32_t pixels, lines;  // asked for
    uint32_t devicePixels, deviceLines;
    Composition composition;
    uint8_t depth;  // bits per sample the unit delivers
    enum Output { Copy, Binarise, Nibbles } output;
};

// Letter pages (8.5 x 11 inch) as the read benchmark and the demo scan them.
const Page kPages[] = {
    {"300 dpi colour", "copy, smooth", 300, 300, 2544, 3300, 2544, 3300, Composition::Colour, 8, Page::Copy},
    {"600 dpi gray", "copy, smooth", 600, 600, 5096, 6600, 5096, 6600, Composition::Gray, 8, Page::Copy},
    {"200 dpi gray", "reduce x and y, copy, smooth", 200, 300, 1696, 2200, 2552, 3300, Composition::Gray, 8,
     Page::Copy},
    {"200 dpi colour", "reduce x and y, copy, smooth", 200, 300, 1696, 2200, 2552, 3300, Composition::Colour, 8,
     Page::Copy},
    {"200 dpi gray 16-bit", "reduce x and y (16-bit)", 200, 300, 1696, 2200, 2552, 3300, Composition::Gray, 16,
     Page::Copy},
    {"300 dpi lineart", "binarise", 300, 300, 2544, 3300, 2544, 3300, Composition::Gray, 8, Page::Binarise},
    {"300 dpi 4-bit gray", "pack nibbles", 300, 300, 2544, 3300, 2544, 3300, Composition::Gray, 8, Page::Nibbles},
};

uint32_t Samples(const Page& p) { return p.composition == Composition::Colour ? 3 : 1; }
uint32_t SampleBytes(const Page& p) { return p.depth > 8 ? 2 : 1; }
uint32_t DeviceBytesPerLine(const Page& p) { return p.devicePixels * Samples(p) * SampleBytes(p); }
uint32_t CallerBytesPerLine(const Page& p) { return p.pixels * Samples(p) * SampleBytes(p); }
uint32_t DeliveredBytesPerLine(const Page& p) {
    if (p.output == Page::Binarise) return (p.pixels + 7) / 8;
    if (p.output == Page::Nibbles) return (p.pixels + 1) / 2;
    return CallerBytesPerLine(p);
}

// The unit's lines of the page, as its image READs deliver them.
std::vector<uint8_t> DeviceLines(const Page& p) {
    plt470sim::ScanWindow window;
    window.xResolution = window.yResolution = p.deviceDpi;
    window.width = p.devicePixels * 1200 / p.deviceDpi;
    window.length = p.deviceLines * 1200 / p.deviceDpi;
    window.composition = p.composition;
    window.bitDepth = p.depth;
    window.bytesPerLine = DeviceBytesPerLine(p);
    window.lineCount = p.deviceLines;
    return plt470sim::renderLines(plt470sim::TestPage::instance(), window, plt470sim::Side::Front, 0, p.deviceLines);
}

// One page from the unit's lines to the caller's buffer; the lines are worked in place.
void ReadPage(const Page& p, std::vector<uint8_t>& ring, std::vector<uint8_t>& out) {
    const bool reduce = p.pixels != p.devicePixels;
    const uint32_t deviceBpl = DeviceBytesPerLine(p), callerBpl = CallerBytesPerLine(p);
    const uint32_t deliveredBpl = DeliveredBytesPerLine(p);
    kestrel::LineScalerY scaleY;
    if (reduce)
        scaleY.Init(p.deviceLines, p.lines, p.depth > 8 ? 16 : 8, Samples(p) * SampleBytes(p), deviceBpl, callerBpl);
    uint32_t delivered = 0;
    for (uint32_t line = 0; line < p.deviceLines; line += kLinesPerCall) {
        uint8_t* chunk = ring.data() + size_t(line) * deviceBpl;
        uint32_t count = std::min(kLinesPerCall, p.deviceLines - line);
        if (reduce) {
            if (p.depth > 8)
                kestrel::ScaleLinesX16(p.devicePixels, p.pixels, reinterpret_cast<const uint16_t*>(chunk),
                                       reinterpret_cast<uint16_t*>(chunk), Samples(p), count, kestrel::kScaleReduce);
            else
                kestrel::ScaleLinesX(p.devicePixels, p.pixels, chunk, chunk, Samples(p), count, kestrel::kScaleReduce);
            count = scaleY.Scale(chunk, chunk, count);
        }
        count = std::min(count, p.lines - delivered);
        uint8_t* target = out.data() + size_t(delivered) * deliveredBpl;
        if (p.output == Page::Copy) {
            std::memcpy(target, chunk, size_t(count) * callerBpl);
            if (p.depth == 8)
                kestrel::SmoothLines(target, count, callerBpl, p.composition == Composition::Colour ? 4 : 2);
        } else {
            for (uint32_t i = 0; i < count; ++i) {
                const uint8_t* source = chunk + size_t(i) * callerBpl;
                if (p.output == Page::Binarise)
                    kestrel::BinarizeLine(target + size_t(i) * deliveredBpl, source, kBinariseThreshold, p.pixels);
                else
                    kestrel::PackNibbleLine(target + size_t(i) * deliveredBpl, source, p.pixels);
            }
        }
        delivered += count;
    }
    scaleY.Free();
    if (delivered != p.lines) std::fprintf(stderr, "%s: %u lines delivered of %u\n", p.name, delivered, p.lines);
}

}  // namespace

int main() {
    const char* repeatText = std::getenv("BENCH_REPEAT");
    const int repeat = repeatText && std::atoi(repeatText) > 0 ? std::atoi(repeatText) : 5;
    std::printf("kestrel line work per page (ReadScan's share, %u lines a call), fastest of %d runs\n\n", kLinesPerCall,
                repeat);
    std::printf("| page | work | unit's lines | bytes delivered | time | MB/s delivered |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const Page& p : kPages) {
        const std::vector<uint8_t> device = DeviceLines(p);
        std::vector<uint8_t> ring(device.size());
        std::vector<uint8_t> out(size_t(p.lines) * DeliveredBytesPerLine(p));
        double best = 1e30;
        for (int run = 0; run < repeat; ++run) {
            std::memcpy(ring.data(), device.data(), device.size());  // the unit's READs, not timed
            const auto start = std::chrono::steady_clock::now();
            ReadPage(p, ring, out);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            best = std::min(best, took.count());
        }
        char unitLines[48];
        std::snprintf(unitLines, sizeof unitLines, "%u x %u", p.devicePixels, p.deviceLines);
        std::printf("| %s | %s | %s | %zu | %.2f ms | %.0f |\n", p.name, p.work, unitLines, out.size(), best * 1e3,
                    out.size() / best / 1e6);
    }
    return 0;
}
