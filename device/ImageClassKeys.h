// The class registry of imaging devices as the device searches read it: the
// subkeys of a class key, each naming a device's file ("CreateFileName") and
// its identifiers ("MatchingDeviceId", "DeviceID").
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace kestrel {

// Where systems before NT 5 list imaging devices (HKLM).
constexpr const char* kOlderImageClassKey = "System\\CurrentControlSet\\Services\\Class\\Image";
constexpr DWORD kClassFileNameBytes = 128;   // of "CreateFileName"
constexpr DWORD kClassTextBytes = 260;       // of the identifiers

// A REG_SZ (or REG_EXPAND_SZ) value of at most `maxBytes`; empty when there is none.
std::string QueryKeyText(HKEY key, const char* name, DWORD maxBytes);
// Each subkey of HKLM `classKey` in turn until `take` answers true; false
// when the key is missing or no subkey was taken.
bool TakeClassSubkey(const char* classKey, const std::function<bool(HKEY subkey)>& take);
// `id` is one of `ids`, compared without regard to case.
bool IsListedId(const std::string& id, const std::vector<std::string>& ids);

}  // namespace kestrel
