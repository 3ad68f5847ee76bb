// The second model family's delivery of its ring's slots, natively, beside the
// line-at-a-time delivery it replaced. Both work two full slots of the 8 MiB
// ring (six slots of whole lines) of a letter page's window as the family's
// planner sets it, the unit's lines rendered before the clock starts:
// - slot by slot (the driver's ReadScan, bench/common/FamilyRing.h): at 1200
//   dpi the lines are repaired for the stagger in the ring once the lines
//   after them are in (CorrectPixelStagger), then each whole slot is
//   enlarged k x k into the enlargement buffer and its lines averaged across
//   and down;
// - line at a time: each device line copied into a small ring of the stagger
//   distance + 1 lines and repaired there, enlarged alone, averaged.
// Each path's lines must be those the plain rules make of the unit's lines
// (FamilyRing.h's Rule); the table also gives each path's work buffers.
// Times are this thread's processor time, the fastest of the runs.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "BenchTiming.h"
#include "FamilyRing.h"

namespace {

using kestrel::ScanPathPlan;

constexpr uint32_t kSlotsWorked = 2;

// The same lines one device line at a time, the stagger repaired in a small
// ring of its own; `buffer` receives the work buffers' bytes.
uint32_t LineAtATime(const benchfamily::Ring& ring, kestrel::FamilySlotLines& lines, std::vector<uint8_t>& out,
                     size_t& buffer) {
    const ScanPathPlan& plan = ring.plan;
    const uint32_t bpl = plan.deviceBytesPerLine;
    const uint32_t kept = kestrel::kStaggerDistance + 1, channels = ring.channels;
    const uint32_t first = channels == 3 ? kestrel::kStaggerFirstColourPixel : kestrel::kStaggerFirstGrayPixel;
    std::vector<uint8_t> stagger(size_t(kept) * bpl + benchfamily::kSlack);
    lines.StartPage();
    uint32_t produced = 0;
    const uint32_t delay = plan.stagger ? kestrel::kStaggerDistance : 0;
    for (uint32_t m = 0; m < ring.workedLines() + delay; ++m) {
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
                           "line buffers", "slot buffers", "as the rules"});
    bool asRules = true;
    for (const benchfamily::Row& r : benchfamily::kRows) {
        benchfamily::Ring ring;
        kestrel::FamilySlotLines single;
        if (!benchfamily::MakeRing(r, kSlotsWorked, ring) || !single.Prepare(ring.plan, 1)) {
            std::fprintf(stderr, "%s: no window or no work buffers\n", r.name);
            return 1;
        }
        const ScanPathPlan& plan = ring.plan;
        const size_t outBytes = size_t(ring.callerLinesAtMost()) * plan.callerBytesPerLine;
        std::vector<uint8_t> bySlot(outBytes + benchfamily::kSlack), byLine(outBytes + benchfamily::kSlack);
        size_t lineBuffers = 0;
        uint32_t slotLines = 0, lineLines = 0;
        const double slotMs = benchtools::FastestPreparedMs(
            repeat, [&] { benchfamily::Arrive(ring); }, [&] { slotLines = benchfamily::DeliverSlots(ring, bySlot); });
        const double lineMs =
            benchtools::FastestMs(repeat, [&] { lineLines = LineAtATime(ring, single, byLine, lineBuffers); });
        const size_t slotBuffers = plan.areaFactor ? size_t(ring.slotLines) *
                                                         kestrel::EnlargeFactor(plan.areaFactor) *
                                                         plan.enlarge.BytesPerLine
                                                   : 0;
        const bool slotRule = benchfamily::AsTheRule(ring, bySlot, slotLines);
        const bool lineRule = benchfamily::AsTheRule(ring, byLine, lineLines);
        const char* verdict = slotRule && lineRule ? "yes" : slotRule ? "NO: line at a time" : lineRule ? "NO: slot by slot" : "NO: both";
        asRules = asRules && slotRule && lineRule;
        std::printf("| %s | %u x %u at %u dpi | %u x %u | %.2f ms | %.2f ms | %.1f MB | %.1f MB | %s |\n", r.name,
                    unsigned(plan.window.PixelNum), ring.workedLines(), unsigned(plan.window.XRes),
                    unsigned(plan.callerPixels), slotLines, lineMs, slotMs, lineBuffers / 1e6, slotBuffers / 1e6,
                    verdict);
    }
    std::printf("\nGoal: both deliveries give the caller's lines of the plain rules: %s\n", asRules ? "met" : "MISSED");
    return asRules ? 0 : 1;
}
