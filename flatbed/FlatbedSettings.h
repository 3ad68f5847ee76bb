// What the device object reads of its configuration: [PFS] keys of PFS.ini in
// Glassbed's folder, and one switch of the current user.
#pragma once

namespace glassbed {

constexpr const char* kReadLineKey = "ReadLine";                    // lines per read up to 600 dpi
constexpr const char* kFindScannerLoopKey = "EnableFindScannerLoop"; // search "\\.\usbscan%d"
constexpr const char* kBackScanModeKey = "BackScanMode";            // back side keeps mode and depth

constexpr const char* kUserSwitchesKey = "SOFTWARE\\Norvi Electronics Inc.\\XB360";  // below HKCU
constexpr const char* kAlwaysDoCalibrationValue = "AlwaysDoCalibration";
constexpr const char* kAlwaysOutprocessValue = "AlwaysOutprocess";
constexpr const char* kLowMemoryModeValue = "LowMemoryMode";
constexpr const char* kEnableUpsideDownKey = "EnableUpsideDown";  // [PFS], default 1: pages read turned
constexpr const char* kSmp272Key = "SMP272";                      // [PFS]: spool into SMP272TempPath
constexpr const char* kSmp272TempPathKey = "SMP272TempPath";

// A switch of the current user below kUserSwitchesKey: on only as a non-zero
// REG_DWORD; read at each call.
bool UserSwitch(const char* valueName);
// The calibration on every page.
inline bool AlwaysDoCalibration() { return UserSwitch(kAlwaysDoCalibrationValue); }
// Every page and every further window processed out of process.
inline bool AlwaysOutprocess() { return UserSwitch(kAlwaysOutprocessValue); }
// Every page spooled to a temporary file.
inline bool LowMemoryMode() { return UserSwitch(kLowMemoryModeValue); }

}  // namespace glassbed
