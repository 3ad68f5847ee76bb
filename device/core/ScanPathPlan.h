// The second family's scan path planner: from the caller's scan parameters
// to the window the unit scans, and what ReadScan must do to the lines it
// delivers (enlarge, resample, binarise, repair the stagger).
//
// Planning runs in two halves around the generic parameter check:
// PrepareScanPath before it (the caller's copy, lineart scanned as gray),
// PlanScanPath after it (resolution, geometry, window).
#pragma once

#include <cstdint>

#include "LineFunctions.h"
#include "ScanPathTables.h"
#include "orv/Abi.h"
#include "orv/LldRecords.h"

namespace kestrel {

#pragma pack(push, 1)
// Lineart asked for and scanned as gray: what the caller gets.
struct LineartRecord {
    uint8_t Byte0;
    uint8_t Byte1;         // 1
    uint32_t Active;       // 1
    uint32_t BytesPerLine; // the caller's
    uint32_t Pixels;       // the caller's
};
// Lines after pixel and line repetition.
struct EnlargeRecord {
    uint16_t Pixels;
    uint16_t Lines;
    uint32_t BytesPerLine;
};
#pragma pack(pop)
ORV_CHECK_SIZE(LineartRecord, 14);
ORV_CHECK_SIZE(EnlargeRecord, 8);

constexpr uint32_t kFeederLeftCut = 3;     // pixels
constexpr uint32_t kGlassGrayRightCut = 15;  // pixels
constexpr uint8_t kLineartThreshold = 127;

enum class PlanResult : uint8_t {
    Ready,
    BadResolution,  // 0 or above the highest target: nothing can stand for it (117)
    NoLine,         // zero bytes per device line
    TooLarge,       // a size past the window's 16-bit fields (117)
    Shrinks,        // fewer lines than the caller's to average from (117)
};

struct ScanPathPlan {
    orv::LldScanParameter window{};  // the copy: the caller's, then the device's
    uint16_t callerLines = 0;
    uint16_t callerPixels = 0;
    uint32_t callerBytesPerLine = 0;  // what a delivered line holds
    LineartRecord lineart{};
    ResolutionChoice choice;
    uint8_t areaFactor = 0;  // k squared: 4, 16, 36 or 64; 0 without enlargement
    EnlargeRecord enlarge{};
    bool rescale = false;
    uint32_t skipLines = 0;
    uint32_t leftCut = 0;
    uint32_t rightCut = 0;
    uint32_t deviceBytesPerLine = 0;
    bool stagger = false;  // lines pass the stagger repair first

    bool lineartActive() const { return lineart.Active != 0; }
    // Samples of one device line that the horizontal resampling reads.
    uint32_t resampleInputPixels() const;
    // Lines the vertical resampling starts from.
    uint32_t resampleInputLines() const;
};

// Steps 1-2: the copy of the caller's parameters (mono channel cleared for a
// record without tables), lineart as 8-bit gray (4 more lines at 1200 dpi),
// the left cut from the feeder.
void PrepareScanPath(ScanPathPlan& plan, const orv::LldScanParameter& caller, bool twoTables);

struct ScanPathUnit {
    ScanPathVariant variant = ScanPathVariant::Model7;
    uint8_t glassMode = 0;       // INQUIRY byte 92
    bool lowResolution = false;  // both low-resolution bits of ExtScanParam
    uint32_t alignment = 1;      // pixel alignment unit of the scan mode
    // Models 13 and 14: INQUIRY bytes 57, 58, 55, 54 (and 54 again) by scan mode.
    uint8_t modeSteps[5] = {};
};

// Steps 4-14 on plan.window as the generic check left it. Ready: the window
// is the device's; anything else leaves nothing to send.
PlanResult PlanScanPath(ScanPathPlan& plan, const ScanPathUnit& unit);

// Model 15: no enlargement; the device resolution of its table, then the
// generic resampling of whole blocks in both directions.
constexpr uint32_t kModel15LowCutLeftFeeder = 1;    // below 50 dpi with the low-resolution option
constexpr uint32_t kModel15LowCutRightFeeder = 3;
constexpr uint32_t kModel15LowCutRightGlass = 4;
constexpr uint32_t kModel15GrayCutLeftFeeder = 1;   // gray
constexpr uint32_t kModel15GrayCutRightFeeder = 15;
constexpr uint32_t kModel15GrayCutRightGlass = 16;

struct Model15Plan {
    orv::LldScanParameter window{};  // the copy: the caller's, then the device's
    uint16_t callerLines = 0;
    uint16_t callerPixels = 0;
    uint32_t callerBytesPerLine = 0;  // what a delivered line holds (lineart: packed bits)
    bool lineart = false;             // scanned as 8-bit gray, binarised at 127
    ResolutionChoice choice;
    ScaleModes scale;                 // x: 0 none, 1 reduce, 2 enlarge, 3 the cuts alone; y likewise
    uint32_t cutLeft = 0, cutRight = 0;
    uint32_t skipLines = 0;
    uint32_t deviceBytesPerLine = 0;
    bool stagger = false;

    // One sample of a pixel: 1 or 2 bytes; samples a pixel: 1 or 3.
    uint32_t sampleBytes() const { return window.BitsPerPixel == 16 || window.BitsPerPixel == 48 ? 2 : 1; }
    uint32_t samplesPerPixel() const { return window.ScanMode >= 3 ? 3 : 1; }
    // A resampled line: the caller's pixels in the device's samples.
    uint32_t resampledBytesPerLine() const { return uint32_t(callerPixels) * samplesPerPixel() * sampleBytes(); }
    // Pixels of a device line the horizontal pass reads.
    uint32_t scaleInputPixels() const;
    // Lines of the page the vertical pass reads (the stagger repair keeps the skipped ones).
    uint32_t scaleInputLines() const;
};

// Steps 1 and 3's copy: the caller's parameters, the mono channel cleared for a
// record without tables, lineart as 8-bit gray.
void PrepareModel15Scan(Model15Plan& plan, const orv::LldScanParameter& caller, bool twoTables);
// The device resolution of model 15's table, the window rewritten for it, the
// cuts and the resampling kinds, on plan.window as the generic check left it.
PlanResult PlanModel15Scan(Model15Plan& plan, const ScanPathUnit& unit);

}  // namespace kestrel
