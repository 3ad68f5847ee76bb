// Where a module of ours lies: its folder, and files beside it (such as its PFS.ini).
#pragma once

#include <windows.h>

#include <string>

namespace orv {

// The module (DLL or program) that holds `address`; null when none does.
HMODULE ModuleOfAddress(const void* address);

// The module this support code is linked into.
HMODULE ThisModule();

// The folder of a module, without a trailing backslash; empty when unknown.
std::string ModuleFolder(HMODULE module);

// folder + "\" + name, with exactly one backslash between them; name alone
// when the folder is empty.
std::string JoinPath(const std::string& folder, const std::string& name);

// The named file in the folder of a module ("PFS.ini beside this module");
// empty when the module's folder is unknown.
std::string FileBesideModule(HMODULE module, const char* fileName);

}  // namespace orv
