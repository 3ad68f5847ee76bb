// What the data source keeps for the whole process: its module, the wrapped
// data source, the TWAIN state, and the places it finds by its base name.
#pragma once

#include <windows.h>

#include <string>

#include "DsEntryCallback.h"

namespace orv::ds {

constexpr const char* kPfsSection = "PFS";

struct DsModule {
    HINSTANCE instance = nullptr;
    HMODULE wrapped = nullptr;
    DsEntryProc entry = nullptr;
    volatile LONG state = 0;  // read by GetCurrentState from any thread
};

DsModule& Module();

// Computed once from the module's own file name and the install folder.
const std::string& BaseName();          // "PLT470" for PLT470.ds
const std::string& InstallFolder();     // with a trailing backslash
const std::string& ProductFolder();     // <install><base>\ (PFS.ini, <base>.ds.org, magpie.dll)
const std::string& PfsIniPath();        // <install><base>\PFS.ini

// [PFS] of the data source's PFS.ini.
int PfsInt(const char* key, int fallback);
std::string PfsString(const char* key, size_t maxChars);

// Loads <install><base>\<base>.ds.org and its DS_Entry; false when either is missing.
bool LoadWrapped();
void FreeWrapped();

// Calls the wrapped data source directly (TWRC_FAILURE without an entry).
TW_UINT16 CallWrapped(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data);

}  // namespace orv::ds
