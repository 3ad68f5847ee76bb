/*
 * Reads text and number values from the registry and builds the maker's folder paths from them.
 * Both text readers run one template, and overloads on the character type pick the A or W call.
 * The folder functions stack on it: GetSharedFilesFolder asks GetRegistryFolder, which tries the
 * folder's own key and then the install folder, and only after both fail does it build a path
 * below Program Files. No state is kept between calls.
 */
#include "Registry.h"

#include <cstring>

namespace orv {

namespace {

LONG OpenKey(const char* path, HKEY* key) { return RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, key); }
LONG OpenKey(const wchar_t* path, HKEY* key) { return RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, key); }
LONG QueryValue(HKEY key, const char* name, DWORD* type, void* data, DWORD* size) {
    return RegQueryValueExA(key, name, nullptr, type, static_cast<BYTE*>(data), size);
}
LONG QueryValue(HKEY key, const wchar_t* name, DWORD* type, void* data, DWORD* size) {
    return RegQueryValueExW(key, name, nullptr, type, static_cast<BYTE*>(data), size);
}

// Sizes in bytes, as the registry counts them.
template <typename Char>
int ReadString(Char* buffer, const Char* keyPath, const Char* valueName, DWORD* size) {
    if (buffer == nullptr || size == nullptr || *size < sizeof(Char)) return ERROR_INVALID_PARAMETER;
    // Rounded down to whole characters: 7 bytes of UTF-16 count as 6, so the terminator below can
    // never straddle the end.
    const DWORD capacity = *size - *size % sizeof(Char);
    buffer[0] = 0;

    HKEY key = nullptr;
    LONG rc = OpenKey(keyPath, &key);
    // A missing key becomes 3, so that 2 from the query below still means a missing value.
    if (rc == ERROR_FILE_NOT_FOUND) return ERROR_PATH_NOT_FOUND;
    if (rc != ERROR_SUCCESS) return rc;

    DWORD type = 0;
    DWORD stored = capacity;
    rc = QueryValue(key, valueName, &type, buffer, &stored);
    // Closed before the result is judged, so that none of the exits below leaks the key.
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) {
        // A failed query, such as one for a text that is too long, may leave the buffer with
        // undefined contents.
        buffer[0] = 0;
        return rc;
    }
    if (type != REG_SZ || stored < 2) {
        buffer[0] = 0;
        return -1;
    }
    // A stored text need not carry its terminator; one that leaves no room for it does not fit.
    DWORD chars = stored / sizeof(Char);
    // With 260 bytes of room, 8 unterminated characters get their zero at index 8 and *size
    // becomes 9; 260 unterminated ones would need 261 and are refused.
    if (chars == 0 || buffer[chars - 1] != 0) {
        if ((chars + 1) * sizeof(Char) > capacity) {
            buffer[0] = 0;
            return ERROR_MORE_DATA;
        }
        buffer[chars] = 0;
        ++chars;
    }
    *size = chars * sizeof(Char);
    return 0;
}

}  // namespace

int ReadRegistryString(char* buffer, const char* keyPath, const char* valueName, DWORD* size) {
    return ReadString(buffer, keyPath, valueName, size);
}

int ReadRegistryString(wchar_t* buffer, const wchar_t* keyPath, const wchar_t* valueName, DWORD* size) {
    return ReadString(buffer, keyPath, valueName, size);
}

// Checks the room before it copies, so a refusal leaves the text as it was. The buffer must
// already hold a terminated text.
static bool AppendText(char* buffer, DWORD size, const char* tail) {
    size_t used = strlen(buffer);
    size_t add = strlen(tail);
    if (used + add + 1 > size) return false;
    memcpy(buffer + used, tail, add + 1);
    return true;
}

// The null value name reads the key's default value, which holds the folder.
int GetRegistryFolder(int kind, char* buffer, DWORD size) {
    const char* key = nullptr;
    const char* fallbackTail = nullptr;
    switch (kind) {
    case kFolderInstall: key = kMakerKey; break;
    case kFolderSharedFiles: key = kSharedFilesKey; fallbackTail = "\\Shared Files"; break;
    case kFolderHelp: key = kHelpKey; fallbackTail = "\\Help"; break;
    default: return ERROR_INVALID_PARAMETER;
    }
    DWORD got = size;
    int rc = ReadRegistryString(buffer, key, nullptr, &got);
    // Any failure of the folder's own key leads to the fallback, not just a missing key. The
    // install folder has no tail and reports its error here.
    if (rc == 0 || fallbackTail == nullptr) return rc;

    got = size;
    rc = ReadRegistryString(buffer, kMakerKey, nullptr, &got);
    if (rc != 0) return rc;
    if (!AppendText(buffer, size, fallbackTail)) {
        buffer[0] = '\0';
        return ERROR_INSUFFICIENT_BUFFER;
    }
    return 0;
}

int GetSharedFilesFolder(char* buffer) {
    int rc = GetRegistryFolder(kFolderSharedFiles, buffer, kPathChars);
    if (rc == 0) {
        size_t len = strlen(buffer);
        // The length test comes first because an empty text has no last character to look at.
        if (len == 0 || buffer[len - 1] != '\\') {
            if (!AppendText(buffer, kPathChars, "\\")) {
                buffer[0] = '\0';
                return ERROR_INSUFFICIENT_BUFFER;
            }
        }
        return 0;
    }

    char programFiles[kPathChars] = {};
    DWORD got = sizeof(programFiles);
    rc = ReadRegistryString(programFiles, kWindowsVersionKey, kProgramFilesDirValue, &got);
    if (rc != 0) {
        // Without either folder the caller falls back to the bare library name.
        buffer[0] = '\0';
        return rc;
    }
    // Twice the path size, so the longest folder (259 characters) and the 32 of the tail fit
    // before the copy below cuts to the caller's buffer.
    char combined[kPathChars * 2] = {};
    strcpy(combined, programFiles);
    strcat(combined, "\\Norvi Electronics\\Shared Files\\");
    strncpy(buffer, combined, kPathChars - 1);
    buffer[kPathChars - 1] = '\0';
    return 0;
}

namespace {

bool ReadDword(HKEY root, const char* keyPath, const char* valueName, DWORD* value) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD type = 0;
    // Read into a local, so that the caller's value changes only after type and size are both
    // confirmed.
    DWORD stored = 0;
    DWORD size = sizeof(stored);
    LONG rc = RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(&stored), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(stored)) return false;
    *value = stored;
    return true;
}

}  // namespace

bool ReadUserDword(const char* keyPath, const char* valueName, DWORD* value) {
    return ReadDword(HKEY_CURRENT_USER, keyPath, valueName, value);
}

bool ReadMachineDword(const char* keyPath, const char* valueName, DWORD* value) {
    return ReadDword(HKEY_LOCAL_MACHINE, keyPath, valueName, value);
}

}  // namespace orv
