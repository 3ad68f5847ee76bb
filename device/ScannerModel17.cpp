#include "ScannerModel17.h"

namespace kestrel {

CScannerModel17::~CScannerModel17() = default;

BOOL CScannerModel17::StartScan() {
    if (RearPass()) return TRUE;
    if (m_source != 0 && !BackgroundKnown() && !FetchBackgroundRaster()) return FALSE;
    if (!CGenericScanner::StartScan()) return FALSE;
    return StartResampling();
}

BOOL CScannerModel17::ReadScan(uint32_t first, uint8_t* buffer, uint32_t count) {
    if (m_resampling) return CScannerModel1::ReadScan(first, buffer, count);
    return CopyRingLines(buffer, count, false);
}

}  // namespace kestrel
