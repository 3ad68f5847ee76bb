// The second family's flash, firmware and calibration operations. Not carried
// yet: each operation fails without effect, as the model interface's defaults do.
#include "ScannerModel7.h"

namespace kestrel {

BOOL CScannerModel7::SendRawDataControl(const uint8_t*) { return FALSE; }
BOOL CScannerModel7::ShadingCalibration(uint32_t) { return FALSE; }
BOOL CScannerModel7::GetRawDataInfo(void*) { return FALSE; }
BOOL CScannerModel7::GetColorMatrix(void*) { return FALSE; }
BOOL CScannerModel7::WriteFlashRAMData(const uint8_t*, uint32_t, uint32_t) { return FALSE; }
BOOL CScannerModel7::ReadFlashRAMData(uint8_t*, uint32_t, uint32_t) { return FALSE; }
BOOL CScannerModel7::ReadFlashRAMInfo(void*) { return FALSE; }
BOOL CScannerModel7::SetColorMatrix(void*) { return FALSE; }
BOOL CScannerModel7::DetectFirmwareStatus(void*) { return FALSE; }
BOOL CScannerModel7::SendAsicRegister(uint32_t, uint32_t) { return FALSE; }
BOOL CScannerModel7::DownLoadFirmware(void*) { return FALSE; }
BOOL CScannerModel7::WriteAsicRegister(uint32_t, uint32_t) { return FALSE; }
BOOL CScannerModel7::ReadAsicRegister(uint32_t, uint8_t*) { return FALSE; }
BOOL CScannerModel7::SetConvolution(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return FALSE; }
BOOL CScannerModel7::ReadCaliFormat(void*) { return FALSE; }
BOOL CScannerModel7::ReadPRNURaw(uint8_t*, uint32_t*) { return FALSE; }
BOOL CScannerModel7::SaveFirmDebug() { return FALSE; }

}  // namespace kestrel
