// The second family's scan path: the window chosen by the family's resolution
// tables (device/core ScanPathPlan), and the lines the ring delivers turned
// into the caller's: the 1200 dpi stagger repaired, pixels and lines
// repeated, averaged down to the caller's size, lineart binarised.
#include <algorithm>
#include <cstring>
#include <new>

#include "ErrorNumbers.h"
#include "InfoLog.h"
#include "LineFunctions.h"
#include "ScannerModel13.h"
#include "ScannerModel7.h"

namespace kestrel {

namespace {

constexpr uint32_t kFamilyScanBuffer = 8388608;  // bytes: one allocation, used as a ring
constexpr uint32_t kFamilySlots = 6;
constexpr uint32_t kLineSlack = 100;              // bytes past a work line (the enlargement reads past its pixels)
constexpr uint32_t kCapCalibrateAfterWindow = 0x4;
// INQUIRY bytes with the pixel step models 13 and 14 keep to, by scan mode.
constexpr uint8_t kModeStepBytes[5] = {57, 58, 55, 54, 54};
constexpr uint8_t kPadByte = 0xFF;  // lines the unit did not deliver: white paper

// `outBytes` of the line from `inBytes`; a line that comes out short repeats
// its last pixel (`pixelBytes`, 0 for packed bits: padded white instead).
void FitLine(uint8_t* out, uint32_t outBytes, const uint8_t* in, uint32_t inBytes, uint32_t pixelBytes) {
    const uint32_t copied = std::min(inBytes, outBytes);
    std::memcpy(out, in, copied);
    if (copied == outBytes) return;
    if (pixelBytes == 0 || copied < pixelBytes) {
        std::memset(out + copied, pixelBytes ? kPadByte : 0, outBytes - copied);
        return;
    }
    for (uint32_t at = copied; at < outBytes; ++at) out[at] = out[at - pixelBytes];
}

}  // namespace

BOOL CScannerModel7::SetScanParameter(orv::LldScanParameter* record) {
    return SetFamilyScanParameter(record, ScanPathVariant::Model7);
}

BOOL CScannerModel13::SetScanParameter(orv::LldScanParameter* record) {
    return SetFamilyScanParameter(record, ScanPathVariant::Model13);
}

/* SetScanParameter: the caller's copy through the generic checks, the device's window from the tables. */
BOOL CScannerModel7::SetFamilyScanParameter(orv::LldScanParameter* record, ScanPathVariant variant) {
    orv::LogTrace("CScannerModel7::SetScanParameter() start");
    if (!record) return FALSE;
    // The rear page of a two-sided scan: the front page's window holds.
    if (RearPass()) return TRUE;
    m_scan = Model7ScanState();
    // The family sends its own window: one SET WINDOW per call.
    m_sendWindow = 0;
    ScanPathPlan& plan = m_scan.plan;
    PrepareScanPath(plan, *record, m_noTables != 0);
    orv::LldScanParameter copy = plan.window;
    if (!CGenericScanner::SetScanParameter(&copy)) return FALSE;
    plan.window = m_param;
    const PlanResult result = PlanScanPath(plan, FamilyUnit(variant));
    if (!AcceptPlan(result, *record, plan.window.BitsPerPixel < 8 && (plan.rescale || plan.areaFactor))) return FALSE;
    if (!SendFamilyWindow(plan.window, plan.deviceBytesPerLine, plan.callerPixels, plan.callerLines,
                          plan.callerBytesPerLine))
        return FALSE;
    m_scan.planned = true;
    orv::LogTrace("CScannerModel7::SetScanParameter() end");
    return TRUE;
}

ScanPathUnit CScannerModel7::FamilyUnit(ScanPathVariant variant) const {
    ScanPathUnit unit;
    unit.variant = variant;
    unit.glassMode = m_glassMode;
    unit.lowResolution = m_scanControlOption;
    unit.alignment = m_pixelStep;
    if (m_inquiry)
        for (uint32_t mode = 0; mode < 5; ++mode) unit.modeSteps[mode] = (*m_inquiry)[kModeStepBytes[mode]];
    return unit;
}

bool CScannerModel7::AcceptPlan(PlanResult result, const orv::LldScanParameter& caller, bool packedResampled) {
    if (result != PlanResult::Ready) {
        orv::LogError("no window for %u dpi, %u x %u pixels in mode %u (%d)", caller.XRes, caller.PixelNum,
                      caller.LineNum, caller.ScanMode, int(result));
        SetError(kErrBadParameter, kDetailNone);
        return false;
    }
    // Packed pixels cannot be averaged or repeated.
    if (packedResampled) {
        orv::LogError("halftone at %u dpi would have to be resampled", caller.XRes);
        SetError(kErrBadParameter, kDetailNone);
        return false;
    }
    return true;
}

BOOL CScannerModel7::SendFamilyWindow(const orv::LldScanParameter& window, uint32_t deviceBytesPerLine,
                                      uint16_t callerPixels, uint16_t callerLines, uint32_t callerBytesPerLine) {
    m_param = window;
    m_devicePixels = window.PixelNum;
    m_deviceLines = window.LineNum;
    m_deviceBytesPerLine = deviceBytesPerLine;
    m_requestedPixels = callerPixels;
    m_requestedLines = callerLines;
    m_callerBytesPerLine = callerBytesPerLine;
    if (!SetWindow(m_param)) return FALSE;
    if ((m_capabilities & kCapCalibrateAfterWindow) && !DoCalibration(0, 0, 0)) return FALSE;
    return TRUE;
}

BOOL CScannerModel7::AllocateScanBuffer() { return AllocateFamilyRing(kFamilyScanBuffer); }

BOOL CScannerModel7::AllocateFamilyRing(uint32_t bytes) {
    if (m_batchMode) return AllocateBatchBuffer();
    if (m_deviceBytesPerLine == 0) return FALSE;
    const uint32_t size = bytes / m_deviceBytesPerLine / kFamilySlots * m_deviceBytesPerLine * kFamilySlots;
    if (size == 0) return FALSE;  // a line longer than a slot
    return AllocateRing(size, kFamilySlots);
}

BOOL CScannerModel7::StartScan() {
    orv::LogTrace("CScannerModel7::StartScan() start");
    if (RearPass()) return TRUE;
    if (!m_scan.planned) return FALSE;
    if (!CGenericScanner::StartScan()) return FALSE;
    return StartDelivery();
}

/* The work lines of one page and the vertical averaging from the device's lines to the caller's. */
BOOL CScannerModel7::StartDelivery() {
    const ScanPathPlan& plan = m_scan.plan;
    const uint32_t n = EnlargeFactor(plan.areaFactor);
    try {
        if (plan.stagger) m_scan.staggerLines.assign((kStaggerDistance + 1) * m_deviceBytesPerLine + kLineSlack, 0);
        if (plan.areaFactor) m_scan.enlargeBuffer.assign(n * plan.enlarge.BytesPerLine + kLineSlack, 0);
        if (plan.rescale) m_scan.lineBuffer.assign(m_channels * plan.callerPixels + kLineSlack, 0);
        if (plan.lineartActive()) m_scan.grayLine.assign(plan.callerPixels + kLineSlack, 0);
        if (!RestartDelivery()) throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
        SetError(kErrAllocation, kDetailAllocation);
        return FALSE;
    }
    orv::LogTrace("CScannerModel7::StartScan() end");
    return TRUE;
}

void CScannerModel7::ResetDelivery() {
    m_scan.deviceLinesTaken = 0;
    m_scan.enlargedNext = m_scan.enlargedLines = 0;
}

bool CScannerModel7::RestartDelivery() {
    ResetDelivery();
    const ScanPathPlan& plan = m_scan.plan;
    if (!plan.rescale) return true;
    const bool colour = m_channels == 3;
    return InitAverageY(plan.resampleInputLines(), plan.callerLines, 8, colour ? 3 : 1,
                        colour ? 3u * plan.callerPixels : plan.callerPixels) == 0;
}

bool CScannerModel7::PageTaken() const {
    return m_scan.deviceLinesTaken >= m_deviceLines || (m_takenPageEnd && m_chunkLines == 0);
}

void CScannerModel7::SkipRestOfPage() {
    while (!PageTaken() && TakeRingLine()) ++m_scan.deviceLinesTaken;
}

const uint8_t* CScannerModel7::NextDeviceLine() {
    const ScanPathPlan& plan = m_scan.plan;
    // The ring holds the next page (the rear, a batch's next sheet) after this one's lines.
    if (PageTaken()) return nullptr;
    if (!plan.stagger) {
        const uint8_t* line = TakeRingLine();
        if (line) ++m_scan.deviceLinesTaken;
        return line;
    }
    const uint32_t bytes = m_deviceBytesPerLine;
    const uint32_t kept = kStaggerDistance + 1;
    for (;;) {
        const uint8_t* line = PageTaken() ? nullptr : TakeRingLine();
        if (!line) return nullptr;
        const uint32_t m = m_scan.deviceLinesTaken++;
        uint8_t* lead = m_scan.staggerLines.data() + size_t(m % kept) * bytes;
        std::memcpy(lead, line, bytes);
        if (m < kStaggerDistance) continue;
        uint8_t* trail = m_scan.staggerLines.data() + size_t((m - kStaggerDistance) % kept) * bytes;
        const uint32_t pixelBytes = m_channels;
        const uint32_t first = pixelBytes == 3 ? kStaggerFirstColourPixel : kStaggerFirstGrayPixel;
        for (uint32_t j = first; j < m_devicePixels; j += 2)
            std::memcpy(trail + size_t(j) * pixelBytes, lead + size_t(j) * pixelBytes, pixelBytes);
        return trail;
    }
}

/* One line as the caller asked for it (gray for lineart); false when the page has no more. */
bool CScannerModel7::NextCallerLine(uint8_t* out) {
    const ScanPathPlan& plan = m_scan.plan;
    const uint32_t pixelBytes = m_param.BitsPerPixel >= 8 ? m_channels : 0;
    const uint32_t outBytes = plan.lineartActive() ? plan.callerPixels : plan.callerBytesPerLine;
    for (;;) {
        const uint8_t* source;
        uint32_t pixels;
        // The repeated lines of an enlarged device line are alike: the first
        // one's average across serves them all.
        bool averagedAcross = false;
        if (m_scan.enlargedNext < m_scan.enlargedLines) {
            averagedAcross = m_scan.enlargedNext > 0;
            source = m_scan.enlargeBuffer.data() + size_t(m_scan.enlargedNext++) * plan.enlarge.BytesPerLine;
            pixels = plan.enlarge.Pixels;
        } else {
            const uint8_t* line = NextDeviceLine();
            if (!line) return false;
            if (plan.areaFactor) {
                EnlargeLines(m_scan.enlargeBuffer.data(), line, 1, plan.enlarge.Pixels, plan.areaFactor);
                m_scan.enlargedNext = 0;
                m_scan.enlargedLines = EnlargeFactor(plan.areaFactor);
                continue;
            }
            source = line;
            pixels = m_devicePixels;
            if (plan.rescale) {
                source += size_t(plan.leftCut) * pixelBytes;
                pixels = plan.resampleInputPixels();
            }
        }
        if (!plan.rescale) {
            const uint32_t bytes = pixelBytes ? pixels * pixelBytes : m_deviceBytesPerLine;
            FitLine(out, outBytes, source, bytes, pixelBytes);
            return true;
        }
        uint8_t* across = m_scan.lineBuffer.data();
        if (!averagedAcross &&
            (pixels < plan.callerPixels ||
             !AverageLinesX(across, source, uint8_t(m_channels), 1, plan.callerPixels, uint16_t(pixels))))
            FitLine(across, plan.callerPixels * pixelBytes, source, pixels * pixelBytes, pixelBytes);
        if (AverageLineY(out, across)) return true;
    }
}

/* ReadScan: whole caller lines; lines past the page's end are white. */
BOOL CScannerModel7::ReadScan(uint32_t, uint8_t* buffer, uint32_t count) {
    const ScanPathPlan& plan = m_scan.plan;
    if (!m_scanBuffer || plan.callerBytesPerLine == 0 || !buffer) return FALSE;
    const uint32_t bytes = plan.callerBytesPerLine;
    uint32_t lines = count / bytes;
    while (lines > 0) {
        uint8_t* target = plan.lineartActive() ? m_scan.grayLine.data() : buffer;
        if (!NextCallerLine(target)) {
            // A READ that failed ends the call; a page that ended short is padded.
            if (!PageTaken()) return FALSE;
            orv::LogInfo("the page ended %u lines short", lines);
            std::memset(buffer, plan.lineartActive() ? 0 : kPadByte, size_t(lines) * bytes);
            return TRUE;
        }
        if (plan.lineartActive()) BinarizeLine(buffer, target, kLineartThreshold, plan.callerPixels);
        buffer += bytes;
        --lines;
    }
    return TRUE;
}

/* StopScan: after the front page of a two-sided scan the rear page follows; else the scan ends. */
BOOL CScannerModel7::StopScan() {
    if (TurnToRearPage()) return RestartDelivery() ? TRUE : FALSE;
    const BOOL stopped = CGenericScanner::StopScan();
    m_scan = Model7ScanState();
    return stopped;
}

/* EndBatchPage: the page's lines the caller left are dropped, the next page
   (the other side of a two-sided sheet) starts afresh. */
void CScannerModel7::EndBatchPage() {
    SkipRestOfPage();
    CGenericScanner::EndBatchPage();
    m_takenPageEnd = 0;
    TurnBatchSide();
    if (!RestartDelivery()) SetError(kErrAllocation, kDetailAllocation);
}


}  // namespace kestrel
