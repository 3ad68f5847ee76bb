// Exports of the maker's driver profile library orvpanel.dll: the driver
// profile (setscan.ini) read and written in sections named after the driver
// module's base name.
#pragma once

#include "orv/Abi.h"

namespace orv::panel {

constexpr const char* kLibrary = "orvpanel.dll";
constexpr const char* kDefaultProfileName = "setscan.ini";  // the name when the library is missing

// The profile file's path into buffer (at most size characters, when both are
// given); returns the path (the buffer, or the library's own copy).
using GetPixProfileNameFn = const char*(ORV_STDCALL*)(char* buffer, int size);
using GetPixProfileIntFn = int(ORV_STDCALL*)(const char* section, const char* key, int def);
// Length of the text copied into buffer (without the terminator).
using GetPixProfileStringFn = int(ORV_STDCALL*)(const char* section, const char* key, const char* def,
                                                char* buffer, int size);
// Non-zero on success.
using WritePixProfileStringFn = int(ORV_STDCALL*)(const char* section, const char* key, const char* value);

}  // namespace orv::panel
