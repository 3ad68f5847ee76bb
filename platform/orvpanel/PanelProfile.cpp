// orvpanel.dll: the driver profile setscan.ini in the Windows folder; each
// driver module reads and writes the section named after its base name.
#include <windows.h>

#include <cstdio>

#include "orv/OrvPanelApi.h"

namespace {
char g_path[MAX_PATH];  // the profile's path, filled once per process

// Only a path that was fully built is kept in g_path. When the folder query fails, the bare file
// name is returned, which Windows looks for in its own folder, and the next call tries again.
const char* ProfilePath() {
    if (!g_path[0]) {
        char folder[MAX_PATH] = "";
        const UINT n = GetWindowsDirectoryA(folder, MAX_PATH);
        if (n == 0 || n >= MAX_PATH) return orv::panel::kDefaultProfileName;
        std::snprintf(g_path, sizeof g_path, "%s\\%s", folder, orv::panel::kDefaultProfileName);
    }
    return g_path;
}
}  // namespace

extern "C" const char* ORV_STDCALL GetPixProfileName(char* buffer, int size) {
    const char* path = ProfilePath();
    if (!buffer || size <= 0) return path;
    std::snprintf(buffer, static_cast<size_t>(size), "%s", path);
    return buffer;
}

extern "C" int ORV_STDCALL GetPixProfileInt(const char* section, const char* key, int def) {
    if (!section || !key) return def;
    // Windows returns the default as unsigned; the cast makes a def of -1 come out as -1.
    return static_cast<int>(GetPrivateProfileIntA(section, key, def, ProfilePath()));
}

extern "C" int ORV_STDCALL GetPixProfileString(const char* section, const char* key, const char* def, char* buffer,
                                               int size) {
    if (!buffer || size <= 0) return 0;
    // With a null section or key Windows would list section or key names instead of reading one
    // value.
    if (!section || !key) {
        buffer[0] = '\0';
        return 0;
    }
    return static_cast<int>(
        GetPrivateProfileStringA(section, key, def ? def : "", buffer, static_cast<DWORD>(size), ProfilePath()));
}

extern "C" int ORV_STDCALL WritePixProfileString(const char* section, const char* key, const char* value) {
    // A null key would delete the whole section, so it stops here; a null value passes and deletes
    // that one key.
    if (!section || !key) return 0;
    return WritePrivateProfileStringA(section, key, value, ProfilePath());
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
