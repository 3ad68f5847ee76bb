// The second family's scan path planner on any caller's parameters and unit.
//
// Input: the caller's 69-byte parameter record, the variant, glass mode,
// low-resolution flag, alignment unit and mode steps. Properties: a window
// is ready only for a resolution in 1..1200, with a device line of at least
// one byte, every size inside its field, a pixel count on the alignment
// unit (the low-resolution unit on top), the device resolution of the
// table's row; with resampling the averaged page has at least the caller's
// lines, and the edge cuts never take more than the line. One input in three
// plans model 15's window instead.
#include <cstring>

#include "FuzzInput.h"
#include "ScanPathPlan.h"

// Model 15: a window for every resolution but 0 and the glass modes that
// name none; the device resolution of its row in both directions, sizes
// inside their fields, the cuts leaving a line and, where the line is only
// copied or reduced, the caller's pixels whenever the cuts could give way.
static void CheckModel15(const orv::LldScanParameter& caller, kestrel::ScanPathUnit unit, bool twoTables) {
    unit.variant = kestrel::ScanPathVariant::Model15;
    kestrel::Model15Plan plan;
    kestrel::PrepareModel15Scan(plan, caller, twoTables);
    const kestrel::PlanResult result = kestrel::PlanModel15Scan(plan, unit);
    if (caller.XRes == 0) {
        FUZZ_CHECK(result == kestrel::PlanResult::BadResolution);
        return;
    }
    if (result != kestrel::PlanResult::Ready) return;
    const orv::LldScanParameter& w = plan.window;
    FUZZ_CHECK(w.XRes == plan.choice.device && w.YRes == w.XRes && w.XRes != 0);
    FUZZ_CHECK(plan.choice.factor == 0);
    FUZZ_CHECK(plan.deviceBytesPerLine > 0 && plan.deviceBytesPerLine == uint32_t(w.PixelNum) * w.BitsPerPixel / 8);
    FUZZ_CHECK(plan.scaleInputPixels() > 0 && plan.scaleInputLines() > 0);
    FUZZ_CHECK(plan.cutLeft <= 1 && plan.cutRight <= 16);
    if (plan.scale.x == kestrel::kScaleReduce || plan.scale.x == kestrel::kScaleCopyTrimmed)
        FUZZ_CHECK(plan.scaleInputPixels() >= plan.callerPixels || plan.cutLeft + plan.cutRight == 0);
    FUZZ_CHECK(plan.stagger == (w.XRes == 1200 && w.ScanMode >= 2));
    if (caller.ScanMode == 0) FUZZ_CHECK(plan.lineart && w.ScanMode == 2 && w.BitsPerPixel == 8);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::FuzzInput in(data, size);
    const std::vector<uint8_t> raw = in.Bytes(sizeof(orv::LldScanParameter));
    orv::LldScanParameter caller;
    std::memcpy(&caller, raw.data(), sizeof caller);
    kestrel::ScanPathUnit unit;
    unit.variant = in.U8() & 1 ? kestrel::ScanPathVariant::Model13 : kestrel::ScanPathVariant::Model7;
    unit.glassMode = in.U8() % 4;
    unit.lowResolution = in.Bit();
    unit.alignment = in.U8();
    for (uint8_t& s : unit.modeSteps) s = in.U8();
    const bool twoTables = in.Bit();
    if (in.U8() % 3 == 0) {
        CheckModel15(caller, unit, twoTables);
        return 0;
    }

    kestrel::ScanPathPlan plan;
    kestrel::PrepareScanPath(plan, caller, twoTables);
    const uint16_t requested = plan.window.XRes;
    const kestrel::PlanResult result = kestrel::PlanScanPath(plan, unit);
    if (requested == 0 || requested > 1200) {
        FUZZ_CHECK(result == kestrel::PlanResult::BadResolution);
        return 0;
    }
    FUZZ_CHECK(result != kestrel::PlanResult::BadResolution);
    if (result != kestrel::PlanResult::Ready) return 0;
    const orv::LldScanParameter& w = plan.window;
    FUZZ_CHECK(plan.deviceBytesPerLine > 0);
    FUZZ_CHECK(plan.deviceBytesPerLine == uint32_t(w.PixelNum) * w.BitsPerPixel / 8);
    FUZZ_CHECK(w.XRes == plan.choice.device && w.YRes == w.XRes);
    const uint32_t align = unit.alignment ? unit.alignment : 1;
    const bool widened = w.XRes == 75 && caller.Source != 1 && caller.Source != 4 && unit.lowResolution;
    FUZZ_CHECK((w.PixelNum - (widened ? align : 0)) % align == 0);
    FUZZ_CHECK(plan.areaFactor == plan.choice.factor * plan.choice.factor);
    if (plan.areaFactor) FUZZ_CHECK(plan.enlarge.BytesPerLine == uint32_t(plan.enlarge.Pixels) * w.BitsPerPixel / 8);
    if (plan.rescale) FUZZ_CHECK(plan.resampleInputLines() >= plan.callerLines);
    FUZZ_CHECK(plan.leftCut + plan.rightCut <= 18);
    if (plan.rescale && !plan.areaFactor) FUZZ_CHECK(plan.leftCut + plan.rightCut <= w.PixelNum);
    if (caller.ScanMode == 0) FUZZ_CHECK(plan.lineartActive() && w.ScanMode == 2 && w.BitsPerPixel == 8);
    return 0;
}
