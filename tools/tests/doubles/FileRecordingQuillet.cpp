// A recording quillet.dll for pipit, which runs in a process of its own:
// each call is appended as one line to "quillet_record.txt" beside this
// library, and rm_slant writes the source lines into the destination in
// reverse order (something a test can tell from a copy). rm_slant answers the
// number in the environment variable ORV_QUILLET_ANSWER (default 0).
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string RecordPath() {
    HMODULE self = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&RecordPath), &self);
    char path[MAX_PATH] = {};
    GetModuleFileNameA(self, path, MAX_PATH);
    if (char* slash = strrchr(path, '\\')) slash[1] = 0;
    return std::string(path) + "quillet_record.txt";
}

void Record(const char* line) {
    if (FILE* f = fopen(RecordPath().c_str(), "ab")) {
        fputs(line, f);
        fputs("\n", f);
        fclose(f);
    }
}

}  // namespace

extern "C" {

int32_t __stdcall rm_slant(uint8_t* source, uint8_t* dest, int32_t sync, int32_t width, int32_t length, int32_t bpp,
                           int32_t slice) {
    char line[160];
    snprintf(line, sizeof line, "rm_slant sync %d width %d length %d bpp %d slice %d first %d", sync, width, length,
             bpp, slice, source[0]);
    Record(line);
    for (int32_t y = 0; y < length; ++y) memcpy(dest + y * sync, source + (length - 1 - y) * sync, size_t(sync));
    char answer[32] = {};
    return GetEnvironmentVariableA("ORV_QUILLET_ANSWER", answer, sizeof answer) ? atoi(answer) : 0;
}

int32_t __stdcall rms_modeset(int32_t mode) {
    char line[32];
    snprintf(line, sizeof line, "rms_modeset %d", mode);
    Record(line);
    return 0;
}

int32_t __stdcall QuilletUnused() { return -7; }

}  // extern "C"
