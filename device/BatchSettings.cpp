#include "BatchSettings.h"

namespace kestrel {

namespace {
constexpr DWORD kStringBytes = 260;
}  // namespace

void ReadBatchDword(const char* name, DWORD& value) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kBatchSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    DWORD read = 0, size = sizeof(read), type = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&read), &size) == ERROR_SUCCESS &&
        type == REG_DWORD && size == sizeof(read))
        value = read;
    RegCloseKey(key);
}

std::string ReadBatchString(const char* name, const std::string& fallback) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kBatchSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return fallback;
    char text[kStringBytes + 1] = {};
    DWORD size = kStringBytes, type = 0;
    std::string result = fallback;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS &&
        type == REG_SZ)
        result.assign(text, strnlen(text, kStringBytes));
    RegCloseKey(key);
    return result;
}

std::string ReadBatchSavePath() { return ReadBatchString("SAVEPATH") + "Prnu.dat"; }

}  // namespace kestrel
