// The core's own folder and the composition of paths from a folder and a name.
#pragma once

#include <windows.h>

#include <string>

namespace orv::core {

// The module instance of magpie.dll (or of the program that links the core).
HINSTANCE CoreModule();
void SetCoreModule(HINSTANCE instance);

// Folder of the core module, without a trailing backslash.
std::string CoreFolder();

// folder + name with exactly one backslash between them; an empty folder
// gives the name alone.
std::string JoinPath(const std::string& folder, const std::string& name);

// The Windows folder, without a trailing backslash unless it is a drive root.
std::string WindowsFolder();

}  // namespace orv::core
