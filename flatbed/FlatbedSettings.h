// What the device object reads of its configuration: [PFS] keys of PFS.ini in
// Glassbed's folder, and one switch of the current user.
#pragma once

namespace glassbed {

constexpr const char* kReadLineKey = "ReadLine";                    // lines per read up to 600 dpi
constexpr const char* kFindScannerLoopKey = "EnableFindScannerLoop"; // search "\\.\usbscan%d"
constexpr const char* kBackScanModeKey = "BackScanMode";            // back side keeps mode and depth

constexpr const char* kUserSwitchesKey = "SOFTWARE\\Norvi Electronics Inc.\\XB360";  // below HKCU
constexpr const char* kAlwaysDoCalibrationValue = "AlwaysDoCalibration";

// HKCU "AlwaysDoCalibration": counts only as a non-zero REG_DWORD; read at each call.
bool AlwaysDoCalibration();

}  // namespace glassbed
