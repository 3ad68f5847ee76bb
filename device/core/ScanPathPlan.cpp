/*
 * Turns the caller's scan parameters into the window a unit is to scan and the work its lines will
 * need afterwards. Two planners share the helpers here: PrepareScanPath then PlanScanPath, and
 * PrepareModel15Scan then PlanModel15Scan. The first half of each pair resets the plan, keeps the
 * caller's sizes and turns lineart into 8-bit gray. The second reads window.XRes as the caller's
 * resolution and later overwrites it with the device's, so it needs a fresh preparation before
 * each run. Sizes are worked in 64 bits and range-checked before they are narrowed; a result other
 * than Ready can leave the plan partly filled.
 */
#include "ScanPathPlan.h"

#include <initializer_list>

namespace kestrel {

namespace {

constexpr uint32_t kUnitsPerInch = 300;  // Width and Length are in 1/300 inch
constexpr uint16_t kLineartExtraResolution = 1200;
constexpr uint32_t kLineartExtraLines = 4;
constexpr uint32_t kLengthMargin = 3;
constexpr uint32_t kLengthMargin150 = 6;
constexpr uint16_t kExactPixelsResolution = 99;  // model 7 keeps an unchanged line unresampled only here
constexpr uint16_t kLowResolutionDevice = 75;
constexpr uint64_t kField16 = 0xFFFF;

// Any source other than 1 and 4 is planned as glass.
bool FromFeeder(uint8_t source) { return source == 1 || source == 4; }

// The unit must not be 0; PlanScanPath turns an alignment of 0 into 1 before it gets here.
uint32_t RoundedDown(uint64_t value, uint32_t unit) { return uint32_t(value / unit * unit); }

// Both plans start as the caller's copy: its size kept, the mono channel
// cleared for a record without tables.
template <typename Plan>
void TakeCallersCopy(Plan& plan, const orv::LldScanParameter& caller, bool twoTables) {
    // The reset wipes plan.window too, so `caller` must not refer to the plan's own window.
    plan = Plan();
    plan.window = caller;
    plan.callerLines = caller.LineNum;
    plan.callerPixels = caller.PixelNum;
    // This division drops a partial byte: 2481 one-bit pixels give 310. For lineart the preparing
    // functions replace it with ScanLineartAsGray's rounded-up 311.
    plan.callerBytesPerLine = uint32_t(caller.PixelNum) * caller.BitsPerPixel / 8;
    if (twoTables) plan.window.MonoChannel = 0;
}

// Lineart is scanned as 8-bit gray; the caller gets whole bytes of bits.
uint32_t ScanLineartAsGray(orv::LldScanParameter& window, const orv::LldScanParameter& caller) {
    window.ScanMode = 2;
    window.BitsPerPixel = 8;
    return (uint32_t(caller.PixelNum) * caller.BitsPerPixel + 7) / 8;
}

// A copy or an average across cannot make a line longer: where the line
// less the cuts falls short of the caller's pixels, the cuts give way, the
// right one first.
void CutsGiveWay(uint32_t& left, uint32_t& right, uint32_t linePixels, uint32_t callerPixels) {
    // Signed, since the cuts may exceed the line. With 2480 pixels, cuts of 3 and 15 and a
    // caller's 2470, 2462 are kept and 8 are missing: the right cut drops to 7 and the left stays
    // 3. If the line itself is too short, both cuts end at 0.
    const int64_t kept = int64_t(linePixels) - left - right;
    int64_t missing = kept < callerPixels ? callerPixels - kept : 0;
    for (uint32_t* cut : {&right, &left}) {
        const uint32_t given = uint32_t(missing < *cut ? missing : *cut);
        *cut -= given;
        missing -= given;
    }
}

}  // namespace

uint32_t ScanPathPlan::resampleInputPixels() const {
    // After enlargement the line is counted in enlarged pixels and the cuts play no part.
    if (areaFactor) return enlarge.Pixels;
    const uint32_t cuts = leftCut + rightCut;
    return window.PixelNum > cuts ? window.PixelNum - cuts : 0;
}

uint32_t ScanPathPlan::resampleInputLines() const {
    if (areaFactor) return enlarge.Lines;
    return window.LineNum > skipLines ? window.LineNum - skipLines : 0;
}

void PrepareScanPath(ScanPathPlan& plan, const orv::LldScanParameter& caller, bool twoTables) {
    TakeCallersCopy(plan, caller, twoTables);
    plan.leftCut = FromFeeder(caller.Source) ? kFeederLeftCut : 0;
    if (caller.ScanMode != 0) return;
    plan.lineart.Byte1 = 1;
    plan.lineart.Active = 1;
    // The window's mode is 2 from here on, so PlanScanPath treats lineart as gray, with the extra
    // alignment unit and the resampling that brings.
    plan.lineart.BytesPerLine = ScanLineartAsGray(plan.window, caller);
    plan.lineart.Pixels = caller.PixelNum;
    plan.callerBytesPerLine = plan.lineart.BytesPerLine;
    // Lines that outgrow the 16-bit field are refused by the planning that follows.
    if (caller.XRes == kLineartExtraResolution && plan.window.LineNum <= kField16 - kLineartExtraLines)
        plan.window.LineNum = uint16_t(plan.window.LineNum + kLineartExtraLines);
}

PlanResult PlanScanPath(ScanPathPlan& plan, const ScanPathUnit& unit) {
    orv::LldScanParameter& w = plan.window;
    const uint32_t r = w.XRes;
    if (r == 0 || r > kHighestResolution) return PlanResult::BadResolution;
    const bool gray = w.ScanMode == 2;
    const bool colour = w.ScanMode == 4;
    const bool glass = !FromFeeder(w.Source);
    const ScanSide side = glass ? ScanSide::Glass : colour ? ScanSide::FeederColour : ScanSide::FeederGray;
    const uint32_t align = unit.alignment ? unit.alignment : 1;
    const uint32_t bits = w.BitsPerPixel;

    bool rescale = false;
    // The mode is checked first because modeSteps has five entries; a step of 0 sets no condition
    // on the pixel count.
    if (unit.variant == ScanPathVariant::Model13 && w.ScanMode < 5) {
        const uint8_t step = unit.modeSteps[w.ScanMode];
        rescale = step != 0 && w.PixelNum % step != 0;
    }
    const ResolutionChoice c = ChooseResolution(unit.variant, uint16_t(r), side, unit.glassMode, unit.lowResolution);
    plan.choice = c;
    rescale = rescale || c.rescale;
    plan.skipLines = c.skipLines;
    plan.areaFactor = uint8_t(c.factor * c.factor);
    const bool enlarge = c.factor != 0;

    uint64_t pixels = w.PixelNum, lines = w.LineNum;
    // The added alignment unit gives the edge cuts something to take. With a unit of 16 and 300
    // dpi on both sides, 2480 pixels become 2496, and the glass cut of 15 still leaves 2481.
    if (gray) {
        rescale = true;
        pixels += align;
    }
    // The extra pixel offsets truncation. At 200 dpi, 101 pixels would give 151 units, which
    // convert back to only 100 pixels; counting 102 gives 153 units and 102 pixels.
    uint64_t width = (pixels + 1) * kUnitsPerInch / r;
    uint64_t length = (lines + 1) * kUnitsPerInch / r;
    if (enlarge) {
        // Taken from the width before the alignment step below widens it, so the enlarged size
        // follows the requested area.
        const uint64_t outPixels = (width * c.target + kUnitsPerInch / 2) / kUnitsPerInch;
        const uint64_t outLines = uint64_t(c.target) * length / kUnitsPerInch;
        if (outPixels > kField16 || outLines > kField16) return PlanResult::TooLarge;
        plan.enlarge.Pixels = uint16_t(outPixels);
        plan.enlarge.Lines = uint16_t(outLines);
        plan.enlarge.BytesPerLine = uint32_t(outPixels * bits / 8);
    }
    // Without resampling or enlargement the caller's own counts stand, and only the alignment
    // below changes them.
    if (rescale || enlarge) {
        pixels = width * c.device / kUnitsPerInch;
        lines = length * c.device / kUnitsPerInch;
    }
    // Added after the line count was derived, so the margin lengthens the window without raising
    // LineNum.
    length += r == 150 ? kLengthMargin150 : kLengthMargin;
    if (enlarge) {
        // One whole unit is added and the width rebuilt to match. At 150 dpi with a unit of 8,
        // 1000 pixels become 1008, the width 2018 and the pixels 1009, which the next rounding
        // returns to 1008.
        pixels = RoundedDown(pixels, align) + align;
        width = (pixels + 1) * kUnitsPerInch / c.device;
        pixels = (uint64_t(c.device) * width + kUnitsPerInch / 2) / kUnitsPerInch;
    }
    pixels = RoundedDown(pixels, align);
    const bool exactRule = unit.variant == ScanPathVariant::Model13 || r == kExactPixelsResolution;
    // Compared before the low-resolution unit is added below; this can also cancel the resampling
    // that gray asked for.
    if (pixels == plan.callerPixels && exactRule) rescale = false;
    if (c.device == kLowResolutionDevice && glass && unit.lowResolution) pixels += align;
    plan.rightCut = gray && glass ? kGlassGrayRightCut : 0;
    lines += c.extraLines;
    // Must come before the narrowing casts, which would otherwise wrap.
    if (pixels > kField16 || lines > kField16 || width > kField16 || length > kField16) return PlanResult::TooLarge;

    w.XRes = w.YRes = c.device;
    w.PixelNum = uint16_t(pixels);
    w.LineNum = uint16_t(lines);
    w.Width = uint16_t(width);
    w.Length = uint16_t(length);
    plan.rescale = rescale;
    plan.deviceBytesPerLine = uint32_t(pixels * bits / 8);
    plan.stagger = c.device == kStaggerResolution && w.ScanMode >= 2;
    if (plan.deviceBytesPerLine == 0 || plan.callerBytesPerLine == 0) return PlanResult::NoLine;
    if (!rescale) return PlanResult::Ready;
    // The resampling only averages down. The edge cuts give way where the
    // aligned line would be left shorter than the caller's (what is still
    // missing repeats the line's last pixel); a page that would have to
    // stretch is refused before the unit scans.
    if (!plan.areaFactor) CutsGiveWay(plan.leftCut, plan.rightCut, w.PixelNum, plan.callerPixels);
    if (plan.resampleInputLines() < plan.callerLines) return PlanResult::Shrinks;
    return PlanResult::Ready;
}

uint32_t Model15Plan::scaleInputPixels() const {
    const uint32_t cuts = cutLeft + cutRight;
    return window.PixelNum > cuts ? window.PixelNum - cuts : 0;
}

uint32_t Model15Plan::scaleInputLines() const {
    return window.LineNum > skipLines ? window.LineNum - skipLines : 0;
}

void PrepareModel15Scan(Model15Plan& plan, const orv::LldScanParameter& caller, bool twoTables) {
    TakeCallersCopy(plan, caller, twoTables);
    if (caller.ScanMode != 0) return;
    // Lineart is resampled as gray and binarised line by line.
    plan.lineart = true;
    plan.callerBytesPerLine = ScanLineartAsGray(plan.window, caller);
}

PlanResult PlanModel15Scan(Model15Plan& plan, const ScanPathUnit& unit) {
    orv::LldScanParameter& w = plan.window;
    const uint32_t r = w.XRes;
    if (r == 0) return PlanResult::BadResolution;
    const bool gray = w.ScanMode == 2;
    const bool glass = !FromFeeder(w.Source);
    const ScanSide side = glass ? ScanSide::Glass : w.ScanMode == 4 ? ScanSide::FeederColour : ScanSide::FeederGray;
    const uint32_t align = unit.alignment ? unit.alignment : 1;
    const ResolutionChoice c =
        ChooseResolution(ScanPathVariant::Model15, uint16_t(r), side, unit.glassMode, unit.lowResolution);
    plan.choice = c;
    // A glass mode that names no scan at this resolution leaves nothing to resample from.
    if (c.device == 0) return PlanResult::BadResolution;
    plan.skipLines = c.skipLines;
    plan.scale = AdjustToDeviceResolution(w, align, c.device, c.device);
    if (!plan.scale.fits) return PlanResult::TooLarge;
    // r still holds the caller's resolution. Gray replaces these cuts with its own further down.
    if (r < 50 && unit.lowResolution) {
        plan.cutLeft = glass ? 0 : kModel15LowCutLeftFeeder;
        plan.cutRight = glass ? kModel15LowCutRightGlass : kModel15LowCutRightFeeder;
    }
    uint64_t pixels = w.PixelNum;
    if (gray) {
        pixels += align;
        plan.cutLeft = glass ? 0 : kModel15GrayCutLeftFeeder;
        plan.cutRight = glass ? kModel15GrayCutRightGlass : kModel15GrayCutRightFeeder;
        // The horizontal pass runs for the cuts alone.
        if (plan.scale.x == kScaleNone) plan.scale.x = plan.scale.y = kScaleCopyTrimmed;
    }
    const uint64_t lines = uint64_t(w.LineNum) + c.extraLines;
    // Rounds to the nearest unit, halves upwards: 1001 gray pixels at 200 dpi are 1501.5 units and
    // give 1502.
    const uint64_t width = gray ? (pixels * kUnitsPerInch * 2 + c.device) / (2u * c.device) : w.Width;
    if (pixels > kField16 || lines > kField16 || width > kField16) return PlanResult::TooLarge;
    w.PixelNum = uint16_t(pixels);
    w.LineNum = uint16_t(lines);
    w.Width = uint16_t(width);
    w.XRes = w.YRes = c.device;
    plan.deviceBytesPerLine = uint32_t(pixels * w.BitsPerPixel / 8);
    plan.stagger = c.device == kStaggerResolution && w.ScanMode >= 2;
    if (plan.deviceBytesPerLine == 0 || plan.callerBytesPerLine == 0 || plan.scaleInputLines() == 0)
        return PlanResult::NoLine;
    // An enlarging pass can stretch a short line, so there the cuts stay whole.
    if (plan.scale.x == kScaleReduce || plan.scale.x == kScaleCopyTrimmed)
        CutsGiveWay(plan.cutLeft, plan.cutRight, w.PixelNum, plan.callerPixels);
    // Uncorrected cuts can still use up a narrow line: 16 gray pixels from the glass, enlarged,
    // lose all 16.
    if (plan.scaleInputPixels() == 0) return PlanResult::NoLine;
    return PlanResult::Ready;
}

}  // namespace kestrel
