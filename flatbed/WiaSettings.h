// What the WIA driver object reads of the machine's settings: the XB360 key's
// switches and its PFS.ini keys.
#pragma once

#include <windows.h>

#include <string>

namespace glassbed {

constexpr const char* kWiaSwitchKey = "SOFTWARE\\Norvi Electronics Inc.\\XB360";
constexpr const char* kWiaDisableFeederCheckValue = "DisableIsFeederConnected";
constexpr const char* kWiaWriteLogValue = "flatbed_wia_writelog";

// True only for a non-zero REG_DWORD below kWiaSwitchKey (HKLM).
bool WiaSwitch(const char* valueName);

// [PFS] of Glassbed's PFS.ini, read into `chars` characters.
std::string PfsText(const char* key, const char* defaultValue, DWORD chars);

constexpr const char* kPfsCoreDllName = "CoreDllName";
constexpr const char* kPfsCoreDllDefault = "PFS.dll";
constexpr DWORD kPfsCoreDllChars = 128;
constexpr const char* kPfsMaxWidth = "FLATBED_MAX_WIDTH_MUD";
constexpr const char* kPfsMaxLength = "FLATBED_MAX_LENGTH_MUD";
constexpr int kDefaultMaxWidth = 10200;   // 1/1200 inch
constexpr int kDefaultMaxLength = 16800;  // 1/1200 inch
constexpr const char* kPfsSupportedDpi = "SupportedDpi";
constexpr const char* kPfsSupportedDpiDefault = "150,200,300,400,600";
constexpr DWORD kPfsSupportedDpiChars = 513;
constexpr const char* kPfsEnableUpsideDown = "EnableUpsideDown";

}  // namespace glassbed
