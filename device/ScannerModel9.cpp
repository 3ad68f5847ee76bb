#include "ScannerModel9.h"

namespace kestrel {

CScannerModel9::~CScannerModel9() = default;

BOOL CScannerModel9::SetGammaTable(const uint8_t* table, uint32_t channel, uint32_t size) {
    return SendKeptGamma(table, channel, size);
}

BOOL CScannerModel9::SetScanParameter(orv::LldScanParameter* record) {
    m_page.expected = record->LineNum;
    if (RearPass()) return TRUE;
    return CGenericScanner::SetScanParameter(record);
}

BOOL CScannerModel9::StartScan() {
    if (RearPass()) return TRUE;
    m_page.asked = 0;
    return CGenericScanner::StartScan();
}

// Between the two pages of a two-sided scan only the page changes: once the
// caller has asked for the whole front page. A front page stopped early ends the scan.
BOOL CScannerModel9::StopScan() { return StopAskedPage(m_page); }

BOOL CScannerModel9::GetADFStatus(uint8_t* status) { return SheetADFStatus(status); }

BOOL CScannerModel9::ReadScan(uint32_t, uint8_t* buffer, uint32_t count) {
    if (m_callerBytesPerLine) m_page.asked += count / m_callerBytesPerLine;
    return CopyRingLines(buffer, count, m_param.ScanMode != 0);
}

}  // namespace kestrel
