#include "ScannerModel4.h"

namespace kestrel {

CScannerModel4::~CScannerModel4() = default;

BOOL CScannerModel4::SetGammaTable(const uint8_t* table, uint32_t channel, uint32_t size) {
    return SendChannelGamma(table, channel, size);
}

// Each slot is put in pixel order before its lines are copied.
BOOL CScannerModel4::ReadScan(uint32_t, uint8_t* buffer, uint32_t count) {
    return CopyRingLines(buffer, count, m_transport && !m_transport->GetEndOfData());
}

}  // namespace kestrel
