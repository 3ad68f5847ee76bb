// The relay driver (usbscan.sys) as a kernel service of the prefix.
#pragma once

#include <string>

namespace plt470sim {

constexpr char kRelayServiceName[] = "usbscan";
constexpr char kRelayDriverPath[] = "C:\\windows\\system32\\drivers\\usbscan.sys";

// Creates the demand-start kernel service when missing and starts it when it
// is not running. Returns false with a reason in `error`.
bool ensureRelayService(std::string& error);

}  // namespace plt470sim
