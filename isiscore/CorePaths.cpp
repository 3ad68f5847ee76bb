/*
 * Keeps the core's module instance, from which its folder is derived, and finds the Windows
 * folder.
 */
#include "CorePaths.h"

#include "ModuleFolder.h"

namespace orv::core {

namespace {
HINSTANCE g_coreModule = nullptr;
}

HINSTANCE CoreModule() { return g_coreModule; }
void SetCoreModule(HINSTANCE instance) { g_coreModule = instance; }

std::string CoreFolder() { return ModuleFolder(g_coreModule); }

std::string WindowsFolder() {
    char path[MAX_PATH] = {};
    UINT n = GetWindowsDirectoryA(path, MAX_PATH);
    // With too small a buffer the call returns the size needed, not a length.
    if (n == 0 || n >= MAX_PATH) return std::string();
    return std::string(path, n);
}

}  // namespace orv::core
