/*
 * Finds files beside this module by asking which module holds one of its own functions, and reads
 * integers from the PFS.ini found there.
 */
#include "GlassbedFolder.h"

#include <cstring>
#include <mutex>

#include "ModuleFolder.h"

namespace glassbed {

HMODULE GlassbedModule() { return orv::ModuleOfAddress(reinterpret_cast<const void*>(&GlassbedModule)); }

std::string GlassbedPath(const char* fileName) { return orv::FileBesideModule(GlassbedModule(), fileName); }

const char* GlassbedPathInto(char* buffer, const char* fileName) {
    const std::string path = GlassbedPath(fileName);
    strncpy(buffer, path.c_str(), MAX_PATH - 1);
    // strncpy writes no terminator when the path has 259 characters or more, so the last byte is
    // set here.
    buffer[MAX_PATH - 1] = '\0';
    return buffer;
}

const char* PfsIniPath() {
    static std::string path;
    static std::once_flag once;
    std::call_once(once, [] { path = GlassbedPath("PFS.ini"); });
    return path.c_str();
}

int PfsInt(const char* key, int defaultValue) {
    return static_cast<int>(GetPrivateProfileIntA("PFS", key, defaultValue, PfsIniPath()));
}

}  // namespace glassbed
