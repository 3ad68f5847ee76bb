/*
 * Finds and loads a shared library by trying places in a fixed order until one gives a module.
 * ReadValue fetches paths and folders from the registry, TryIn joins a folder with the library's
 * name, and TryPath does the loading. A step that fails just leads to the next, so a missing value
 * or a stale path is not an error in itself.
 */
#include "ToolSharedLibrary.h"

#include <cstdio>
#include <cstring>

#include "Registry.h"

namespace orv {

namespace {

// Reads a string value of an HKLM key opened (not made) for reading: a key
// that did not exist before counts as not found, and the key made by the
// open is removed again.
bool ReadValue(const char* keyPath, const char* valueName, char* out) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, 0, KEY_READ, nullptr, &key, &disposition) !=
        ERROR_SUCCESS)
        return false;
    if (disposition == REG_CREATED_NEW_KEY) {
        RegCloseKey(key);
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, keyPath);
        return false;
    }
    DWORD type = 0;
    DWORD size = kPathChars;
    const LONG rc = RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(out), &size);
    RegCloseKey(key);
    // Only plain REG_SZ is taken; a REG_EXPAND_SZ value counts as not found because its variables
    // would stay unexpanded.
    if (rc != ERROR_SUCCESS || type != REG_SZ || size == 0) return false;
    // Registry strings may be stored without a terminator. This ends one that fills the buffer;
    // for shorter ones the callers pass a zeroed buffer.
    out[kPathChars - 1] = 0;
    return true;
}

HMODULE TryPath(const char* path) { return LoadLibraryExA(path, nullptr, 0); }

HMODULE TryIn(const char* key, const char* value, const char* form, const char* name) {
    char folder[kPathChars] = {};
    if (!ReadValue(key, value, folder)) return nullptr;
    char path[kPathChars];
    const int n = snprintf(path, sizeof path, form, folder, name);
    // A path that would be cut is given up rather than loaded, since it could name another file.
    if (n < 0 || n >= kPathChars) return nullptr;
    return TryPath(path);
}

}  // namespace

HMODULE LoadToolSharedLibrary(const char* name) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (strchr(name, '\\')) return TryPath(name);
    HMODULE module = nullptr;
    {
        char path[kPathChars] = {};
        // Here the value is named after the library and holds the complete path, unlike the folder
        // values used below.
        if (ReadValue(kSharedFilesKey, name, path)) module = TryPath(path);
    }
    // The null value name reads the key's default value, which is taken as a folder.
    if (!module) module = TryIn(kSharedFilesKey, nullptr, "%s\\%s", name);
    if (!module) module = TryIn(kWindowsVersionKey, kProgramFilesDirValue, "%s\\Norvi Electronics\\Shared Files\\%s", name);
    if (!module) module = TryIn(kWindowsVersionKey, kCommonFilesDirValue, "%s\\Norvi Electronics\\%s", name);
    if (!module) module = TryPath(name);
    return module;
}

int32_t CToolDll2::load() { return load_with(LoadToolSharedLibrary); }

}  // namespace orv
