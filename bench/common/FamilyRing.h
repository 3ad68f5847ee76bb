// The second model family's ring for the benches (kestrel_lines,
// family_slots): a letter page's window as the family's planner sets it, the
// unit's lines rendered into the 8 MiB ring of six slots before the clock
// starts, the slots delivered as the driver's ReadScan delivers them, and the
// caller's lines those slots must give by the plain rules.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FamilySlotLines.h"
#include "LineResampling.h"
#include "PageRenderer.h"
#include "ReductionReference.h"
#include "ScanPathPlan.h"
#include "TestPage.h"

namespace benchfamily {

constexpr uint32_t kScanBuffer = 8388608, kSlots = 6;  // the family's ring
constexpr uint32_t kSlack = 100;                       // bytes past a buffer's last line

struct Row {
    const char* name;
    kestrel::ScanPathVariant variant;
    uint8_t mode, source;
    uint16_t dpi;
    uint8_t glassMode;
};

// Letter windows through each kind of line work: enlargement by 2 to 8 with
// and without averaging, the 1200 dpi stagger with and without the cuts.
inline const Row kRows[] = {
    {"feeder colour 300: 150 dpi, x2, averaged", kestrel::ScanPathVariant::Model7, 4, 1, 300, 0},
    {"feeder colour 200: 150 dpi, x4, averaged", kestrel::ScanPathVariant::Model7, 4, 1, 200, 0},
    {"feeder colour 800: 150 dpi, x8, averaged", kestrel::ScanPathVariant::Model7, 4, 1, 800, 0},
    {"feeder colour 1200: 150 dpi, x8, copied", kestrel::ScanPathVariant::Model7, 4, 1, 1200, 0},
    {"feeder gray 1200: 300 dpi, x4, averaged", kestrel::ScanPathVariant::Model7, 2, 1, 1200, 0},
    {"feeder gray 1200 (model 13): 200 dpi, x6, averaged", kestrel::ScanPathVariant::Model13, 2, 1, 1200, 0},
    {"glass colour 1200: destaggered", kestrel::ScanPathVariant::Model7, 4, 0, 1200, 1},
    {"glass gray 1200: destaggered, averaged within the cuts", kestrel::ScanPathVariant::Model7, 2, 0, 1200, 1},
};

struct Ring {
    kestrel::ScanPathPlan plan;
    uint32_t channels = 1;
    uint32_t slotLines = 0;     // device lines a slot holds
    uint32_t slots = 0;         // slots delivered
    uint32_t lines = 0;         // device lines rendered: those slots and the lines the stagger repair reads after them
    std::vector<uint8_t> unit;  // the unit's lines as they arrive, in the ring's bytes
    // The work buffers, made once a page (StartScan), outside the clock.
    std::vector<uint8_t> scanBuffer;
    kestrel::FamilySlotLines delivery;

    uint32_t workedLines() const { return slots * slotLines; }
    double unitBytes() const { return double(workedLines()) * plan.deviceBytesPerLine; }
    // At most the slots' lines repeated, averaged down to fewer.
    uint32_t callerLinesAtMost() const {
        const uint32_t k = std::max<uint32_t>(1, kestrel::EnlargeFactor(plan.areaFactor));
        return std::min<uint32_t>(workedLines() * k, plan.callerLines);
    }
};

// False when the planner gives the row no window or the work buffers cannot be had.
inline bool MakeRing(const Row& r, uint32_t slots, Ring& ring) {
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
    ring.channels = w.ScanMode >= 3 ? 3 : 1;
    const uint32_t bpl = ring.plan.deviceBytesPerLine;
    ring.slotLines = std::min<uint32_t>(kScanBuffer / bpl / kSlots, w.LineNum);
    ring.slots = slots;
    const uint32_t after = ring.plan.stagger ? kestrel::kStaggerDistance : 0;
    ring.lines = std::min<uint32_t>(slots * ring.slotLines + after, w.LineNum);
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
    ring.scanBuffer.assign(ring.unit.size(), 0);
    return ring.delivery.Prepare(ring.plan, std::min<uint32_t>(ring.slotLines, w.LineNum));
}

// The unit's READs into the scan buffer (not the driver's line work).
inline void Arrive(Ring& ring) {
    std::memcpy(ring.scanBuffer.data(), ring.unit.data(), size_t(ring.lines) * ring.plan.deviceBytesPerLine);
}

// The slots to the caller as the driver's ReadScan delivers them (device/
// ScannerModel7Scan.cpp): at 1200 dpi the lines repaired for the stagger in
// the ring (CorrectPixelStagger) once the lines after them are in, then each
// slot taken whole (FamilySlotLines: the enlargement of the slot at once) and
// its lines worked until it is used up. Returns the caller's lines given.
inline uint32_t DeliverSlots(Ring& ring, std::vector<uint8_t>& out) {
    const kestrel::ScanPathPlan& plan = ring.plan;
    const uint32_t bpl = plan.deviceBytesPerLine;
    ring.delivery.StartPage();
    if (plan.stagger) {
        kestrel::StaggerState stagger;
        kestrel::StaggerGeometry geometry;
        geometry.RingBase = ring.scanBuffer.data();
        geometry.RingLines = ring.slotLines * kSlots;
        geometry.BytesPerLine = bpl;
        geometry.Pixels = plan.window.PixelNum;
        geometry.Channels = ring.channels;
        kestrel::CorrectPixelStagger(stagger, geometry, ring.scanBuffer.data(), ring.workedLines(),
                                     kestrel::kStaggerDistance, kestrel::kStaggerFirstColourPixel,
                                     kestrel::kStaggerFirstGrayPixel);
    }
    uint32_t produced = 0;
    for (uint32_t slot = 0; slot < ring.slots; ++slot) {
        if (!ring.delivery.TakeSlot(ring.scanBuffer.data() + size_t(slot) * ring.slotLines * bpl, ring.slotLines))
            return produced;
        while (produced < plan.callerLines && ring.delivery.NextLine(&out[size_t(produced) * plan.callerBytesPerLine]))
            ++produced;
    }
    return produced;
}

// The caller's lines of the delivered slots as the plain rules make them from
// the unit's lines: the stagger repaired (every second pixel taken from the
// line the stagger distance on), each pixel and line repeated k x k (gray repeats the byte after the pixel's own), averaged
// across (colour sums from the second pixel) and down sample by sample
// (ReductionReference.h), without resampling the line copied.
inline std::vector<uint8_t> Rule(const Ring& ring) {
    const kestrel::ScanPathPlan& plan = ring.plan;
    const uint32_t bpl = plan.deviceBytesPerLine, channels = ring.channels;
    const uint32_t k = kestrel::EnlargeFactor(plan.areaFactor);
    const uint32_t callerBpl = uint32_t(plan.callerPixels) * channels;
    const uint32_t firstStaggered = channels == 3 ? kestrel::kStaggerFirstColourPixel : kestrel::kStaggerFirstGrayPixel;
    std::vector<std::vector<uint8_t>> across;
    for (uint32_t m = 0; m < ring.workedLines(); ++m) {
        std::vector<uint8_t> line(&ring.unit[size_t(m) * bpl], &ring.unit[size_t(m + 1) * bpl]);
        if (plan.stagger)
            for (uint32_t j = firstStaggered; j < plan.window.PixelNum; j += 2)
                for (uint32_t c = 0; c < channels; ++c)
                    line[size_t(j) * channels + c] = ring.unit[size_t(m + kestrel::kStaggerDistance) * bpl + j * channels + c];
        uint32_t pixels = plan.rescale ? plan.resampleInputPixels() : plan.window.PixelNum;
        std::vector<uint8_t> wide(line.begin() + size_t(plan.rescale ? plan.leftCut : 0) * channels, line.end());
        if (k) {
            pixels = plan.enlarge.Pixels;
            wide.assign(size_t(pixels) * channels, 0);
            for (uint32_t px = 0; px < pixels; ++px)
                for (uint32_t c = 0; c < channels; ++c)
                    wide[size_t(px) * channels + c] = channels == 3 ? line[size_t(px / k) * 3 + c] : line[px / k + 1];
        }
        for (uint32_t i = 0; i < std::max(k, 1u); ++i) {
            std::vector<uint8_t> out(callerBpl);
            if (!plan.rescale)
                std::copy_n(wide.begin(), std::min<size_t>(callerBpl, size_t(pixels) * channels), out.begin());
            else
                for (uint32_t c = 0; c < channels; ++c)
                    kestrel::reference::ReferenceX(wide.data(), out.data(), pixels, plan.callerPixels, channels, c,
                                                   channels == 3 ? 1 : 0);
            across.push_back(std::move(out));
        }
    }
    if (plan.rescale) across = kestrel::reference::ReferenceY(across, plan.resampleInputLines(), plan.callerLines);
    if (across.size() > plan.callerLines) across.resize(plan.callerLines);
    std::vector<uint8_t> bytes;
    for (const std::vector<uint8_t>& line : across) bytes.insert(bytes.end(), line.begin(), line.end());
    return bytes;
}

// Whether `lines` caller's lines at `out` are those of the rules.
inline bool AsTheRule(const Ring& ring, const std::vector<uint8_t>& out, uint32_t lines) {
    const std::vector<uint8_t> expected = Rule(ring);
    return lines > 0 && expected.size() == size_t(lines) * ring.plan.callerBytesPerLine &&
           std::equal(expected.begin(), expected.end(), out.begin());
}

}  // namespace benchfamily
