// Stand-in for the maker's one-touch notification library: it remembers, per
// scanner, whether a driver instance for it runs, where the one-touch utility
// would look ("Software\Norvi Electronics Inc.\Pennant", one DWORD per
// scanner name: 0 started, 1 ended).
#include <windows.h>

#include "orv/OutsideLibraries.h"

namespace {
constexpr const char* kPennantKey = "Software\\Norvi Electronics Inc.\\Pennant";

int Record(const char* scannerName, int state) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kPennantKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        return -1;
    }
    DWORD value = static_cast<DWORD>(state);
    LONG status = RegSetValueExA(key, scannerName ? scannerName : "", 0, REG_DWORD,
                                 reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? 0 : -1;
}
}  // namespace

extern "C" int WINAPI Pennant3(const char* scannerName, int state) { return Record(scannerName, state); }

extern "C" int WINAPI Pennant(const char* scannerName, int state) { return Record(scannerName, state); }
