/*
 * Reads settings from PFS.ini through the Win32 profile calls and derives the temporary folder
 * from them. The file's path and the SMP272 switch are held in statics for the life of the
 * process, while the other keys are read from the file at each call. OrvGetTempPath keeps the
 * folder text too, once it has been read as non-empty.
 */
#include "PfsConfig.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "ModuleFolder.h"

namespace orv {

namespace {

constexpr uint32_t kPathChars = MAX_PATH;

// "PFS.ini" beside the module this code is linked into; found once.
const char* PfsPath() {
    static const std::string path = FileBesideModule(ThisModule(), "PFS.ini");
    return path.c_str();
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
    // The text needs two more bytes, the backslash and the terminator: 258 characters just fill
    // 260, 259 are refused.
    if (length + 2 > kPathChars) return 0;  // no room for the backslash
    memcpy(buffer, cached, length + 1);
    CreateDirectoryA(buffer, nullptr);
    // The backslash lands on the copied terminator: "C:\T" has length 4, so index 4 takes it,
    // index 5 the new terminator, and 5 is returned.
    buffer[length++] = '\\';
    buffer[length] = '\0';
    return static_cast<uint32_t>(length);
}

bool IsEnableUpsideDown() { return ReadPfsInt("PFS", "EnableUpsideDown", 1) != 0; }

int32_t GetGammaVersion() { return ReadPfsInt("PFS", "GammaVersion", 0); }

bool IsRotateBlockSupported() { return ReadPfsInt("PFS", "RotateBlockSupported", 0) != 0; }

int32_t ReadPfsInt(const char* section, const char* key, int32_t defaultValue) {
    return static_cast<int32_t>(GetPrivateProfileIntA(section, key, defaultValue, PfsPath()));
}

double ReadPfsDouble(const char* section, const char* key, double defaultValue) {
    constexpr DWORD kTextChars = 256;
    char text[kTextChars + 1] = {};
    GetPrivateProfileStringA(section, key, "", text, kTextChars, PfsPath());
    if (text[0] == '\0') return defaultValue;
    // Text that is present but not a number gives 0.0, not the default.
    return strtod(text, nullptr);
}

}  // namespace orv
