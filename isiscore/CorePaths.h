// The core's own folder and the composition of paths from a folder and a name.
#pragma once

#include <windows.h>

#include <string>

#include "ModuleFolder.h"

namespace orv::core {

// The module instance of magpie.dll (or of the program that links the core).
HINSTANCE CoreModule();
void SetCoreModule(HINSTANCE instance);

// Folder of the core module, without a trailing backslash.
std::string CoreFolder();

using orv::JoinPath;

// The Windows folder, without a trailing backslash unless it is a drive root.
std::string WindowsFolder();

}  // namespace orv::core
