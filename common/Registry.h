// The maker's folders as the registry records them (HKEY_LOCAL_MACHINE, read only).
#pragma once

#include <windows.h>

namespace orv {

constexpr const char* kMakerKey = "SOFTWARE\\Norvi Electronics Inc.";
constexpr const char* kSharedFilesKey = "SOFTWARE\\Norvi Electronics Inc.\\Shared Files";
constexpr const char* kHelpKey = "SOFTWARE\\Norvi Electronics Inc.\\Help";
constexpr const char* kWindowsVersionKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr const char* kProgramFilesDirValue = "ProgramFilesDir";
constexpr const char* kCommonFilesDirValue = "CommonFilesDir";

constexpr int kPathChars = MAX_PATH;  // every path buffer, terminator included

enum RegistryFolderKind { kFolderInstall = 0, kFolderSharedFiles = 1, kFolderHelp = 2 };

// Reads a REG_SZ value below HKLM. 0 on success (text terminated inside the
// buffer, *size updated); 3 when the key is missing; -1 when the value is not
// REG_SZ or empty; otherwise the Win32 error of the open or the query.
int ReadRegistryString(char* buffer, const char* keyPath, const char* valueName, DWORD* size);
// The same in UTF-16 (sizes still in bytes).
int ReadRegistryString(wchar_t* buffer, const wchar_t* keyPath, const wchar_t* valueName, DWORD* size);

// kind 0 install folder, 1 shared files, 2 help; 1 and 2 fall back to the install
// folder plus "\Shared Files" or "\Help". Any other kind: 87.
int GetRegistryFolder(int kind, char* buffer, DWORD size);

// The shared files folder with a trailing backslash (buffer of kPathChars).
int GetSharedFilesFolder(char* buffer);

// Reads a REG_DWORD value below HKCU. False (value untouched) when the key or
// value is missing or the value is of another type or size.
bool ReadUserDword(const char* keyPath, const char* valueName, DWORD* value);
// The same below HKLM.
bool ReadMachineDword(const char* keyPath, const char* valueName, DWORD* value);

}  // namespace orv
