// Stand-in for the maker's application check library: what the maker knows
// about the running application is kept per program file name under
// HKLM "SOFTWARE\Norvi Electronics Inc.\ORVCHKAP\<program>" as the DWORD
// values "Margin" and "BatchSeparation"; a program without a key is not
// flagged.
#include <windows.h>

#include <cstring>

#include "orv/OutsideLibraries.h"

namespace {
constexpr const char* kChkApKey = "SOFTWARE\\Norvi Electronics Inc.\\ORVCHKAP\\";

DWORD ReadFlag(HKEY key, const char* name) {
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD) {
        return 0;
    }
    return value;
}
}  // namespace

extern "C" BOOL WINAPI GetApplicationInformationExA(const char* /*feederScannerName*/, orv::ORVAPPINFO* info) {
    if (info == nullptr || info->size != orv::kAppInfoSize) return FALSE;
    memset(reinterpret_cast<BYTE*>(info) + sizeof(info->size), 0, sizeof(*info) - sizeof(info->size));

    char program[MAX_PATH] = {};
    DWORD n = GetModuleFileNameA(nullptr, program, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return TRUE;
    const char* name = strrchr(program, '\\');
    name = name ? name + 1 : program;

    char keyPath[MAX_PATH + 64] = {};
    strcpy(keyPath, kChkApKey);
    strncat(keyPath, name, MAX_PATH);
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return TRUE;
    info->margin = ReadFlag(key, "Margin");
    info->batch_separation = static_cast<int32_t>(ReadFlag(key, "BatchSeparation"));
    RegCloseKey(key);
    return TRUE;
}
