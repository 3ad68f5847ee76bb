// The second family's scan path. Not carried yet: each operation fails
// without effect, as the model interface's defaults do.
#include "ScannerModel13.h"
#include "ScannerModel15.h"
#include "ScannerModel7.h"

namespace kestrel {

BOOL CScannerModel7::SetScanParameter(orv::LldScanParameter*) { return FALSE; }
BOOL CScannerModel7::ReadScan(uint32_t, uint8_t*, uint32_t) { return FALSE; }
BOOL CScannerModel7::StartScan() { return FALSE; }
BOOL CScannerModel7::StopScan() { return CGenericScanner::StopScan(); }
void CScannerModel7::EndBatchPage() { CGenericScanner::EndBatchPage(); }
BOOL CScannerModel7::AllocateScanBuffer() { return FALSE; }

BOOL CScannerModel13::SetScanParameter(orv::LldScanParameter*) { return FALSE; }

BOOL CScannerModel15::SetScanParameter(orv::LldScanParameter*) { return FALSE; }
BOOL CScannerModel15::StartScan() { return FALSE; }
BOOL CScannerModel15::ReadScan(uint32_t, uint8_t*, uint32_t) { return FALSE; }
BOOL CScannerModel15::StopScan() { return CScannerModel7::StopScan(); }
BOOL CScannerModel15::AllocateScanBuffer() { return FALSE; }

}  // namespace kestrel
