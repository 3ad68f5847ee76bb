/*
 * Finds the module that contains an address, takes the folder from its file name and joins file
 * names to it. Failures come back as null or an empty string.
 */
#include "ModuleFolder.h"

namespace orv {

HMODULE ModuleOfAddress(const void* address) {
    HMODULE module = nullptr;
    // The reference count is left unchanged, so callers must not pass the returned handle to
    // FreeLibrary.
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCSTR>(address), &module))
        return nullptr;
    return module;
}

// Its own address lies in the module this code is linked into, which may be a DLL and not the
// program.
HMODULE ThisModule() { return ModuleOfAddress(reinterpret_cast<const void*>(&ThisModule)); }

std::string ModuleFolder(HMODULE module) {
    char path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(module, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return std::string();  // none, or cut short
    const std::string file(path, n);
    const size_t slash = file.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    std::string path = folder;
    const bool folderEnds = path.back() == '\\' || path.back() == '/';
    const bool nameStarts = !name.empty() && (name.front() == '\\' || name.front() == '/');
    // "C:\A\" and "\b" lose one separator, "C:\A" and "b" gain one; both give "C:\A\b".
    if (folderEnds && nameStarts) return path + name.substr(1);
    if (!folderEnds && !nameStarts) path += '\\';
    return path + name;
}

std::string FileBesideModule(HMODULE module, const char* fileName) {
    const std::string folder = ModuleFolder(module);
    // Checked here because JoinPath would return the bare name for an empty folder.
    if (folder.empty() || !fileName) return std::string();
    return JoinPath(folder, fileName);
}

}  // namespace orv
