#include "CorePaths.h"

namespace orv::core {

namespace {
HINSTANCE g_coreModule = nullptr;
}

HINSTANCE CoreModule() { return g_coreModule; }
void SetCoreModule(HINSTANCE instance) { g_coreModule = instance; }

std::string CoreFolder() {
    char path[MAX_PATH] = {};
    DWORD n = GetModuleFileNameA(g_coreModule, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return std::string();
    std::string folder(path, n);
    size_t slash = folder.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    std::string path = folder;
    bool folderEnds = path.back() == '\\' || path.back() == '/';
    bool nameStarts = !name.empty() && (name.front() == '\\' || name.front() == '/');
    if (folderEnds && nameStarts) return path + name.substr(1);
    if (!folderEnds && !nameStarts) path += '\\';
    return path + name;
}

std::string WindowsFolder() {
    char path[MAX_PATH] = {};
    UINT n = GetWindowsDirectoryA(path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return std::string();
    return std::string(path, n);
}

}  // namespace orv::core
