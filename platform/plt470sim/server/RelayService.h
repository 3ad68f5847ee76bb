// The relay drivers (usbscan.sys, scsiscan.sys) as kernel services of the prefix.
#pragma once

#include <string>

namespace plt470sim {

constexpr char kRelayServiceName[] = "usbscan";
constexpr char kRelayDriverPath[] = "C:\\windows\\system32\\drivers\\usbscan.sys";
// The SCSI relay (\\.\ScannerN): the same unit behind the still-image SCSI protocol.
constexpr char kScsiRelayServiceName[] = "scsiscan";
constexpr char kScsiRelayDriverPath[] = "C:\\windows\\system32\\drivers\\scsiscan.sys";

// Creates each relay's demand-start kernel service when missing and starts it
// when it is not running. Returns false with a reason in `error`.
bool ensureRelayService(std::string& error);

}  // namespace plt470sim
