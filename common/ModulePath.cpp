/*
 * Derives the path of a file beside a module from the module's own file name, giving an empty
 * string when that name is unavailable.
 */
#include "ModulePath.h"

#include <shlwapi.h>

namespace orv {

HMODULE ModuleOfAddress(const void* address) {
    HMODULE module = nullptr;
    // The handle is borrowed: its reference count is not raised, so it needs no FreeLibrary.
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCSTR>(address), &module))
        return nullptr;
    return module;
}

std::string ModuleFolder(HMODULE module) {
    char path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(module, path, MAX_PATH);
    // A return of MAX_PATH means the name was cut short, so it is treated as unknown.
    if (n == 0 || n >= MAX_PATH) return std::string();
    PathRemoveFileSpecA(path);
    return path;
}

std::string PathBesideModule(HMODULE module, const char* fileName) {
    const std::string folder = ModuleFolder(module);
    if (folder.empty()) return folder;
    return folder + "\\" + fileName;
}

}  // namespace orv
