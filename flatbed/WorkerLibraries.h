// Libraries that a page's image stage loads on its worker thread stay loaded
// until the driver ends. Freed on that thread while it still runs, a library
// never sees the thread end: what its runtime keeps for the thread (a copy of
// the thread's handle and an event) stays behind for good, one set per page,
// and loading it anew for the next page costs memory each time.
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

namespace glassbed {

// The modules of this process now.
std::vector<HMODULE> LoadedModules();

// Takes one reference on each module loaded now that is not among `before`
// and is not kept yet. Any thread.
void KeepModulesLoadedSince(const std::vector<HMODULE>& before);

// Gives the kept references back; for the driver's end, once no worker runs
// (never from DllMain).
void ReleaseKeptModules();

size_t KeptModuleCount();

}  // namespace glassbed
