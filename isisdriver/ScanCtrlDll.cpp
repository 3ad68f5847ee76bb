/*
 * Builds the full path of magpie.dll from the install folder and this module's base name, loads it
 * and creates the core through its CreateISISCore entry. load must succeed before create can work.
 */
#include "ScanCtrlDll.h"

#include <cstdio>
#include <cstring>

#include "InstallFolder.h"
#include "ModuleInstance.h"
#include "Registry.h"

namespace orv::pxn {

bool CorePathFor(const char* moduleFile, char* out, size_t size) {
    char folder[kPathChars] = "";
    if (GetInstallFolder(folder, sizeof folder, kFolderInstall) != 0 || !folder[0]) return false;
    const char* name = std::strrchr(moduleFile, '\\');
    name = name ? name + 1 : moduleFile;
    const char* dot = std::strrchr(name, '.');
    const int length = static_cast<int>(dot ? dot - name : std::strlen(name));
    // The folder must bring its own trailing backslash, as none is added: "C:\Kit\" and
    // "D:\x\PLT470.pxn" give "C:\Kit\PLT470\magpie.dll".
    const int n = std::snprintf(out, size, "%s%.*s\\magpie.dll", folder, length, name);
    // snprintf returns the length it needed, so a value of size or more means a cut path and
    // counts as failure.
    return n > 0 && static_cast<size_t>(n) < size;
}

const char* CScanCtrlDll::dll_path(char* buffer) {
    char module[kPathChars] = "";
    GetModuleFileNameA(ModuleInstance(), module, sizeof module);
    if (!CorePathFor(module, buffer, kPathChars)) buffer[0] = '\0';
    return buffer;
}

int32_t CScanCtrlDll::load() {
    if (loaded()) return 0;
    char path[kPathChars] = {};
    if (!dll_path(path)[0]) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return LastErrorAsHresult();
    }
    return COrvDll::load();
}

int32_t CScanCtrlDll::resolve() {
    if (!bind(m_create, "CreateISISCore")) return LastErrorAsHresult();
    return 0;
}

HRESULT CScanCtrlDll::create(IISISCore** out) {
    if (!m_create) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    return m_create(out);
}

}  // namespace orv::pxn
