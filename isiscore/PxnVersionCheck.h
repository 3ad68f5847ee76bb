// Whether the ISIS driver module in the process is the build this core was
// made with (only such a module may have its area paint call-back cleared
// by the core directly).
#pragma once

#include <windows.h>

#include <string>

namespace orv::core {

// The ProductVersion text of a module's version resource (first translation,
// at most 64 characters); empty when there is none.
std::string ReadProductVersion(HMODULE module);

// True when the expected driver module is not loaded or has another version.
bool IsUnknownPxn();

}  // namespace orv::core
