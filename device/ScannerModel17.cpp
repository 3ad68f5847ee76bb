/*
 * Delivers the unit's lines to the caller and completes a page that ends early with padding.
 * StartScan runs first and sets up the resampling; when that is active, ReadScan leaves the work
 * to the base class. Otherwise source 4 is served through the spool, and other sources line by
 * line from the ring.
 */
#include "ScannerModel17.h"

#include <cstring>

#include "LineFunctions.h"

namespace kestrel {

CScannerModel17::~CScannerModel17() = default;

BOOL CScannerModel17::StartScan() {
    if (RearPass()) return TRUE;
    // Must be cleared before a new front pass, or the first ReadScan would return nothing but
    // padding.
    m_paddedSide = 0;
    if (m_source != 0 && !BackgroundKnown() && !FetchBackgroundRaster()) return FALSE;
    if (!CGenericScanner::StartScan()) return FALSE;
    return StartResampling();
}

void CScannerModel17::EndBatchPage() {
    CGenericScanner::EndBatchPage();
    TurnBatchSide();
}

void CScannerModel17::PadLines(uint8_t* buffer, uint32_t lines) {
    FillPadLines(m_param.ScanMode, buffer, lines * m_callerBytesPerLine, RearPass(), 0);
}

BOOL CScannerModel17::ReadScan(uint32_t first, uint8_t* buffer, uint32_t count) {
    if (m_resampling) return CScannerModel1::ReadScan(first, buffer, count);
    if (!m_scanBuffer || m_callerBytesPerLine == 0 || m_callerBytesPerLine > m_deviceBytesPerLine) return FALSE;
    uint32_t lines = count / m_callerBytesPerLine;
    if (m_batchMode) m_pageLineCount += lines;
    if (m_source == 4) {
        // Two sides: the rear from the spool; a side the unit ended early is the lid.
        auto lid = [](CGenericScanner& self, uint8_t* out, uint32_t bytes) {
            auto& model = static_cast<CScannerModel17&>(self);
            model.PadLines(out, bytes / model.m_callerBytesPerLine);
        };
        return ReadSpooledSides(buffer, lines, false, true, +lid);
    }
    const int32_t side = RearPass() ? 2 : 1;
    // Asked for 10 lines with 4 left on the page, this copies 4, pads 6 and still returns TRUE.
    while (lines > 0) {
        // The page's last lines are taken: the rest is the lid.
        if (m_paddedSide == side || (m_chunkLines == 0 && m_chunkSegment && m_chunkSegment->pageEnd)) {
            m_paddedSide = side;
            PadLines(buffer, lines);
            return TRUE;
        }
        const uint8_t* line = TakeRingLine();
        if (!line) return FALSE;
        std::memcpy(buffer, line, m_callerBytesPerLine);
        buffer += m_callerBytesPerLine;
        --lines;
    }
    return TRUE;
}

}  // namespace kestrel
