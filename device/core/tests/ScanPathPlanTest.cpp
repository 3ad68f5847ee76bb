// The second family's scan path: resolution rows and the window worked by hand.
#include <gtest/gtest.h>

#include "ScanPathPlan.h"
#include "ScanPathTables.h"

using namespace kestrel;

namespace {

constexpr uint8_t kGlassMode1 = 1, kGlassMode2 = 2;

struct Row {
    ScanPathVariant variant;
    uint16_t requested;
    ScanSide side;
    uint8_t glassMode;
    bool lowResolution;
    uint16_t device;
    uint8_t factor;
    uint16_t target;
    uint8_t extra;
    uint8_t skip;
    bool rescale;
};

constexpr ScanPathVariant M7 = ScanPathVariant::Model7, M13 = ScanPathVariant::Model13,
                          M15 = ScanPathVariant::Model15;
constexpr ScanSide G = ScanSide::Glass, F = ScanSide::FeederGray, C = ScanSide::FeederColour;

}  // namespace

TEST(ScanPathTables, EveryRowOfTheThreeTables) {
    const Row rows[] = {
        // Model 7: the listed resolutions.
        {M7, 100, C, 0, false, 100, 0, 0, 0, 0, false},
        {M7, 150, F, 0, false, 150, 0, 0, 0, 0, false},
        {M7, 200, G, 0, false, 200, 0, 0, 0, 0, false},
        {M7, 200, F, 0, false, 200, 0, 0, 0, 0, false},
        {M7, 200, C, 0, false, 150, 4, 600, 0, 0, true},
        {M7, 300, F, 0, false, 300, 0, 0, 0, 0, false},
        {M7, 300, C, 0, false, 150, 2, 300, 4, 0, true},
        {M7, 600, G, 0, false, 600, 0, 0, 0, 0, false},
        {M7, 600, F, 0, false, 300, 2, 600, 0, 0, true},
        {M7, 600, C, 0, false, 150, 4, 600, 4, 0, true},
        {M7, 1200, G, kGlassMode1, false, 1200, 0, 0, 4, 4, false},
        {M7, 1200, G, kGlassMode2, false, 600, 2, 1200, 0, 0, true},
        {M7, 1200, G, 0, false, 0, 0, 0, 0, 0, false},
        {M7, 1200, G, 7, false, 0, 0, 0, 0, 0, false},
        {M7, 1200, F, 0, false, 300, 4, 1200, 0, 0, true},
        {M7, 1200, C, 0, false, 150, 8, 1200, 4, 0, false},
        // Model 7: ranges, always rescaled.
        {M7, 49, G, 0, true, 75, 0, 0, 0, 0, true},
        {M7, 49, C, 0, false, 100, 0, 0, 0, 0, true},
        {M7, 50, F, 0, true, 100, 0, 0, 0, 0, true},
        {M7, 99, G, 0, false, 100, 0, 0, 0, 0, true},
        {M7, 120, G, 0, false, 200, 0, 0, 0, 0, true},
        {M7, 250, G, 0, false, 300, 0, 0, 0, 0, true},
        {M7, 400, G, 0, false, 600, 0, 0, 0, 0, true},
        {M7, 800, G, kGlassMode1, false, 1200, 0, 0, 4, 4, true},
        {M7, 800, G, kGlassMode2, false, 600, 2, 1200, 0, 0, true},
        {M7, 120, F, 0, false, 150, 4, 600, 0, 0, true},
        {M7, 250, F, 0, false, 300, 2, 600, 0, 0, true},
        {M7, 400, F, 0, false, 300, 2, 600, 0, 0, true},
        {M7, 800, F, 0, false, 300, 4, 1200, 0, 0, true},
        {M7, 120, C, 0, false, 150, 4, 600, 0, 0, true},
        {M7, 250, C, 0, false, 150, 2, 300, 0, 0, true},
        {M7, 400, C, 0, false, 150, 4, 600, 3, 0, true},
        {M7, 800, C, 0, false, 150, 8, 1200, 0, 0, true},
        // Models 13 and 14: the feeder at 200 dpi.
        {M13, 300, G, 0, false, 300, 0, 0, 0, 0, false},
        {M13, 300, F, 0, false, 200, 2, 400, 0, 0, true},
        {M13, 300, C, 0, false, 150, 2, 300, 0, 0, true},
        {M13, 600, F, 0, false, 200, 4, 800, 0, 0, true},
        {M13, 600, C, 0, false, 150, 4, 600, 4, 0, false},
        {M13, 1200, G, kGlassMode2, false, 600, 2, 1200, 0, 0, true},
        {M13, 1200, F, 0, false, 200, 6, 1200, 0, 0, true},
        {M13, 1200, C, 0, false, 150, 8, 1200, 4, 0, false},
        {M13, 120, F, 0, false, 150, 4, 600, 0, 0, true},
        {M13, 250, F, 0, false, 200, 4, 800, 0, 0, true},
        {M13, 400, F, 0, false, 200, 4, 800, 0, 0, true},
        {M13, 800, F, 0, false, 200, 6, 1200, 0, 0, true},
        {M13, 400, C, 0, false, 150, 4, 600, 3, 0, true},
        {M13, 60, F, 0, false, 100, 0, 0, 0, 0, true},
        // Model 15: no enlargement.
        {M15, 75, F, 0, false, 75, 0, 0, 0, 0, false},
        {M15, 200, C, 0, false, 150, 0, 0, 0, 0, false},
        {M15, 600, G, 0, false, 600, 0, 0, 0, 0, false},
        {M15, 600, F, 0, false, 300, 0, 0, 0, 0, false},
        {M15, 1200, G, 0, false, 1200, 0, 0, 4, 4, false},
        {M15, 1200, C, 0, false, 150, 0, 0, 0, 0, false},
        {M15, 800, G, kGlassMode1, false, 1200, 0, 0, 4, 4, true},
        {M15, 800, G, kGlassMode2, false, 600, 0, 0, 0, 0, true},
        {M15, 800, G, 0, false, 0, 0, 0, 0, 0, true},
        {M15, 120, F, 0, false, 150, 0, 0, 0, 0, true},
        {M15, 250, F, 0, false, 300, 0, 0, 0, 0, true},
        {M15, 250, C, 0, false, 150, 0, 0, 0, 0, true},
        {M15, 40, G, 0, true, 75, 0, 0, 0, 0, true},
    };
    for (const Row& r : rows) {
        const ResolutionChoice c = ChooseResolution(r.variant, r.requested, r.side, r.glassMode, r.lowResolution);
        SCOPED_TRACE(testing::Message() << "model row " << int(r.variant) << " R " << r.requested << " side "
                                        << int(r.side) << " glass mode " << int(r.glassMode));
        EXPECT_EQ(r.device, c.device);
        EXPECT_EQ(r.factor, c.factor);
        EXPECT_EQ(r.target, c.target);
        EXPECT_EQ(r.extra, c.extraLines);
        EXPECT_EQ(r.skip, c.skipLines);
        EXPECT_EQ(r.rescale, c.rescale);
    }
}

namespace {

orv::LldScanParameter Caller(uint8_t mode, uint8_t source, uint16_t xres, uint16_t pixels, uint16_t lines) {
    orv::LldScanParameter p{};
    p.ScanMode = mode;
    p.Source = source;
    p.BitsPerPixel = mode == 4 ? 24 : mode <= 1 ? 1 : 8;
    p.XRes = p.YRes = xres;
    p.PixelNum = pixels;
    p.LineNum = lines;
    return p;
}

struct WindowCase {
    const char* name;
    ScanPathVariant variant;
    orv::LldScanParameter caller;
    uint8_t glassMode;
    PlanResult result;
    uint16_t xres, pixels, lines, width, length;
    uint8_t area;
    uint16_t outPixels, outLines;
    bool rescale;
    uint32_t leftCut, rightCut;
};

}  // namespace

// Each row worked through steps 4 to 14 by hand with an alignment unit of 8.
TEST(ScanPathPlan, WindowsWorkedByHand) {
    const WindowCase cases[] = {
        // Width 101, Length 51; 101 x 300 / 300 = 101.5 -> 101 pixels, 51 lines
        // enlarged; 50 device pixels, aligned up to 56, Width 57 x 300 / 150 =
        // 114, pixels 57.5 -> 57 -> 56; 25 lines + 4.
        {"feeder colour 300", M7, Caller(4, 1, 300, 100, 50), 0, PlanResult::Ready, 150, 56, 29, 114, 54, 4, 101,
         51, true, 3, 0},
        // Gray adds one unit (108): Width 109, 400 dpi 145.8 -> 145 pixels, 68
        // lines; 72 -> 80 pixels, Width 121, 81.2 -> 81 -> 80; 34 lines.
        {"model 13 feeder gray 300", M13, Caller(2, 1, 300, 100, 50), 0, PlanResult::Ready, 200, 80, 34, 121, 54, 4,
         145, 68, true, 3, 0},
        // 109 pixels aligned to 104: the right cut of 15 gives way to 4 so
        // that the averaged line still holds 100.
        {"glass gray 300", M7, Caller(2, 0, 300, 100, 50), 0, PlanResult::Ready, 300, 104, 51, 109, 54, 0, 0, 0, true,
         0, 4},
        // Glass mode 0: device resolution 0 goes out in the window.
        {"glass colour 1200 mode 0", M7, Caller(4, 0, 1200, 100, 50), 0, PlanResult::Ready, 0, 96, 50, 25, 15, 0, 0, 0,
         false, 0, 0},
        // In gray the same window has no pixel left.
        {"glass gray 1200 mode 0", M7, Caller(2, 0, 1200, 100, 50), 0, PlanResult::NoLine, 0, 0, 0, 0, 0, 0, 0, 0,
         true, 0, 15},
        {"glass colour 1200 mode 1", M7, Caller(4, 0, 1200, 96, 50), kGlassMode1, PlanResult::Ready, 1200, 96, 54, 24,
         15, 0, 0, 0, false, 0, 0},
        // 97 x 300 / 99 = 293; 97.7 -> 97 -> 96 pixels, the caller's: no resampling at 99.
        {"glass colour 99", M7, Caller(4, 0, 99, 96, 40), 0, PlanResult::Ready, 100, 96, 41, 293, 127, 0, 0, 0, false,
         0, 0},
        {"glass colour 98", M7, Caller(4, 0, 98, 96, 40), 0, PlanResult::Ready, 100, 96, 41, 296, 128, 0, 0, 0, true, 0,
         0},
        // Lineart as gray with 4 more lines; 808 pixels, Width 202, Length 26
        // -> 104 lines + 4; the right cut gives way to 8.
        {"lineart glass 1200 mode 1", M7, Caller(0, 0, 1200, 800, 100), kGlassMode1, PlanResult::Ready, 1200, 808, 108,
         202, 29, 0, 0, 0, true, 0, 8},
        // Width 25, Length 12: 100 pixels and 48 lines at 1200; 12 -> 16
        // pixels, Width 34, 17.5 -> 17 -> 16; 6 lines + 4.
        {"feeder colour 1200", M7, Caller(4, 1, 1200, 100, 50), 0, PlanResult::Ready, 150, 16, 10, 34, 15, 64, 100, 48,
         false, 3, 0},
        {"no resolution", M7, Caller(4, 0, 0, 100, 50), 0, PlanResult::BadResolution, 0, 0, 0, 0, 0, 0, 0, 0, false, 0,
         0},
        {"above 1200", M7, Caller(2, 0, 2400, 100, 50), 0, PlanResult::BadResolution, 0, 0, 0, 0, 0, 0, 0, 0, false, 0,
         0},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScanPathPlan plan;
        PrepareScanPath(plan, c.caller, false);
        ScanPathUnit unit;
        unit.variant = c.variant;
        unit.glassMode = c.glassMode;
        unit.alignment = 8;
        ASSERT_EQ(c.result, PlanScanPath(plan, unit));
        if (c.result != PlanResult::Ready) continue;
        EXPECT_EQ(c.xres, plan.window.XRes);
        EXPECT_EQ(c.xres, plan.window.YRes);
        EXPECT_EQ(c.pixels, plan.window.PixelNum);
        EXPECT_EQ(c.lines, plan.window.LineNum);
        EXPECT_EQ(c.width, plan.window.Width);
        EXPECT_EQ(c.length, plan.window.Length);
        EXPECT_EQ(c.area, plan.areaFactor);
        EXPECT_EQ(c.outPixels, uint32_t(plan.enlarge.Pixels));
        EXPECT_EQ(c.outLines, uint32_t(plan.enlarge.Lines));
        EXPECT_EQ(c.rescale, plan.rescale);
        EXPECT_EQ(c.leftCut, plan.leftCut);
        EXPECT_EQ(c.rightCut, plan.rightCut);
        const uint32_t bits = plan.window.BitsPerPixel;
        EXPECT_EQ(c.pixels * bits / 8, plan.deviceBytesPerLine);
        if (c.area) {
            EXPECT_EQ(c.outPixels * bits / 8, uint32_t(plan.enlarge.BytesPerLine));
        }
    }
}

TEST(ScanPathPlan, LineartIsAskedAsGrayAndDeliveredAsBits) {
    ScanPathPlan plan;
    orv::LldScanParameter caller = Caller(0, 1, 1200, 801, 100);
    caller.MonoChannel = 2;
    PrepareScanPath(plan, caller, true);
    EXPECT_EQ(0, plan.window.MonoChannel);  // a record without tables has no mono channel
    EXPECT_EQ(2, caller.MonoChannel);       // the caller's record is left alone
    EXPECT_EQ(2, plan.window.ScanMode);
    EXPECT_EQ(8, plan.window.BitsPerPixel);
    EXPECT_EQ(104, plan.window.LineNum);
    EXPECT_EQ(100, plan.callerLines);
    EXPECT_EQ(1u, uint32_t(plan.lineart.Active));
    EXPECT_EQ(101u, uint32_t(plan.lineart.BytesPerLine));  // 801 bits
    EXPECT_EQ(801u, uint32_t(plan.lineart.Pixels));
    EXPECT_EQ(101u, plan.callerBytesPerLine);
    EXPECT_EQ(3u, plan.leftCut);

    PrepareScanPath(plan, Caller(0, 0, 600, 800, 100), false);
    EXPECT_EQ(100, plan.window.LineNum);  // 4 more lines only at 1200
    EXPECT_EQ(0u, plan.leftCut);
    PrepareScanPath(plan, Caller(4, 0, 600, 800, 100), false);
    EXPECT_EQ(0u, uint32_t(plan.lineart.Active));
    EXPECT_EQ(2400u, plan.callerBytesPerLine);
}

TEST(ScanPathPlan, ModelThirteenResamplesAnUnalignedLineAndKeepsAnExactOne) {
    ScanPathUnit unit;
    unit.variant = M13;
    unit.alignment = 8;
    unit.modeSteps[4] = 32;  // INQUIRY byte 54 for colour
    ScanPathPlan plan;
    // The glass at 300 in colour: no resampling by the table, but 100 is no multiple of 32.
    PrepareScanPath(plan, Caller(4, 0, 300, 100, 50), false);
    ASSERT_EQ(PlanResult::Ready, PlanScanPath(plan, unit));
    EXPECT_EQ(96, plan.window.PixelNum);
    EXPECT_TRUE(plan.rescale);
    // 96 is, and comes out as the caller's: step 12 clears it whatever the resolution.
    PrepareScanPath(plan, Caller(4, 0, 300, 96, 50), false);
    ASSERT_EQ(PlanResult::Ready, PlanScanPath(plan, unit));
    EXPECT_FALSE(plan.rescale);
    // Model 7 keeps a table's rescale for an unchanged line unless at 99 dpi.
    unit.variant = M7;
    PrepareScanPath(plan, Caller(4, 0, 400, 96, 50), false);
    ASSERT_EQ(PlanResult::Ready, PlanScanPath(plan, unit));
    EXPECT_TRUE(plan.rescale);
}

TEST(ScanPathPlan, LowResolutionOnTheGlassAddsAUnit) {
    ScanPathUnit unit;
    unit.alignment = 8;
    unit.lowResolution = true;
    ScanPathPlan plan;
    // 40 dpi, 40 pixels: Width 41 x 300 / 40 = 307, 307 x 75 / 300 = 76 -> 72, then + 8.
    PrepareScanPath(plan, Caller(4, 0, 40, 40, 20), false);
    ASSERT_EQ(PlanResult::Ready, PlanScanPath(plan, unit));
    EXPECT_EQ(75, plan.window.XRes);
    EXPECT_EQ(80, plan.window.PixelNum);
    // From the feeder the same scan is not widened.
    PrepareScanPath(plan, Caller(4, 1, 40, 40, 20), false);
    ASSERT_EQ(PlanResult::Ready, PlanScanPath(plan, unit));
    EXPECT_EQ(72, plan.window.PixelNum);
}

TEST(ScanPathPlan, SizesPastTheWindowFieldsAreRefused) {
    ScanPathUnit unit;
    unit.alignment = 8;
    ScanPathPlan plan;
    // 60000 pixels at 100 dpi asked as 99: 180 000 units of Width.
    PrepareScanPath(plan, Caller(4, 0, 99, 60000, 50), false);
    EXPECT_EQ(PlanResult::TooLarge, PlanScanPath(plan, unit));
    // From the feeder at 1200 dpi in colour 60000 pixels are enlarged within range.
    PrepareScanPath(plan, Caller(4, 1, 1200, 60000, 50), false);
    EXPECT_EQ(PlanResult::Ready, PlanScanPath(plan, unit));
}

namespace {
struct Model15Case {
    const char* name;
    orv::LldScanParameter caller;
    uint8_t glassMode;
    bool lowResolution;
    PlanResult result;
    uint16_t xres, pixels, lines, width, length;
    int scaleX, scaleY;
    uint32_t cutLeft, cutRight, skip;
    bool stagger;
};
}  // namespace

// Model 15's windows worked by hand with an alignment unit of 8: pixels =
// 8 x (P x D / R / 8 + 1) and lines = L x D / R when D differs, Width and
// Length rounded from them; gray one unit wider with its cuts.
TEST(ScanPathPlan, ModelFifteenWindowsWorkedByHand) {
    const Model15Case cases[] = {
        // 100 x 150 / 300 = 50 -> 8 x 7 = 56, Width 112; 25 lines, Length 50; both enlarged.
        {"feeder colour 300", Caller(4, 1, 300, 100, 50), 0, false, PlanResult::Ready, 150, 56, 25, 112, 50, 2, 2, 0,
         0, 0, false},
        // 600 is the glass's own: 108 pixels for the cuts alone, the right cut
        // of 16 giving way to 8 so that 100 pixels stay; Width 65400 / 1200 = 54.
        {"glass gray 600", Caller(2, 0, 600, 100, 50), 0, false, PlanResult::Ready, 600, 108, 50, 54, 0, 3, 3, 0, 8, 0,
         false},
        // The feeder's cuts 1 and 15; 15 gives way to 7. Width 65000 / 400 = 162.
        {"feeder gray 200", Caller(2, 1, 200, 100, 50), 0, false, PlanResult::Ready, 200, 108, 50, 162, 0, 3, 3, 1, 7,
         0, false},
        {"glass colour 1200: 4 more lines, skipped", Caller(4, 0, 1200, 96, 50), 0, false, PlanResult::Ready, 1200, 96,
         54, 0, 0, 0, 0, 0, 0, 4, true},
        // 96 x 1200 / 2400 = 48 -> 56, Width 14; 25 lines + 4, Length 6.
        {"glass colour 2400, glass mode 1", Caller(4, 0, 2400, 96, 50), 1, false, PlanResult::Ready, 1200, 56, 29, 14,
         6, 2, 2, 0, 0, 4, true},
        // 40 x 75 / 40 = 75 -> 80, Width 320; 37 lines, Length 148; reduced, cuts 1 and 3.
        {"feeder colour 40, low resolution", Caller(4, 1, 40, 40, 20), 0, true, PlanResult::Ready, 75, 80, 37, 320,
         148, 1, 1, 1, 3, 0, false},
        {"glass colour 40, low resolution", Caller(4, 0, 40, 40, 20), 0, true, PlanResult::Ready, 75, 80, 37, 320, 148,
         1, 1, 0, 4, 0, false},
        // Lineart as 8-bit gray: 808 pixels, the cuts 1 and 7.
        {"lineart feeder 300", Caller(0, 1, 300, 800, 100), 0, false, PlanResult::Ready, 300, 808, 100, 808, 0, 3, 3, 1,
         7, 0, false},
        {"glass mode 0 at 800", Caller(4, 0, 800, 96, 50), 0, false, PlanResult::BadResolution, 0, 0, 0, 0, 0, 0, 0, 0,
         0, 0, false},
        {"no resolution", Caller(4, 0, 0, 96, 50), 0, false, PlanResult::BadResolution, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
         false},
    };
    for (const Model15Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model15Plan plan;
        PrepareModel15Scan(plan, c.caller, false);
        ScanPathUnit unit;
        unit.variant = M15;
        unit.glassMode = c.glassMode;
        unit.lowResolution = c.lowResolution;
        unit.alignment = 8;
        ASSERT_EQ(c.result, PlanModel15Scan(plan, unit));
        if (c.result != PlanResult::Ready) continue;
        EXPECT_EQ(c.xres, plan.window.XRes);
        EXPECT_EQ(c.xres, plan.window.YRes);
        EXPECT_EQ(c.pixels, plan.window.PixelNum);
        EXPECT_EQ(c.lines, plan.window.LineNum);
        EXPECT_EQ(c.width, plan.window.Width);
        EXPECT_EQ(c.length, plan.window.Length);
        EXPECT_EQ(c.scaleX, plan.scale.x);
        EXPECT_EQ(c.scaleY, plan.scale.y);
        EXPECT_EQ(c.cutLeft, plan.cutLeft);
        EXPECT_EQ(c.cutRight, plan.cutRight);
        EXPECT_EQ(c.skip, plan.skipLines);
        EXPECT_EQ(c.stagger, plan.stagger);
        EXPECT_EQ(uint32_t(c.pixels) * plan.window.BitsPerPixel / 8, plan.deviceBytesPerLine);
        EXPECT_EQ(uint32_t(c.lines - c.skip), plan.scaleInputLines());
    }
}

TEST(ScanPathPlan, ModelFifteenScansLineartAsGrayForItsCaller) {
    Model15Plan plan;
    orv::LldScanParameter caller = Caller(0, 0, 300, 801, 100);
    caller.MonoChannel = 2;
    PrepareModel15Scan(plan, caller, true);
    EXPECT_EQ(0, plan.window.MonoChannel);
    EXPECT_EQ(2, caller.MonoChannel);
    EXPECT_TRUE(plan.lineart);
    EXPECT_EQ(2, plan.window.ScanMode);
    EXPECT_EQ(8, plan.window.BitsPerPixel);
    EXPECT_EQ(100, plan.window.LineNum);  // no lines added at any resolution
    EXPECT_EQ(101u, plan.callerBytesPerLine);
    EXPECT_EQ(801u, plan.resampledBytesPerLine());
}
