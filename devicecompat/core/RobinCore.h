// What robin does of its own between the older interface and the device
// driver: record translation, ability assembly, button bits, service
// parameters. Portable: no Windows header.
#pragma once

#include <cstdint>

#include "orv/LldRecords.h"
#include "orv/RobinRecords.h"

namespace robin {

// Widest areas, in 1/1200 inch, at the two resolutions whose lines the unit
// cannot deliver any wider.
constexpr uint16_t kMaxWidth200Dpi = 14160;
constexpr uint16_t kMaxWidth150Dpi = 14144;

// Which width limit applied: 0 none, 1 the 200 dpi one, 2 the 150 dpi one.
int LimitWidth(orv::ScanParameter& parameter);

// The device driver's record for an older one (whose width is already limited).
orv::LldScanParameter TranslateScanParameter(const orv::ScanParameter& parameter);

// Pixels per line must fill whole bytes in every image type.
constexpr uint32_t kPixelAlignment = 8;
inline bool PixelCountAligned(const orv::LldScanParameter& p) { return p.PixelNum % kPixelAlignment == 0; }

// The identity texts and flags of the device's ability record.
void CopyAbility(orv::ScannerAbility& out, const orv::LldScannerAbility& ability);
// Counter, serial number and power-off time from the unit's NVM.
void CopyNvm(orv::ScannerAbility& out, const orv::NvmData& nvm);

// The older button bits for a pressed button of the given number.
void MarkButton(orv::RobinButton& out, uint8_t buttonNumber);

constexpr uint32_t kServiceParameterSize = sizeof(orv::ServiceParameter);
void ReadServiceParameter(orv::ServiceParameter& out, const orv::NvmData& nvm);
void WriteServiceParameter(orv::NvmData& nvm, const orv::ServiceParameter& in);

}  // namespace robin
