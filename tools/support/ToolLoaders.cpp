#include "ToolLoaders.h"

#include <cstdio>

#include "ModuleFolder.h"

namespace orv {

namespace {

// folder of the program's file + "\" + name, into the caller's buffer.
const char* BesideProgram(char* buffer, const char* name) {
    const std::string path = FileBesideModule(GetModuleHandleA(nullptr), name);
    snprintf(buffer, MAX_PATH, "%s", path.c_str());
    return buffer;
}

}  // namespace

const char* COrvRetouchDll::dll_path(char* buffer) { return BesideProgram(buffer, "Retouch.dll"); }
int32_t COrvRetouchDll::resolve() {
    return bind(CreateRetouch, "CreateRetouch") ? 0 : LastErrorAsHresult();
}

const char* CAlmanacDll::dll_path(char* buffer) { return BesideProgram(buffer, "Almanac.dll"); }
int32_t CAlmanacDll::resolve() {
    if (!bind(CreateAlmanac, "CreateAlmanac") || !bind(CreateInformationStore, "CreateInformationStore"))
        return LastErrorAsHresult();
    return 0;
}

const char* CQuilletDll::dll_path(char*) { return quillet::kLibraryName; }
int32_t CQuilletDll::resolve() {
    if (!bind(rm_slant, "rm_slant") || !bind(get_slant, "get_slant") || !bind(rms_getwidth, "rms_getwidth") ||
        !bind(rms_getheight, "rms_getheight") || !bind(rms_modeset, "rms_modeset") || !bind(rms_getinfo, "rms_getinfo"))
        return LastErrorAsHresult();
    return 0;
}

const char* COrvJpegDll::dll_path(char* buffer) { return BesideProgram(buffer, jpeg::kLibraryName); }
int32_t COrvJpegDll::resolve() { return bind(save_JPEG, jpeg::kSaveJpegName) ? 0 : LastErrorAsHresult(); }

}  // namespace orv
