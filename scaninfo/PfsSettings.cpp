#include "PfsSettings.h"

#include <windows.h>

#include <cstring>

namespace orv::pfs {

namespace {

constexpr int32_t kDefaultMaxWidthMud = 10224;   // the glass's width, 1/1200 inch
constexpr int32_t kDefaultMaxLengthMud = 16800;  // the glass's length, 1/1200 inch

// "PFS.ini" in the folder of the module this code is linked into.
bool IniPath(char (&path)[MAX_PATH]) {
    HMODULE self = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&IniPath), &self))
        return false;
    const DWORD n = GetModuleFileNameA(self, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    char* slash = strrchr(path, '\\');
    if (!slash) return false;
    constexpr char kIniName[] = "PFS.ini";
    if (static_cast<size_t>(slash + 1 - path) + sizeof(kIniName) > MAX_PATH) return false;
    memcpy(slash + 1, kIniName, sizeof(kIniName));
    return true;
}

int32_t ReadInt(const char* key, int32_t def) {
    char path[MAX_PATH];
    if (!IniPath(path)) return def;
    return static_cast<int32_t>(GetPrivateProfileIntA("PFS", key, def, path));
}

}  // namespace

int32_t ChangeResMode() { return ReadInt("change_res_mode", 0); }
int32_t ChangeAreaMode() { return ReadInt("change_area_mode", 0); }
int32_t RotateType() { return ReadInt("rotate_type", 0); }
int32_t SupportAutosizeArea() { return ReadInt("SupportAutosizeArea", 0); }
int32_t FlatbedMaxWidthMud() { return ReadInt("FLATBED_MAX_WIDTH_1200MUD", kDefaultMaxWidthMud); }
int32_t FlatbedMaxLengthMud() { return ReadInt("FLATBED_MAX_LENGTH_1200MUD", kDefaultMaxLengthMud); }

}  // namespace orv::pfs
