// The name of the host scanner's STI device as the ISIS core gives it
// (name_on_none of the scanner information): the core's button watcher looks
// for the host dialog by this name.
#pragma once

#include <string>

namespace hostdriver {

// The flatbed's mark in STI device descriptions (the core's default
// "DeviceDescription"): such a device is not a host scanner.
constexpr const char* kFlatbedMark = "PLT-470";

// The STI device this driver serves is the maker's document scanner whose
// ISIS driver name (its class key's "DeviceData\ISISDriverName", else the
// model in its description) is the module's base name; the first such device
// gives "<base> on STI - <instance>". Without one, the core's simulated form
// "Norvi <model> on None".
std::string DeviceNameOnNone(const std::string& moduleBaseName);

// The host scanner's own name, the same device's ("Norvi KS-3482V"), without
// its connection: what heads its settings dialog.
std::string HostScannerName(const std::string& moduleBaseName);

}  // namespace hostdriver
