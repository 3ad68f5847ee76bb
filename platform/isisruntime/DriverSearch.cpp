/*
 * Turns a driver name into the path of an existing module file. A name with a slash is tested only
 * where it points. A bare name goes through Registered first, whose path counts only if the file
 * is there, then through two folders, the program's and this library's. An empty string means not
 * found.
 */
#include "DriverSearch.h"

#include <windows.h>

#include "ModuleFolder.h"

namespace orv::isis::runtime {

namespace {
bool Exists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string FolderOf(HMODULE module) {
    const std::string folder = ModuleFolder(module);
    return folder.empty() ? folder : folder + "\\";
}

std::string WithExtension(const std::string& name) {
    const size_t slash = name.find_last_of("\\/");
    const size_t dot = name.find_last_of('.');
    // A dot counts only after the last slash: "C:\a.b\drv" still gets ".pxn".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return name;
    return name + ".pxn";
}

std::string Registered(const std::string& name) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDriversKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::string();
    char path[MAX_PATH] = "";
    // One byte is held back so that the zeroed buffer stays terminated even when the stored value
    // has no terminator.
    DWORD size = sizeof path - 1, type = 0;
    const LONG rc = RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(path), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_SZ) return std::string();
    return path;
}
}  // namespace

std::string BaseName(const std::string& name) {
    const size_t slash = name.find_last_of("\\/");
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    const size_t dot = base.find('.');
    // Cuts at the first dot, so "drv.x.pxn" gives "drv".
    return dot == std::string::npos ? base : base.substr(0, dot);
}

std::string FindDriverModule(const std::string& name) {
    if (name.empty()) return std::string();
    if (name.find_first_of("\\/") != std::string::npos) {
        const std::string path = WithExtension(name);
        return Exists(path) ? path : std::string();
    }
    const std::string registered = Registered(BaseName(name));
    if (!registered.empty() && Exists(registered)) return registered;
    const std::string file = WithExtension(name);
    // The flags find this library by an address inside it and take no reference, so nothing has to
    // be freed.
    HMODULE self = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&FindDriverModule), &self);
    for (const std::string& folder : {FolderOf(nullptr), FolderOf(self)}) {
        if (!folder.empty() && Exists(folder + file)) return folder + file;
    }
    return std::string();
}

}  // namespace orv::isis::runtime
