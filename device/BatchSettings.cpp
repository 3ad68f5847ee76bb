/*
 * Reads batch settings from one registry key under HKEY_LOCAL_MACHINE. Each reader opens the key,
 * accepts a value only of the expected type and closes the key again; nothing is cached, so a
 * changed setting shows at the next call.
 */
#include "BatchSettings.h"

#include <cstring>

namespace kestrel {

namespace {
constexpr DWORD kStringBytes = 260;
constexpr size_t kListBytes = 4096;
}  // namespace

void ReadRegistryDword(const char* name, DWORD& value) {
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
    // The size leaves the last zero byte of the buffer out of reach, so an unterminated value
    // still ends. A value of more than 260 bytes fails the query and gives the fallback.
    DWORD size = kStringBytes, type = 0;
    std::string result = fallback;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS &&
        type == REG_SZ)
        result.assign(text, strnlen(text, kStringBytes));
    RegCloseKey(key);
    return result;
}

std::vector<std::string> ReadBatchList(const char* name) {
    std::vector<std::string> strings;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kBatchSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return strings;
    // Two terminators past what the value may hold: a list without its own still ends.
    std::vector<char> list(kListBytes, '\0');
    DWORD size = static_cast<DWORD>(list.size() - 2), type = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(list.data()), &size) == ERROR_SUCCESS &&
        type == REG_MULTI_SZ) {
        // Strings lie end to end and an empty one closes the list: "a", "bc" and the end are at
        // offsets 0, 2 and 5.
        for (const char* p = list.data(); *p; p += std::strlen(p) + 1) strings.emplace_back(p);
    }
    RegCloseKey(key);
    return strings;
}

// No separator is added, so the stored path must end in a backslash.
std::string ReadBatchSavePath() { return ReadBatchString("SAVEPATH") + "Prnu.dat"; }

}  // namespace kestrel
