/*
 * Tries a list of places for a library and returns the first module that loads. SearchStep carries
 * the name and load flags through the list, while the two folder helpers turn a registry value or
 * a shell folder into a path for it. A helper that finds no folder returns null just as a failed
 * load does, so the search simply moves on. The order of the steps decides which copy wins when
 * several are installed.
 */
#include "SharedLibrary.h"

#include <cstdio>
#include <cstring>

#include "Registry.h"

namespace orv {

namespace {

constexpr int kCsidlProgramFiles = 38;        // CSIDL_PROGRAM_FILES
constexpr int kCsidlProgramFilesCommon = 43;  // CSIDL_PROGRAM_FILES_COMMON

using ShGetSpecialFolderPathFn = BOOL(WINAPI*)(HWND, LPSTR, int, BOOL);

class SearchStep {
public:
    SearchStep(const char* name, DWORD flags) : name_(name), flags_(flags) {}

    // Loads "<folder><form><name>"; a path that would not fit is skipped.
    HMODULE TryIn(const char* folder, const char* form) const {
        char path[kPathChars];
        int n = snprintf(path, sizeof(path), form, folder, name_);
        // snprintf returns the length it wanted, so 260 or more means the path was cut; loading it
        // could pick a different file.
        if (n < 0 || n >= kPathChars) return nullptr;
        return LoadLibraryExA(path, nullptr, flags_);
    }

    HMODULE TryPath(const char* path) const { return LoadLibraryExA(path, nullptr, flags_); }

private:
    const char* name_;
    DWORD flags_;
};

// A null value name reads the key's default value.
HMODULE TryRegistryFolder(const SearchStep& step, const char* key, const char* value, const char* form) {
    char folder[kPathChars] = {};
    DWORD size = sizeof(folder);
    if (ReadRegistryString(folder, key, value, &size) != 0) return nullptr;
    return step.TryIn(folder, form);
}

// The folder is only looked up: FALSE tells the shell not to create it when it is absent.
HMODULE TryShellFolder(const SearchStep& step, ShGetSpecialFolderPathFn shellFolder, int csidl, const char* form) {
    if (shellFolder == nullptr) return nullptr;
    char folder[kPathChars] = {};
    if (!shellFolder(nullptr, folder, csidl, FALSE)) return nullptr;
    return step.TryIn(folder, form);
}

}  // namespace

HMODULE LoadSharedLibrary(const char* name) { return LoadSharedLibrary(name, nullptr, 0); }

HMODULE LoadSharedLibrary(const char* name, HANDLE /*reserved*/, DWORD flags) {
    if (name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    SearchStep step(name, flags);
    if (strchr(name, '\\') != nullptr) return step.TryPath(name);

    // The shell folders are asked only when the process already has the shell loaded.
    ShGetSpecialFolderPathFn shellFolder = nullptr;
    // GetModuleHandleA adds no reference, so there is nothing to free afterwards.
    if (HMODULE shell = GetModuleHandleA("Shell32.dll")) {
        shellFolder = reinterpret_cast<ShGetSpecialFolderPathFn>(
            reinterpret_cast<void*>(GetProcAddress(shell, "SHGetSpecialFolderPathA")));
    }

    HMODULE module = nullptr;
    {
        char path[kPathChars] = {};
        DWORD size = sizeof(path);
        // This value holds the library's complete path, not a folder, so it is loaded without a
        // form.
        if (ReadRegistryString(path, kSharedFilesKey, name, &size) == 0) module = step.TryPath(path);
    }
    if (!module) module = TryRegistryFolder(step, kSharedFilesKey, nullptr, "%s\\%s");
    if (!module) module = TryShellFolder(step, shellFolder, kCsidlProgramFiles, "%s\\Norvi Electronics\\Shared Files\\%s");
    if (!module) module = TryRegistryFolder(step, kWindowsVersionKey, kProgramFilesDirValue, "%s\\Norvi Electronics\\Shared Files\\%s");
    // Below the common files folder the maker's folder holds the libraries directly, without a
    // "Shared Files" level.
    if (!module) module = TryShellFolder(step, shellFolder, kCsidlProgramFilesCommon, "%s\\Norvi Electronics\\%s");
    if (!module) module = TryRegistryFolder(step, kWindowsVersionKey, kCommonFilesDirValue, "%s\\Norvi Electronics\\%s");
    // This step always attempts a load, so after a complete failure the last error belongs to the
    // bare name.
    if (!module) module = step.TryPath(name);
    return module;
}

}  // namespace orv
