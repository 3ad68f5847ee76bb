#include "ScannerModel18.h"

#include <algorithm>

namespace kestrel {

namespace {
constexpr uint32_t kLinesPerSlot = 32;
constexpr uint32_t kSlots = 6;
constexpr uint16_t kWhite = 0xFF;
}  // namespace

CScannerModel18::~CScannerModel18() = default;

BOOL CScannerModel18::StartScan() {
    if (RearPass()) return TRUE;
    std::fill(std::begin(m_background), std::end(m_background), kWhite);
    std::fill(std::begin(m_backgroundRear), std::end(m_backgroundRear), kWhite);
    m_backgroundKnown = 1;
    return CFlatbedModel::StartScan();
}

BOOL CScannerModel18::AllocateScanBuffer() {
    if (m_batchMode) return AllocateBatchBuffer();
    if (m_deviceBytesPerLine == 0) return FALSE;
    return AllocateRing(kLinesPerSlot * m_deviceBytesPerLine * kSlots, kSlots);
}

}  // namespace kestrel
