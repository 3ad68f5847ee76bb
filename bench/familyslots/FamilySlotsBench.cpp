// The second model family's delivery of its ring's slots, natively, beside the
// line-at-a-time delivery it replaced. Both work two full slots of the 8 MiB
// ring (six slots of whole lines) of a letter page's window as the family's
// planner sets it, the unit's lines rendered before the clock starts:
// - slot by slot (the driver's ReadScan): at 1200 dpi a slot is repaired for
//   the stagger in the ring once the next slot is in (CorrectPixelStagger),
//   then the whole slot is enlarged k x k into the enlargement buffer and its
//   lines averaged across and down;
// - line at a time: each device line copied into a small ring of the stagger
//   distance + 1 lines and repaired there, enlarged alone, averaged.
// Both must give the same bytes; the table also gives each path's work
// buffers. Times are this thread's processor time, the fastest of the runs.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "BenchTiming.h"
#include "FamilySlotLines.h"
#include "LineResampling.h"
#include "PageRenderer.h"
#include "ScanPathPlan.h"
#include "TestPage.h"

namespace {

using kestrel::ScanPathPlan;
using kestrel::ScanPathVariant;

constexpr uint32_t kScanBuffer = 8388608, kSlots = 6;
constexpr uint32_t kSlotsWorked = 2;
constexpr uint32_t kSlack = 100;

struct Row {
    const char* name;
    ScanPathVariant variant;
    uint8_t mode, source;
    uint16_t dpi;
    uint8_t glassMode;
};

const Row kRows[] = {
    {"feeder colour 300: 150 dpi, x2, averaged", ScanPathVariant::Model7, 4, 1, 300, 0},
    {"feeder colour 200: 150 dpi, x4, averaged", ScanPathVariant::Model7, 4, 1, 200, 0},
    {"feeder colour 1200: 150 dpi, x8, copied", ScanPathVariant::Model7, 4, 1, 1200, 0},
    {"feeder gray 1200: 300 dpi, x4, averaged", ScanPathVariant::Model7, 2, 1, 1200, 0},
    {"feeder gray 1200 (model 13): 200 dpi, x6, averaged", ScanPathVariant::Model13, 2, 1, 1200, 0},
    {"glass colour 1200: destaggered", ScanPathVariant::Model7, 4, 0, 1200, 1},
    {"glass gray 1200: destaggered, averaged within the cuts", ScanPathVariant::Model7, 2, 0, 1200, 1},
};

struct Ring {
    ScanPathPlan plan;
    uint32_t channels = 1;
    uint32_t slotLines = 0;
    uint32_t lines = 0;        // device lines rendered: the slots worked and the next one
    std::vector<uint8_t> unit;  // the unit's lines as they arrive
};

bool MakeRing(const Row& r, Ring& ring) {
    orv::LldScanParameter caller{};
    caller.ScanMode = r.mode;
    caller.Source = r.source;
    caller.BitsPerPixel = r.mode == 4 ? 24 : 8;
    caller.XRes = caller.YRes = r.dpi;
    caller.PixelNum = uint16_t(uint32_t(r.dpi) * 17 / 2 / 8 * 8);  // 8.5 inch
    caller.LineNum = uint16_t(std::min<uint32_t>(uint32_t(r.dpi) * 11, 0xFFF0));
    kestrel::PrepareScanPath(ring.plan, caller, false);
    kestrel::ScanPathUnit unit;
    unit.variant = r.variant;
    unit.glassMode = r.glassMode;
    unit.alignment = 8;
    if (kestrel::PlanScanPath(ring.plan, unit) != kestrel::PlanResult::Ready) return false;
    const orv::LldScanParameter& w = ring.plan.window;
    ring.channels = w.ScanMode == 4 ? 3 : 1;
    const uint32_t bpl = ring.plan.deviceBytesPerLine;
    ring.slotLines = kScanBuffer / bpl / kSlots;
    ring.lines = std::min<uint32_t>((kSlotsWorked + 1) * ring.slotLines, w.LineNum);
    plt470sim::ScanWindow window;
    window.xResolution = window.yResolution = w.XRes;
    window.width = uint32_t(w.PixelNum) * 1200 / w.XRes;
    window.length = uint32_t(w.LineNum) * 1200 / w.XRes;
    window.composition = ring.channels == 3 ? plt470sim::Composition::Colour : plt470sim::Composition::Gray;
    window.bitDepth = 8;
    window.bytesPerLine = bpl;
    window.lineCount = w.LineNum;
    ring.unit = plt470sim::renderLines(plt470sim::TestPage::instance(), window, plt470sim::Side::Front, 0, ring.lines);
    ring.unit.resize(size_t(kSlots) * ring.slotLines * bpl + kSlack);
    return true;
}

// The caller's lines of the slots worked, slot by slot; `buffer` receives the work buffers' bytes.
// The work buffers are made once a page (StartScan), outside the clock.
uint32_t SlotBySlot(const Ring& ring, kestrel::FamilySlotLines& lines, std::vector<uint8_t>& scanBuffer,
                    std::vector<uint8_t>& out, size_t& buffer) {
    const ScanPathPlan& plan = ring.plan;
    const uint32_t bpl = plan.deviceBytesPerLine, worked = kSlotsWorked * ring.slotLines;
    std::memcpy(scanBuffer.data(), ring.unit.data(), size_t(ring.lines) * bpl);  // the unit's READs
    lines.StartPage();
    kestrel::StaggerState stagger;
    kestrel::StaggerGeometry geometry;
    geometry.RingBase = scanBuffer.data();
    geometry.RingLines = ring.slotLines * kSlots;
    geometry.BytesPerLine = bpl;
    geometry.Pixels = plan.window.PixelNum;
    geometry.Channels = ring.channels;
    if (plan.stagger)
        kestrel::CorrectPixelStagger(stagger, geometry, scanBuffer.data(), worked, kestrel::kStaggerDistance,
                                     kestrel::kStaggerFirstColourPixel, kestrel::kStaggerFirstGrayPixel);
    uint32_t produced = 0;
    for (uint32_t slot = 0; slot < kSlotsWorked; ++slot) {
        lines.TakeSlot(scanBuffer.data() + size_t(slot) * ring.slotLines * bpl, ring.slotLines);
        while (produced < plan.callerLines && lines.NextLine(&out[size_t(produced) * plan.callerBytesPerLine]))
            ++produced;
    }
    buffer = plan.areaFactor ? size_t(ring.slotLines) * kestrel::EnlargeFactor(plan.areaFactor) *
                                   plan.enlarge.BytesPerLine
                             : 0;
    return produced;
}

// The same lines one device line at a time, the stagger repaired in a small ring of its own.
uint32_t LineAtATime(const Ring& ring, kestrel::FamilySlotLines& lines, std::vector<uint8_t>& out, size_t& buffer) {
    const ScanPathPlan& plan = ring.plan;
    const uint32_t bpl = plan.deviceBytesPerLine, worked = kSlotsWorked * ring.slotLines;
    const uint32_t kept = kestrel::kStaggerDistance + 1, channels = ring.channels;
    const uint32_t first = channels == 3 ? kestrel::kStaggerFirstColourPixel : kestrel::kStaggerFirstGrayPixel;
    std::vector<uint8_t> stagger(size_t(kept) * bpl + kSlack);
    lines.StartPage();
    uint32_t produced = 0;
    const uint32_t delay = plan.stagger ? kestrel::kStaggerDistance : 0;
    for (uint32_t m = 0; m < worked + delay; ++m) {
        const uint8_t* line = &ring.unit[size_t(m) * bpl];
        if (plan.stagger) {
            std::memcpy(&stagger[size_t(m % kept) * bpl], line, bpl);
            if (m < delay) continue;
            uint8_t* trail = &stagger[size_t((m - delay) % kept) * bpl];
            const uint8_t* lead = &stagger[size_t(m % kept) * bpl];
            for (uint32_t j = first; j < plan.window.PixelNum; j += 2)
                std::memcpy(trail + size_t(j) * channels, lead + size_t(j) * channels, channels);
            line = trail;
        }
        lines.TakeSlot(line, 1);
        while (produced < plan.callerLines && lines.NextLine(&out[size_t(produced) * plan.callerBytesPerLine]))
            ++produced;
    }
    buffer = plan.areaFactor ? size_t(kestrel::EnlargeFactor(plan.areaFactor)) * plan.enlarge.BytesPerLine : 0;
    if (plan.stagger) buffer += stagger.size();
    return produced;
}

}  // namespace

int main() {
    const int repeat = benchtools::Repeat();
    std::printf("the second family's delivery of two slots of its 8 MiB ring (a letter page's window), processor "
                "time, fastest of %d runs\n\n",
                repeat);
    benchtools::TableHead({"window", "unit's lines", "caller's lines", "line at a time", "slot by slot",
                           "line buffers", "slot buffers", "same bytes"});
    bool same = true;
    for (const Row& r : kRows) {
        Ring ring;
        if (!MakeRing(r, ring)) {
            std::fprintf(stderr, "%s: no window\n", r.name);
            return 1;
        }
        const ScanPathPlan& plan = ring.plan;
        const uint32_t k = plan.areaFactor ? kestrel::EnlargeFactor(plan.areaFactor) : 1;
        const size_t outBytes = size_t(std::min<uint32_t>(kSlotsWorked * ring.slotLines * k, plan.callerLines)) *
                                plan.callerBytesPerLine;
        std::vector<uint8_t> bySlot(outBytes + kSlack), byLine(outBytes + kSlack);
        std::vector<uint8_t> scanBuffer(ring.unit.size());
        size_t slotBuffers = 0, lineBuffers = 0;
        uint32_t slotLines = 0, lineLines = 0;
        kestrel::FamilySlotLines slots, single;
        if (!slots.Prepare(plan, ring.slotLines) || !single.Prepare(plan, 1)) {
            std::fprintf(stderr, "%s: no work buffers\n", r.name);
            return 1;
        }
        const double slotMs = benchtools::FastestMs(
            repeat, [&] { slotLines = SlotBySlot(ring, slots, scanBuffer, bySlot, slotBuffers); });
        const double lineMs =
            benchtools::FastestMs(repeat, [&] { lineLines = LineAtATime(ring, single, byLine, lineBuffers); });
        const bool rowSame = slotLines == lineLines && bySlot == byLine;
        same = same && rowSame;
        std::printf("| %s | %u x %u at %u dpi | %u x %u | %.2f ms | %.2f ms | %.1f MB | %.1f MB | %s |\n", r.name,
                    unsigned(plan.window.PixelNum), kSlotsWorked * ring.slotLines, unsigned(plan.window.XRes),
                    unsigned(plan.callerPixels), slotLines, lineMs, slotMs, lineBuffers / 1e6, slotBuffers / 1e6,
                    rowSame ? "yes" : "NO");
    }
    std::printf("\nGoal: both deliveries give the same bytes: %s\n", same ? "met" : "MISSED");
    return same ? 0 : 1;
}
