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
constexpr uint32_t kCapCalibrateAfterWindow = 0x4;
// INQUIRY bytes with the pixel step models 13 and 14 keep to, by scan mode.
constexpr uint8_t kModeStepBytes[5] = {57, 58, 55, 54, 54};
constexpr uint8_t kPadByte = 0xFF;  // lines the unit did not deliver: white paper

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

/* The line work of the page's slots: the enlargement of a whole slot, the line averaged across, the vertical averaging. */
BOOL CScannerModel7::StartDelivery() {
    // A slot never holds more lines than the page has.
    const uint32_t slotLines = std::min(m_linesPerSegment, m_deviceLines);
    if (!m_scan.lines.Prepare(m_scan.plan, slotLines) || !RestartDelivery()) {
        SetError(kErrAllocation, kDetailAllocation);
        return FALSE;
    }
    orv::LogTrace("CScannerModel7::StartScan() end");
    return TRUE;
}

void CScannerModel7::ResetDelivery() {
    m_scan.delivery = nullptr;
    m_scan.deliveryLine = m_scan.deliveryFirst = 0;
    m_scan.slotLines.assign(m_segments.size(), 0);
    m_scan.arrived = m_scan.ready = m_scan.counted = 0;
    m_scan.lastSlot = false;
    ResetPixelStagger();
}

bool CScannerModel7::RestartDelivery() {
    ResetDelivery();
    return m_scan.lines.StartPage();
}

bool CScannerModel7::ArriveSlot() {
    ScanSegment* slot = m_readPosition;
    for (;;) {
        // A failed read of the reading thread, or a thread that ended without the page.
        if (!slot || !WaitForSegment(*slot)) return false;
        if (!RearPass() || slot->rear) break;
        // Front lines the caller left: not the rear page's.
        ReleaseSegment(*slot);
        m_readPosition = slot = slot->next;
    }
    const uint32_t left = m_deviceLines > m_scan.arrived ? m_deviceLines - m_scan.arrived : 0;
    const uint32_t lines = std::min(slot->bytes / m_deviceBytesPerLine, left);
    if (slot->pageEnd || lines >= left) m_scan.lastSlot = true;
    m_scan.slotLines[slot->index] = lines;
    if (!m_scan.delivery) {
        m_scan.delivery = slot;
        m_scan.deliveryLine = 0;
        m_scan.deliveryFirst = m_scan.arrived;
    }
    m_readPosition = slot->next;
    m_scan.arrived += lines;
    // At 1200 dpi a line is whole once the line the stagger distance on has
    // arrived: the slot's last lines wait for the next slot.
    uint32_t ready = m_scan.arrived;
    if (m_scan.plan.stagger) {
        ready = m_scan.arrived > kStaggerDistance ? m_scan.arrived - kStaggerDistance : 0;
        if (ready > m_scan.ready) RepairStagger(m_scan.ready, ready - m_scan.ready);
    }
    m_scan.counted += ready - std::min(ready, m_scan.ready);
    m_scan.ready = std::max(ready, m_scan.ready);
    return true;
}

void CScannerModel7::RepairStagger(uint32_t from, uint32_t lines) {
    // The page's line `from`, wherever in the ring the page began; the
    // repair carries on from the line it stopped at.
    uint8_t* line = HeldLine(from);
    if (!line || !CorrectPixelStagger(line, lines, kStaggerDistance, kStaggerFirstColourPixel, kStaggerFirstGrayPixel))
        orv::LogError("the stagger of lines %u to %u cannot be repaired", from, from + lines - 1);
}

bool CScannerModel7::TakeCountedLines(const uint8_t*& data, uint32_t& lines) {
    ScanSegment* slot = m_scan.delivery;
    if (!slot || m_scan.counted == 0) return false;
    // Gray and colour are delivered a slot's capacity at a time until the
    // page's last slot is in.
    const bool delayed = m_param.ScanMode >= 2 && !m_scan.lastSlot;
    if (delayed && m_scan.counted < m_linesPerSegment) return false;
    const uint32_t held = m_scan.slotLines[slot->index] - m_scan.deliveryLine;
    lines = std::min(m_scan.counted, held);
    if (lines == 0) return false;
    data = slot->data + size_t(m_scan.deliveryLine) * m_deviceBytesPerLine;
    m_scan.deliveryLine += lines;
    m_scan.counted -= lines;
    return true;
}

void CScannerModel7::ReleaseDeliveredSlots() {
    while (m_scan.delivery && m_scan.deliveryLine >= m_scan.slotLines[m_scan.delivery->index]) {
        ScanSegment* slot = m_scan.delivery;
        m_scan.deliveryFirst += m_scan.slotLines[slot->index];
        ReleaseSegment(*slot);
        m_scan.delivery = slot->next != m_readPosition ? slot->next : nullptr;
        m_scan.deliveryLine = 0;
    }
}

uint8_t* CScannerModel7::HeldLine(uint32_t pageLine) const {
    uint32_t first = m_scan.deliveryFirst;
    for (ScanSegment* slot = m_scan.delivery; slot && slot != m_readPosition; slot = slot->next) {
        const uint32_t lines = m_scan.slotLines[slot->index];
        if (pageLine < first) return nullptr;
        if (pageLine < first + lines) return slot->data + size_t(pageLine - first) * m_deviceBytesPerLine;
        first += lines;
    }
    return nullptr;
}

void CScannerModel7::DropHeldSlots() {
    for (ScanSegment* slot = m_scan.delivery; slot && slot != m_readPosition; slot = slot->next) ReleaseSegment(*slot);
    m_scan.delivery = nullptr;
    m_scan.deliveryLine = 0;
    m_scan.counted = 0;
}

void CScannerModel7::SkipRestOfPage() {
    DropHeldSlots();
    while (!m_scan.lastSlot && ArriveSlot()) DropHeldSlots();
}

/* ReadScan: whole caller lines from the page's slots; lines past the page's end are white. */
BOOL CScannerModel7::ReadScan(uint32_t, uint8_t* buffer, uint32_t count) {
    const ScanPathPlan& plan = m_scan.plan;
    if (!m_scanBuffer || plan.callerBytesPerLine == 0 || !buffer) return FALSE;
    const uint32_t bytes = plan.callerBytesPerLine;
    uint32_t lines = count / bytes;
    if (m_batchMode) m_pageLineCount += lines;
    while (lines > 0) {
        if (m_scan.lines.LinesLeft() > 0) {
            if (m_scan.lines.NextLine(buffer)) {
                buffer += bytes;
                --lines;
            }
            continue;
        }
        ReleaseDeliveredSlots();
        const uint8_t* data = nullptr;
        uint32_t taken = 0;
        if (TakeCountedLines(data, taken)) {
            // A fresh slot is enlarged at once (EnlargeLines, by the window's scan values).
            if (!m_scan.lines.TakeSlot(data, taken)) {
                orv::LogError("%u lines in one slot could not be taken (more than it holds, or not enlarged): the "
                              "page cannot be delivered whole",
                              taken);
                SetError(kErrTransfer, kErrTransfer);
                return FALSE;
            }
            continue;
        }
        if (m_scan.lastSlot) {
            // A page that ended short is padded.
            orv::LogInfo("the page ended %u lines short", lines);
            std::memset(buffer, plan.lineartActive() ? 0 : kPadByte, size_t(lines) * bytes);
            return TRUE;
        }
        if (!ArriveSlot()) return FALSE;
    }
    return TRUE;
}

/* StopScan: after the front page of a two-sided scan the rear page follows; else the scan ends. */
BOOL CScannerModel7::StopScan() {
    DropHeldSlots();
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
