// The batch settings of the other device models and transports: values under
// HKLM "Software\Holmvard\TWAIN".
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace kestrel {

constexpr const char* kBatchSettingsKey = "Software\\Holmvard\\TWAIN";

// A DWORD value; a missing key or value (or another type) leaves `value` as it was.
void ReadRegistryDword(const char* name, DWORD& value);
// A string value, or `fallback` when there is none.
std::string ReadBatchString(const char* name, const std::string& fallback = std::string());
// The strings of a REG_MULTI_SZ value; none when there is none.
std::vector<std::string> ReadBatchList(const char* name);
// "SAVEPATH" with "Prnu.dat" appended.
std::string ReadBatchSavePath();

}  // namespace kestrel
