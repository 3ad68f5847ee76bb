// The folder of the module that some code is linked into, and files beside it.
#pragma once

#include <windows.h>

#include <string>

namespace orv {

// The module (DLL or program) that holds `address`; null when none does.
HMODULE ModuleOfAddress(const void* address);

// The module's folder without a trailing backslash (GetModuleFileName, then
// the file name removed); empty when the name cannot be read.
std::string ModuleFolder(HMODULE module);

// The module's folder, one backslash and `fileName`; empty when the folder is unknown.
std::string PathBesideModule(HMODULE module, const char* fileName);

}  // namespace orv
