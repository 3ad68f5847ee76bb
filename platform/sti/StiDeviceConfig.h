// The still-image devices of this machine, as configured below the imaging
// device class key: one subkey per device (0000, 0001, ...) with the values
//   "DriverDesc"   device description (a subkey without it is no device)
//   "Vendor"       vendor description
//   "FriendlyName" local name
//   "StiVendor", "StiLocalName"  what STI reports in their place when the
//                  class key describes another device (a web camera's key)
//   "PortName"     device file, such as \\.\USBSCAN0
//   "PropProvider" property provider
//   "DeviceType"   DWORD, 1 scanner (default), 2 camera
//   "Capabilities" DWORD (default 0)
// and in its "DeviceData" subkey "EscapeName", the device's own name that
// escape 0x8003 answers (default: the device description).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace orv::sti {

struct StiDeviceConfig {
    std::wstring internalName;  // {class}\NNNN
    std::wstring instance;      // NNNN
    std::wstring vendor, description, port, propProvider, localName;
    DWORD type = 1;
    DWORD capabilities = 0;
    std::string escapeName;
};

// Every configured device, in the order of their subkeys.
std::vector<StiDeviceConfig> ReadStiDevices();
// The device with this internal name (case ignored); false when none.
bool FindStiDevice(const wchar_t* internalName, StiDeviceConfig* out);
// A value of the device's "DeviceData" subkey.
LONG ReadDeviceValue(const StiDeviceConfig& device, const wchar_t* name, DWORD* type, BYTE* data, DWORD* size);

}  // namespace orv::sti
