/*
 * Looks up one per-user registry switch, opening and closing the key within the call so that no
 * handle is kept.
 */
#include "FlatbedSettings.h"

#include <windows.h>

namespace glassbed {

bool UserSwitch(const char* valueName) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kUserSwitchesKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LONG result =
        RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    // Data wider than four bytes fails the query, so it counts as off.
    return result == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(value) && value != 0;
}

}  // namespace glassbed
