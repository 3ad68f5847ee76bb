// kestrel's line work on whole pages, natively: what ReadScan does to the
// unit's lines before the caller gets them (horizontal and vertical
// reduction in place, binarising or packing, the copy into the caller's
// buffer, smoothing), 64 lines a call as kestrel_read_bench reads them. The
// unit's lines are the simulated unit's rendering of its test page, made
// before the clock starts; each page is worked through BENCH_REPEAT times
// (default 5) and the fastest run counts, on the vector path kestrel.dll
// takes on this processor, the host's widest, SSE4.1 (processors without
// AVX2) and SSE2 (every processor the DLL runs on); the goals are judged on
// the DLL's path. Each path's output is held to the page as the plain rules
// make it. Times are this thread's processor time, so that they stay those
// of the work while other programs share the machine's cores.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "FamilyRing.h"
#include "LineFunctions.h"
#include "LineResampling.h"
#include "PageRenderer.h"
#include "ReductionReference.h"
#include "ScanPathPlan.h"
#include "TestPage.h"
#include "WindowReduction.h"

namespace {

using plt470sim::Composition;

constexpr uint32_t kLinesPerCall = 64;
constexpr uint8_t kBinariseThreshold = 128;  // as the flatbed model binarises
constexpr uint16_t kDeviceDpi = 300;
constexpr double kGoalMBps = 800;  // the reduction's bytes delivered per second (10^6)

using benchtools::FastestMs;

struct Page {
    const char* name;
    const char* work;
    uint16_t dpi;            // asked for
    uint16_t deviceDpi;      // scanned at
    uint32_t pixels, lines;  // asked for
    uint32_t devicePixels, deviceLines;
    Composition composition;
    uint8_t depth;  // bits per sample the unit delivers
    enum Output { Copy, Binarise, Nibbles, ReduceOnly } output;
};

// Letter pages (8.5 x 11 inch) as the read benchmark and the demo scan them.
const Page kPages[] = {
    {"300 dpi colour", "copy, smooth", 300, 300, 2544, 3300, 2544, 3300, Composition::Colour, 8, Page::Copy},
    {"600 dpi gray", "copy, smooth", 600, 600, 5096, 6600, 5096, 6600, Composition::Gray, 8, Page::Copy},
    {"200 dpi gray", "reduce x and y, copy, smooth", 200, 300, 1696, 2200, 2552, 3300, Composition::Gray, 8,
     Page::Copy},
    {"200 dpi colour", "reduce x and y, copy, smooth", 200, 300, 1696, 2200, 2552, 3300, Composition::Colour, 8,
     Page::Copy},
    {"200 dpi gray", "reduce x and y", 200, 300, 1696, 2200, 2552, 3300, Composition::Gray, 8, Page::ReduceOnly},
    {"200 dpi colour", "reduce x and y", 200, 300, 1696, 2200, 2552, 3300, Composition::Colour, 8,
     Page::ReduceOnly},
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

// Where a call's reduced lines stay in the ring (ReduceOnly): their first
// byte and count.
struct Kept {
    size_t at;
    uint32_t lines;
};

// One page from the unit's lines to the caller's buffer; the lines are worked in place.
void ReadPage(const Page& p, std::vector<uint8_t>& ring, std::vector<uint8_t>& out, std::vector<Kept>& kept) {
    kept.clear();
    const bool reduce = p.pixels != p.devicePixels;
    const uint32_t deviceBpl = DeviceBytesPerLine(p), callerBpl = CallerBytesPerLine(p);
    const uint32_t deliveredBpl = DeliveredBytesPerLine(p);
    // The unit delivers a glass window with its corner last both ways.
    kestrel::WindowScaleX scaleX;
    kestrel::WindowScaleY scaleY;
    if (reduce) {
        scaleX.Prepare(p.devicePixels, p.pixels, p.dpi, p.deviceDpi, kestrel::Corner::Last);
        scaleY.Init(p.deviceLines, p.lines, p.dpi, p.deviceDpi, kestrel::Corner::Last, callerBpl / SampleBytes(p),
                    p.depth > 8);
    }
    uint32_t delivered = 0;
    for (uint32_t line = 0; line < p.deviceLines; line += kLinesPerCall) {
        uint8_t* chunk = ring.data() + size_t(line) * deviceBpl;
        uint32_t count = std::min(kLinesPerCall, p.deviceLines - line);
        if (reduce) {
            if (p.depth > 8)
                scaleX.Reduce16(reinterpret_cast<const uint16_t*>(chunk), reinterpret_cast<uint16_t*>(chunk),
                                Samples(p), count);
            else
                scaleX.Reduce(chunk, chunk, Samples(p), count);
            count = scaleY.Scale(chunk, chunk, count, count * deviceBpl / callerBpl);
        }
        count = std::min(count, p.lines - delivered);
        uint8_t* target = out.data() + size_t(delivered) * deliveredBpl;
        if (p.output == Page::ReduceOnly) {
            // The reduced lines stay in the ring, where ReadScan copies them from.
            kept.push_back({size_t(line) * deviceBpl, count});
        } else if (p.output == Page::Copy) {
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

// The page as the plain rules make it, to hold each path's output to:
// every line reduced across to the window sample by sample and the lines
// down (ReductionReference.h: 64-bit sums and a division), then smoothed,
// binarised or packed as the rules of LineFunctions.h say, each from an
// untouched copy of the line.
namespace rule {

template <typename Sample>
std::vector<std::vector<Sample>> Lines(const Page& p, const std::vector<uint8_t>& device) {
    const uint32_t samples = Samples(p), inSamples = p.devicePixels * samples, outSamples = p.pixels * samples;
    std::vector<std::vector<Sample>> lines(p.deviceLines);
    for (uint32_t y = 0; y < p.deviceLines; ++y) {
        std::vector<Sample> line(inSamples);
        std::memcpy(line.data(), &device[size_t(y) * DeviceBytesPerLine(p)], size_t(inSamples) * sizeof(Sample));
        if (p.pixels == p.devicePixels) {
            lines[y] = std::move(line);
            continue;
        }
        lines[y].resize(outSamples);
        kestrel::reference::ReferenceWindowX(line.data(), lines[y].data(), p.devicePixels, p.pixels, p.dpi, p.deviceDpi,
                                             true, samples);
    }
    if (p.lines == p.deviceLines) return lines;
    return kestrel::reference::ReferenceWindowY(lines, p.lines, p.dpi, p.deviceDpi, true);
}

// Gray: a sample from the second to the third from the end takes 1-6-1 of
// its neighbours and itself (/ 8) when its neighbours differ by less than
// 10; colour: each channel of a pixel from the second to the third from the
// end alike, when the neighbours' 3R + 6G + B differ by less than 100.
void Smooth(std::vector<uint8_t>& line, bool colour) {
    const std::vector<uint8_t> o = line;
    if (!colour) {
        for (size_t k = 1; k + 3 <= o.size(); ++k)
            if (std::abs(int(o[k - 1]) - int(o[k + 1])) < 10) line[k] = uint8_t((o[k - 1] + o[k + 1] + 6 * o[k]) / 8);
        return;
    }
    const size_t pixels = o.size() / 3;
    auto weight = [&](size_t px) { return 3 * o[3 * px] + 6 * o[3 * px + 1] + o[3 * px + 2]; };
    for (size_t k = 1; pixels >= 3 && k + 3 <= pixels; ++k)
        if (std::abs(weight(k - 1) - weight(k + 1)) < 100)
            for (size_t c = 0; c < 3; ++c)
                line[3 * k + c] = uint8_t((o[3 * (k - 1) + c] + o[3 * (k + 1) + c] + 6 * o[3 * k + c]) / 8);
}

// The bytes the caller gets (ReduceOnly: those the ring holds).
std::vector<uint8_t> Delivered(const Page& p, const std::vector<uint8_t>& device) {
    std::vector<uint8_t> bytes;
    if (p.depth > 8) {
        for (const std::vector<uint16_t>& line : Lines<uint16_t>(p, device)) {
            const size_t at = bytes.size();
            bytes.resize(at + line.size() * 2);
            std::memcpy(&bytes[at], line.data(), line.size() * 2);
        }
        return bytes;
    }
    for (std::vector<uint8_t>& line : Lines<uint8_t>(p, device)) {
        if (p.output == Page::Copy) Smooth(line, p.composition == Composition::Colour);
        if (p.output == Page::Copy || p.output == Page::ReduceOnly) {
            bytes.insert(bytes.end(), line.begin(), line.end());
        } else if (p.output == Page::Binarise) {
            // One bit a pixel, the first in the top bit, set below the threshold.
            std::vector<uint8_t> bits(DeliveredBytesPerLine(p), 0);
            for (uint32_t x = 0; x < p.pixels; ++x)
                if (line[x] < kBinariseThreshold) bits[x / 8] |= uint8_t(0x80 >> (x % 8));
            bytes.insert(bytes.end(), bits.begin(), bits.end());
        } else {
            // Two pixels a byte, the first in the high nibble: each value's top four bits.
            std::vector<uint8_t> nibbles(DeliveredBytesPerLine(p), 0);
            for (uint32_t x = 0; x < p.pixels; ++x) nibbles[x / 2] |= uint8_t(x % 2 ? line[x] >> 4 : line[x] & 0xF0);
            bytes.insert(bytes.end(), nibbles.begin(), nibbles.end());
        }
    }
    return bytes;
}

}  // namespace rule

// The other device models' line work, each beside a plain 64-bit reference
// written from the rules alone (the averaging's is the core tests' own,
// device/core/tests/ReductionReference.h); both must give the same bytes.
namespace other {

constexpr uint32_t kPixels = 2544, kLines = 3300;  // letter at 300 dpi
constexpr uint32_t kAveragePixels = 1696, kAverageLines = 2200;  // to 200 dpi

uint32_t Channels(Composition c) { return c == Composition::Colour ? 3 : 1; }

void AverageCore(const std::vector<uint8_t>& in, uint32_t channels, uint32_t, std::vector<uint8_t>& out) {
    const uint32_t bpl = kPixels * channels, outBpl = kAveragePixels * channels;
    kestrel::AverageYState state;
    kestrel::InitAverageY(state, kLines, kAverageLines, 8, channels, bpl);
    std::vector<uint8_t> line(bpl);
    uint32_t produced = 0;
    for (uint32_t y = 0; y < kLines && produced < kAverageLines; ++y)
        if (kestrel::AverageLineY(state, &in[size_t(y) * bpl], line.data()))
            kestrel::AverageLinesX(&out[size_t(produced++) * outBpl], line.data(), channels, 1, kAveragePixels,
                                   kPixels);
}

// The plain reference of the core tests: the lines averaged down, then each
// line's pixels (colour sums from the second pixel).
void AverageReference(const std::vector<uint8_t>& in, uint32_t channels, uint32_t, std::vector<uint8_t>& out) {
    const uint32_t bpl = kPixels * channels, outBpl = kAveragePixels * channels;
    std::vector<std::vector<uint8_t>> lines(kLines);
    for (uint32_t y = 0; y < kLines; ++y) lines[y].assign(&in[size_t(y) * bpl], &in[size_t(y + 1) * bpl]);
    const auto averaged = kestrel::reference::ReferenceY(lines, kLines, kAverageLines);
    for (uint32_t y = 0; y < kAverageLines && y < averaged.size(); ++y)
        for (uint32_t c = 0; c < channels; ++c)
            kestrel::reference::ReferenceX(averaged[y].data(), &out[size_t(y) * outBpl], kPixels, kAveragePixels,
                                           channels, c, channels == 3 ? 1 : 0);
}

kestrel::EnlargeGeometry EnlargeOf(uint32_t channels) {
    kestrel::EnlargeGeometry g;
    g.ScanMode = channels == 3 ? 4 : 2;
    g.Channels = channels;
    g.InBytesPerLine = kPixels * channels;
    return g;
}

// Enlarges the first 1/n of the page's pixels and lines back to the page's size.
void EnlargeCore(const std::vector<uint8_t>& in, uint32_t channels, uint32_t n, std::vector<uint8_t>& out) {
    kestrel::EnlargeLines(out.data(), in.data(), uint16_t(kLines / n), uint16_t(kPixels), uint8_t(n * n),
                          EnlargeOf(channels));
}

void EnlargeReference(const std::vector<uint8_t>& in, uint32_t channels, uint32_t n, std::vector<uint8_t>& out) {
    const uint32_t bpl = kPixels * channels;
    for (uint32_t y = 0; y < kLines / n * n; ++y)
        for (uint32_t px = 0; px < kPixels; ++px)
            for (uint32_t c = 0; c < channels; ++c) {
                // Gray repeats the byte after the pixel's own.
                const size_t from = size_t(y / n) * bpl + (channels == 3 ? size_t(px / n) * 3 + c : px / n + 1);
                out[size_t(y) * bpl + size_t(px) * channels + c] = in[from];
            }
}

void ReorderCore(const std::vector<uint8_t>& in, uint32_t channels, uint32_t, std::vector<uint8_t>& out) {
    out = in;
    kestrel::ConvertLineOrder(out.data(), uint32_t(out.size()), kPixels * channels, kPixels, channels, 8);
}

void ReorderReference(const std::vector<uint8_t>& in, uint32_t channels, uint32_t, std::vector<uint8_t>& out) {
    const size_t bpl = size_t(kPixels) * channels;
    for (size_t y = 0; y < kLines; ++y)
        for (size_t px = 0; px < kPixels; ++px)
            for (size_t c = 0; c < channels; ++c) out[y * bpl + px * channels + c] = in[y * bpl + c * kPixels + px];
}

constexpr uint32_t kRingLines = 6 * 64, kStagger = 8;

// The page goes through a ring of six 64-line slots as the reading thread
// fills it; each slot is repaired when the slot after it has arrived.
void DestaggerCore(const std::vector<uint8_t>& in, uint32_t channels, uint32_t, std::vector<uint8_t>& out) {
    const uint32_t bpl = kPixels * channels;
    std::vector<uint8_t> ring(size_t(kRingLines) * bpl + 100);
    kestrel::StaggerGeometry g{ring.data(), kRingLines, bpl, kPixels, channels};
    kestrel::StaggerState state;
    const uint32_t slot = kRingLines / 6;
    auto fill = [&](uint32_t stream) {
        std::memcpy(&ring[size_t(stream % kRingLines) * bpl], &in[size_t(stream) * bpl], size_t(slot) * bpl);
    };
    fill(0);
    const uint32_t slots = kLines / slot - 1;
    for (uint32_t k = 0; k < slots; ++k) {
        fill((k + 1) * slot);
        uint8_t* at = &ring[size_t((k * slot) % kRingLines) * bpl];
        kestrel::CorrectPixelStagger(state, g, at, slot, kStagger, 1, 1);
        std::memcpy(&out[size_t(k) * slot * bpl], at, size_t(slot) * bpl);
    }
}

void DestaggerReference(const std::vector<uint8_t>& in, uint32_t channels, uint32_t, std::vector<uint8_t>& out) {
    const uint32_t bpl = kPixels * channels, slot = kRingLines / 6;
    const uint32_t lines = (kLines / slot - 1) * slot;
    for (uint32_t y = 0; y < lines; ++y)
        for (uint32_t px = 0; px < kPixels; ++px) {
            const uint32_t from = px % 2 == 1 ? y + kStagger : y;
            std::memcpy(&out[size_t(y) * bpl + px * channels], &in[size_t(from) * bpl + px * channels], channels);
        }
}

bool Run(int repeat) {
    bool allSame = true;
    struct Entry {
        const char* work;
        uint32_t n;
        void (*core)(const std::vector<uint8_t>&, uint32_t, uint32_t, std::vector<uint8_t>&);
        void (*reference)(const std::vector<uint8_t>&, uint32_t, uint32_t, std::vector<uint8_t>&);
    };
    const Entry entries[] = {
        {"average 300 to 200 dpi (model 1)", 1, AverageCore, AverageReference},
        {"enlarge by 2", 2, EnlargeCore, EnlargeReference},
        {"enlarge by 4", 4, EnlargeCore, EnlargeReference},
        {"reorder planes to pixels", 1, ReorderCore, ReorderReference},
        {"destagger (8 lines, ring of 6 x 64)", 1, DestaggerCore, DestaggerReference},
    };
    std::printf("\nthe other models' line work on a letter page at 300 dpi, fastest of %d runs, beside a plain "
                "64-bit reference\n\n",
                repeat);
    std::printf("| work | page | core | reference | same bytes |\n|---|---|---|---|---|\n");
    for (Composition composition : {Composition::Gray, Composition::Colour}) {
        const uint32_t channels = Channels(composition);
        plt470sim::ScanWindow window;
        window.xResolution = window.yResolution = kDeviceDpi;
        window.width = kPixels * 4;
        window.length = kLines * 4;
        window.composition = composition;
        window.bitDepth = 8;
        window.bytesPerLine = kPixels * channels;
        window.lineCount = kLines;
        std::vector<uint8_t> page = plt470sim::renderLines(plt470sim::TestPage::instance(), window,
                                                           plt470sim::Side::Front, 0, kLines);
        page.resize(page.size() + 100);  // the ring's spare bytes
        for (const Entry& e : entries) {
            std::vector<uint8_t> a(size_t(kLines) * kPixels * channels + 100), b(a.size());
            const double best[2] = {FastestMs(repeat, [&] { e.core(page, channels, e.n, a); }) / 1e3,
                                    FastestMs(repeat, [&] { e.reference(page, channels, e.n, b); }) / 1e3};
            a.resize(size_t(kLines) * kPixels * channels);
            b.resize(a.size());
            const bool same = a == b;
            std::printf("| %s | %s | %.2f ms | %.2f ms | %s |\n", e.work,
                        channels == 3 ? "colour" : "gray", best[0] * 1e3, best[1] * 1e3, same ? "yes" : "NO");
            if (!same) std::fprintf(stderr, "%s: the core and the reference differ\n", e.work);
            allSame = allSame && same;
        }
    }
    return allSame;
}

}  // namespace other

// The second model family's delivery of one slot of its ring by the driver's
// own line work (FamilySlotLines, as its ReadScan calls it: the slot enlarged
// at once, its lines averaged across and down; at 1200 dpi the stagger
// repaired in the ring first). Windows and cuts come from the family's
// planner for a letter page; the slot is the one the model's 8 MiB ring of
// six slots holds. The unit's bytes must be worked far faster than USB 2.0
// carries them (about 40 MB/s).
namespace family {

constexpr double kUsbMBps = 40;
constexpr double kGoalFactor = 2;  // the unit's bytes worked at twice USB 2.0 or more

// False when a row misses its goal.
bool Run(int repeat, std::vector<std::string>& goals) {
    std::printf("\nthe second family's delivery of one slot of its 8 MiB ring (a letter page's window) by the driver's "
                "line work (FamilySlotLines), processor time, fastest of %d runs\n\n",
                repeat);
    benchtools::TableHead({"window", "unit's slot", "caller's lines", "time", "unit's MB/s", "MB/s delivered", "as the rules"});
    bool met = true;
    for (const benchfamily::Row& r : benchfamily::kRows) {
        benchfamily::Ring ring;
        if (!benchfamily::MakeRing(r, 1, ring)) {
            std::fprintf(stderr, "%s: no window or no work buffers\n", r.name);
            goals.push_back(std::string("- second family, ") + r.name + ": no window or no work buffers, GOAL MISSED");
            met = false;
            continue;
        }
        const kestrel::ScanPathPlan& plan = ring.plan;
        std::vector<uint8_t> out(size_t(ring.callerLinesAtMost()) * plan.callerBytesPerLine + benchfamily::kSlack);
        uint32_t lines = 0;
        const double best = benchtools::FastestPreparedMs(
                                repeat, [&] { benchfamily::Arrive(ring); },
                                [&] { lines = benchfamily::DeliverSlots(ring, out); }) /
                            1e3;
        const double unitRate = ring.unitBytes() / best / 1e6;
        const double rate = double(lines) * plan.callerBytesPerLine / best / 1e6;
        const bool asRule = benchfamily::AsTheRule(ring, out, lines);
        std::printf("| %s | %u x %u at %u dpi | %u x %u | %.2f ms | %.0f | %.0f | %s |\n", r.name,
                    unsigned(plan.window.PixelNum), ring.workedLines(), unsigned(plan.window.XRes),
                    unsigned(plan.callerPixels), lines, best * 1e3, unitRate, rate, asRule ? "yes" : "NO");
        const bool rowMet = unitRate >= kGoalFactor * kUsbMBps && asRule;
        char line[240];
        std::snprintf(line, sizeof line, "- second family, %s: the unit's bytes at %.0f MB/s%s, %s", r.name, unitRate,
                      asRule ? ", as the rules" : ", NOT AS THE RULES", rowMet ? "goal met" : "GOAL MISSED");
        goals.push_back(line);
        met = met && rowMet;
    }
    return met;
}

}  // namespace family

}  // namespace

int main() {
    const int repeat = benchtools::Repeat();
    // Everything runs on the DLL's path unless a row says otherwise.
    const orv::vectors::ScopedLimit shipped(benchtools::DllPath());
    const orv::vectors::Level dll = benchtools::DllPath(), widest = benchtools::WidestPath();
    std::printf("kestrel line work per page (ReadScan's share, %u lines a call), processor time, fastest of %d runs; "
                "%s\n\n",
                kLinesPerCall, repeat, benchtools::PathsNote().c_str());
    const std::string dllColumn = std::string("time, DLL's path (") + orv::vectors::Name(dll) + ")";
    const std::string widestColumn = std::string("host's widest (") + orv::vectors::Name(widest) + ")";
    std::vector<const char*> columns = {"page", "work", "unit's lines", "bytes delivered", dllColumn.c_str(),
                                        "MB/s delivered"};
    if (widest != dll) columns.push_back(widestColumn.c_str());
    columns.insert(columns.end(), {"SSE4.1 (no AVX2)", "SSE2 (any i686 processor)", "as the rules"});
    benchtools::TableHead(columns);
    std::vector<std::string> goals;
    bool asRules = true;
    for (const Page& p : kPages) {
        const std::vector<uint8_t> device = DeviceLines(p);
        const std::vector<uint8_t> expected = rule::Delivered(p, device);
        std::vector<uint8_t> ring(device.size());
        std::vector<uint8_t> out(size_t(p.lines) * DeliveredBytesPerLine(p));
        // The unit's READs into the ring, not timed.
        auto fill = [&] { std::memcpy(ring.data(), device.data(), device.size()); };
        std::vector<Kept> kept;
        kept.reserve(p.deviceLines / kLinesPerCall + 1);
        auto read = [&] { ReadPage(p, ring, out, kept); };
        // The paths that differ from the rules' bytes.
        std::string differ;
        auto on = [&](orv::vectors::Level path) {
            std::fill(out.begin(), out.end(), 0x5A);
            const double ms =
                benchtools::OnPath(path, [&] { return benchtools::FastestPreparedMs(repeat, fill, read) / 1e3; });
            // ReduceOnly: the lines each call left in the ring, one after the other.
            for (size_t i = 0, at = 0; p.output == Page::ReduceOnly && i < kept.size(); ++i) {
                const size_t bytes = size_t(kept[i].lines) * DeliveredBytesPerLine(p);
                std::memcpy(&out[at], &ring[kept[i].at], std::min(bytes, out.size() - at));
                at += bytes;
            }
            if (expected != out)
                differ += std::string(differ.empty() ? "" : ", ") + orv::vectors::Name(path);
            return ms;
        };
        const double best = on(dll), wide = widest == dll ? best : on(widest);
        const bool narrowOffered = orv::vectors::Offered() >= orv::vectors::Level::Sse41;
        const double narrow = narrowOffered ? on(orv::vectors::Level::Sse41) : 0;
        const double base = on(orv::vectors::Level::Base);
        char narrowTime[32] = "-";
        if (narrowOffered) std::snprintf(narrowTime, sizeof narrowTime, "%.2f ms", narrow * 1e3);
        char unitLines[48];
        std::snprintf(unitLines, sizeof unitLines, "%u x %u", p.devicePixels, p.deviceLines);
        char wideTime[32] = "";
        if (widest != dll) std::snprintf(wideTime, sizeof wideTime, " %.2f ms |", wide * 1e3);
        const double rate = out.size() / best / 1e6;
        const std::string verdict = differ.empty() ? "yes" : "NO: " + differ;
        std::printf("| %s | %s | %s | %zu | %.2f ms | %.0f |%s %s | %.2f ms | %s |\n", p.name, p.work, unitLines,
                    out.size(), best * 1e3, rate, wideTime, narrowTime, base * 1e3, verdict.c_str());
        if (!differ.empty()) std::fprintf(stderr, "%s, %s: differs from the rules on %s\n", p.name, p.work, differ.c_str());
        asRules = asRules && differ.empty();
        if (p.output == Page::ReduceOnly && p.depth == 8) {
            char line[240];
            const bool rowMet = rate >= kGoalMBps && differ.empty();
            std::snprintf(line, sizeof line, "- %s, reduce x and y: %.0f MB/s delivered on the DLL's path (%s), %s, %s",
                          p.name, rate, orv::vectors::Name(dll),
                          differ.empty() ? "as the rules on every path" : ("NOT AS THE RULES on " + differ).c_str(),
                          rowMet ? "goal met" : "GOAL MISSED");
            goals.push_back(line);
        }
    }
    const bool same = other::Run(repeat);
    const bool familyMet = family::Run(repeat, goals);
    std::printf("\nGoal (300 dpi lines reduced to 200 dpi at %.0f MB/s delivered or more; every page's bytes on "
                "every path as the rules make them; the other models' work "
                "the same bytes as its reference; the second family's slot worked at %.0f MB/s of the unit's bytes "
                "or more, %.0f times USB 2.0):\n\n",
                kGoalMBps, family::kGoalFactor * family::kUsbMBps, family::kGoalFactor);
    bool met = same && familyMet && asRules;
    for (const std::string& g : goals) {
        std::printf("%s\n", g.c_str());
        met = met && g.find("goal met") != std::string::npos;
    }
    std::printf("- the pages' line work on every path: %s\n", asRules ? "as the rules, goal met" : "NOT AS THE RULES");
    std::printf("- the other models' line work: %s\n", same ? "the same bytes, goal met" : "BYTES DIFFER");
    return met ? 0 : 1;
}
