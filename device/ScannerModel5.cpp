/*
 * Reads one or two sides of a page in slots on a reading thread and serves them to the caller
 * through the spool. The first ReadScan starts the thread; outside batch mode it runs ReadSlots,
 * then FinishReadingThread. On a rear pass StartScan does nothing, while parameters and gamma are
 * skipped only for units that SilentRearKind recognises.
 */
#include "ScannerModel5.h"

#include <cstring>

#include "InfoLog.h"

namespace kestrel {

namespace {
// INQUIRY byte 91: units whose rear page comes from the same pass.
bool SilentRearKind(const std::array<uint8_t, kInquiryBytes>* inquiry) {
    return inquiry && ((*inquiry)[91] == 128 || (*inquiry)[91] == 129);
}
}  // namespace

CScannerModel5::~CScannerModel5() = default;

bool CScannerModel5::SilentRearPass() const { return RearPass() && SilentRearKind(m_inquiry.get()); }

BOOL CScannerModel5::SetGammaTable(const uint8_t* table, uint32_t channel, uint32_t size) {
    // Channels outside 1 to 3 are accepted without sending anything, so callers see success.
    if (channel == 0 || channel >= 4 || SilentRearPass()) return TRUE;
    return SendChannelGamma(table, channel, size);
}

BOOL CScannerModel5::SetScanParameter(orv::LldScanParameter* record) {
    if (SilentRearPass()) return TRUE;
    return CGenericScanner::SetScanParameter(record);
}

BOOL CScannerModel5::StartScan() {
    if (RearPass()) return TRUE;
    return CGenericScanner::StartScan();
}

BOOL CScannerModel5::StopScan() {
    // When the rear page follows, the base's stop is skipped and the scan stays open.
    if (TurnToRearPage()) return TRUE;
    const BOOL stopped = CGenericScanner::StopScan();
    if (m_transport) m_transport->SetEndOfData(0);
    return stopped;
}

void CScannerModel5::ReadingThread() {
    if (m_batchMode) {
        CGenericScanner::ReadingThread();
        return;
    }
    ReadSlots();
    FinishReadingThread();
}

void CScannerModel5::ReadSlots() {
    const bool twoSided = m_source == 4;
    // With 100 lines a side and 32 per segment, each side takes reads of 32, 32, 32 and 4, front
    // in even slots and rear in odd ones.
    uint32_t left[2] = {m_deviceLines, twoSided ? m_deviceLines : 0u};
    for (uint32_t slot = 0; !m_stop && (left[0] > 0 || left[1] > 0); ++slot) {
        const uint32_t side = twoSided ? slot % 2 : 0;
        if (left[side] == 0) continue;  // that side's page has ended: the unit goes on with the other
        const uint32_t lines = left[side] < m_linesPerSegment ? left[side] : m_linesPerSegment;
        // Cleared before each read, so that a set flag afterwards belongs to this side's segment
        // and ends that side early.
        m_pageEnded = 0;
        if (!ReadSegment(lines * m_deviceBytesPerLine, lines, side == 1)) return;
        left[side] = m_pageEnded ? 0 : left[side] - lines;
    }
}

// The fill step: the transport's fill byte, turned like the unit's own line art.
BOOL CScannerModel5::ReadScan(uint32_t, uint8_t* buffer, uint32_t count) {
    if (m_callerBytesPerLine == 0 || !m_scanBuffer) return FALSE;
    if (!m_thread && !StartReadingThread()) return FALSE;
    auto fill = [](CGenericScanner& self, uint8_t* out, uint32_t bytes) {
        auto& model = static_cast<CScannerModel5&>(self);
        std::memset(out, model.m_transport ? int(model.m_transport->GetFillByte()) : 0xFF, bytes);
        if (model.m_param.ScanMode < 2) model.ConvertLineOrder(out, bytes);
    };
    return ReadSpooledSides(buffer, count / m_callerBytesPerLine, true, true, +fill);
}

}  // namespace kestrel
