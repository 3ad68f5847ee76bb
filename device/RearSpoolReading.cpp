// The spooled rear page of the first family's two-sided scans.
#include <algorithm>
#include <new>
#include <vector>

#include "GenericScanner.h"
#include "InfoLog.h"
#include "ErrorNumbers.h"
#include "SpoolFile.h"

namespace kestrel {

namespace {
// Hands out a two-sided scan one side at a time, although front and rear segments may arrive in
// turn through one ring. While the front is read, rear segments go to a file so that their ring
// places come free. Once the pass has turned, ReadSpooledSides drains what the ring still holds of
// the rear page into that file and serves the caller from it. StartRearSpool must come before the
// first append, as it empties the file and resets the shared offset and line count. TurnBatchSide
// and StopAskedPage move the scan from one side to the next.
constexpr uint32_t kSpoolPieceLines = 64;  // lines read back from the spool at a time
}  // namespace

bool CGenericScanner::StartRearSpool() {
    m_rearSpoolPath = RearSpoolPath();
    m_rearSpoolOffset = 0;
    m_rearLinesSpooled = 0;
    m_rearSpoolStarted = 1;
    if (TruncateFile(m_rearSpoolPath)) return true;
    orv::LogError("the rear spool %s cannot be written", m_rearSpoolPath.c_str());
    return false;
}

// Stores whole lines only: with 1000-byte lines, a segment of 2500 bytes adds 2 lines and its last
// 500 bytes are dropped. A segment shorter than one line counts as success.
bool CGenericScanner::SpoolRearSegment(const ScanSegment& segment) {
    if (m_deviceBytesPerLine == 0) return false;
    const uint32_t lines = segment.bytes / m_deviceBytesPerLine;
    if (lines == 0) return true;
    if (!AppendToFile(segment.data, lines * m_deviceBytesPerLine, m_rearSpoolPath)) {
        orv::LogError("the rear spool %s cannot be written", m_rearSpoolPath.c_str());
        return false;
    }
    m_rearLinesSpooled += lines;
    return true;
}

bool CGenericScanner::DrainRearToSpool(void (*prepare)(CGenericScanner&, ScanSegment&)) {
    m_chunk = nullptr;
    m_chunkLines = 0;
    // The segment whose lines were being handed out is still held; unless it is released, the
    // reading thread finds it filled and waits when the ring comes round.
    if (m_chunkSegment) {
        ReleaseSegment(*m_chunkSegment);
        m_readPosition = m_chunkSegment->next;
        m_chunkSegment = nullptr;
    }
    // Up to the rear page's last line: in a batch the next sheet follows in the ring.
    while (m_rearLinesSpooled < m_deviceLines && m_readPosition) {
        ScanSegment& segment = *m_readPosition;
        if (!WaitForSegment(segment)) return true;  // nothing more comes: the spool has what there is
        // Both marks are copied now because ReleaseSegment clears the page end and lets the
        // reading thread refill the segment.
        const bool rear = segment.rear != 0;
        const bool ended = segment.pageEnd != 0;
        bool kept = true;
        if (rear) {
            if (prepare) prepare(*this, segment);
            kept = SpoolRearSegment(segment);
        }
        // Released even when the write failed. Front segments come here too, unspooled: they are
        // lines the caller left unread.
        ReleaseSegment(segment);
        m_readPosition = segment.next;
        if (!kept) return false;
        if (rear && ended) break;
    }
    return true;
}

bool CGenericScanner::ReadSpooledRear(uint8_t* buffer, uint32_t lines, uint32_t& got,
                                      void (*prepare)(CGenericScanner&, ScanSegment&)) {
    got = 0;
    if (!m_rearSpoolStarted || !DrainRearToSpool(prepare)) return false;
    const uint32_t deviceLine = m_deviceBytesPerLine, callerLine = m_callerBytesPerLine;
    if (deviceLine == 0 || callerLine > deviceLine) return false;
    std::vector<uint8_t> piece;
    try {
        // Sized for the largest piece: a request for 150 lines is read as 64, 64 and 22.
        piece.resize(size_t(std::min(lines, kSpoolPieceLines)) * deviceLine);
    } catch (const std::bad_alloc&) {
        return false;
    }
    while (got < lines) {
        const uint32_t want = std::min(lines - got, kSpoolPieceLines);
        const uint32_t bytes = ReadFromFile(piece.data(), want * deviceLine, m_rearSpoolOffset, m_rearSpoolPath);
        const uint32_t whole = bytes / deviceLine;
        for (uint32_t i = 0; i < whole; ++i)
            std::copy_n(piece.data() + size_t(i) * deviceLine, callerLine, buffer + size_t(got + i) * callerLine);
        // Moves by whole lines only, so the next call starts on a line boundary.
        m_rearSpoolOffset += uint64_t(whole) * deviceLine;
        got += whole;
        if (whole < want) break;
    }
    return true;
}

BOOL CGenericScanner::ReadSpooledSides(uint8_t* buffer, uint32_t lines, bool convert, bool fillFront,
                                       void (*fill)(CGenericScanner&, uint8_t*, uint32_t bytes)) {
    const uint32_t bpl = m_callerBytesPerLine;
    if (!m_scanBuffer || !buffer || bpl == 0 || bpl > m_deviceBytesPerLine) return FALSE;
    auto toPixelOrder = [](CGenericScanner& self, ScanSegment& segment) {
        self.ConvertLineOrder(segment.data, segment.bytes);
    };
    // Conversion happens in the ring, before a rear segment is spooled, so lines read back from
    // the file need none.
    void (*prepare)(CGenericScanner&, ScanSegment&) = convert ? +toPixelOrder : nullptr;
    if (RearPass()) {
        uint32_t got = 0;
        if (!ReadSpooledRear(buffer, lines, got, prepare)) {
            SetError(kErrTransfer, kErrTransfer);
            return FALSE;
        }
        // A rear page that came up short is still a success; the caller's fill covers the
        // remaining lines.
        if (got < lines) fill(*this, buffer + size_t(got) * bpl, (lines - got) * bpl);
        return TRUE;
    }
    if (m_source == 4 && !m_rearSpoolStarted && !StartRearSpool()) {
        SetError(kErrTransfer, kErrTransfer);
        return FALSE;
    }
    // Makes TakeRingLine divert the rear segments it meets to the spool instead of returning their
    // lines as front lines.
    m_spoolRearSegments = m_source == 4;
    for (uint32_t i = 0; i < lines; ++i) {
        // The unit ended the page and its last lines are taken: the rest is filled.
        if (fillFront && m_takenPageEnd && m_chunkLines == 0) {
            fill(*this, buffer + size_t(i) * bpl, (lines - i) * bpl);
            return TRUE;
        }
        const uint8_t* line = TakeRingLine(prepare);
        if (!line) return FALSE;
        std::copy_n(line, bpl, buffer + size_t(i) * bpl);
    }
    return TRUE;
}

void CGenericScanner::TurnBatchSide() {
    // After the batch's last page the scan ends as a whole.
    if (m_source != 4 || !m_batchActive) return;
    // Only the line cursor is dropped; a segment still held is released by the next TakeRingLine
    // or DrainRearToSpool.
    m_chunk = nullptr;
    m_chunkLines = 0;
    m_takenPageEnd = 0;
    if (m_frontPass == 1) {
        // The rear page of this sheet is next: it comes from the spool.
        m_frontPass = 0;
        m_frontPage = 0;
        return;
    }
    // The next sheet's front page: its own spool.
    m_frontPass = 1;
    m_frontPage = 1;
    EndRearSpool();
}

BOOL CGenericScanner::StopAskedPage(AskedPage& page) {
    // Must be compared before the count is cleared below.
    const bool frontAsked = page.asked == page.expected;
    page.asked = 0;
    // The scan goes on for the rear page and the expected count stays. When TurnToRearPage
    // refuses, as on the rear pass or in a one-sided scan, the scan really stops.
    if (frontAsked && TurnToRearPage()) return TRUE;
    page.expected = 0;
    return CGenericScanner::StopScan();
}

BOOL CGenericScanner::SheetADFStatus(uint8_t* status) {
    // On the rear pass the sheet has already been read, so the status is answered here without
    // asking GetADFStatus.
    if (!RearPass()) return CGenericScanner::GetADFStatus(status);
    *status = 1;
    return TRUE;
}

}  // namespace kestrel
