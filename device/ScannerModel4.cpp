#include "ScannerModel4.h"

#include "InfoLog.h"

namespace kestrel {

namespace {
// INQUIRY byte 91: units whose rear page comes from the same pass.
bool SilentRearKind(const std::array<uint8_t, kInquiryBytes>* inquiry) {
    return inquiry && ((*inquiry)[91] == 128 || (*inquiry)[91] == 129);
}
}  // namespace

CScannerModel4::~CScannerModel4() = default;

BOOL CScannerModel4::SetGammaTable(const uint8_t* table, uint32_t channel, uint32_t size) {
    return SendChannelGamma(table, channel, size);
}

// Each slot is put in pixel order before its lines are copied.
BOOL CScannerModel4::ReadScan(uint32_t, uint8_t* buffer, uint32_t count) {
    return CopyRingLines(buffer, count, m_transport && !m_transport->GetEndOfData());
}

CScannerModel5::~CScannerModel5() = default;

bool CScannerModel5::SilentRearPass() const { return RearPass() && SilentRearKind(m_inquiry.get()); }

BOOL CScannerModel5::SetGammaTable(const uint8_t* table, uint32_t channel, uint32_t size) {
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
    if (TurnToRearPage()) return TRUE;
    const BOOL stopped = CGenericScanner::StopScan();
    if (m_transport) m_transport->SetEndOfData(0);
    return stopped;
}

BOOL CScannerModel5::ReadScan(uint32_t, uint8_t* buffer, uint32_t count) {
    return CopyRingLines(buffer, count, true);
}

}  // namespace kestrel
