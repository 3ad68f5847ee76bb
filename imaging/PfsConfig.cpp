#include "PfsConfig.h"

#include <windows.h>

#include <cstring>
#include <mutex>

namespace orv {

namespace {

constexpr uint32_t kPathChars = MAX_PATH;

// "PFS.ini" in the folder of the module this code is linked into; built once.
const char* PfsPath() {
    static char path[kPathChars] = {};
    static std::once_flag once;
    std::call_once(once, [] {
        HMODULE self = nullptr;
        if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                reinterpret_cast<LPCSTR>(&PfsPath), &self))
            return;
        char module[kPathChars] = {};
        const DWORD n = GetModuleFileNameA(self, module, kPathChars);
        char* slash = n && n < kPathChars ? strrchr(module, '\\') : nullptr;
        constexpr char kIni[] = "\\PFS.ini";
        if (!slash || static_cast<size_t>(slash - module) + sizeof(kIni) > kPathChars) return;
        *slash = '\0';
        strcpy(path, module);
        strcat(path, kIni);
    });
    return path;
}

}  // namespace

bool IsSmp272() {
    static const bool on = GetPrivateProfileIntA("PFS", "SMP272", 0, PfsPath()) != 0;
    return on;
}

void ReadSmp272TempPath(char* buffer, uint32_t size) {
    GetPrivateProfileStringA("PFS", "SMP272TempPath", "", buffer, size, PfsPath());
}

uint32_t OrvGetTempPath(char* buffer) {
    if (!IsSmp272()) return GetTempPathA(kPathChars, buffer);
    static char cached[kPathChars] = {};
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    if (cached[0] == '\0') ReadSmp272TempPath(cached, kPathChars);
    size_t length = strlen(cached);
    if (length + 2 > kPathChars) return 0;  // no room for the backslash
    memcpy(buffer, cached, length + 1);
    CreateDirectoryA(buffer, nullptr);
    buffer[length++] = '\\';
    buffer[length] = '\0';
    return static_cast<uint32_t>(length);
}

}  // namespace orv
