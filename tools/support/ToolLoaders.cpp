/*
 * Tells the tools' library holders where their DLLs lie and binds the entries they need. Each
 * dll_path builds a full path beside the running program, and the resolve methods turn an entry
 * that does not bind into an error code.
 */
#include "ToolLoaders.h"

#include <cstdio>

#include "ModuleFolder.h"

namespace orv {

namespace {

// folder of the program's file + "\" + name, into the caller's buffer.
const char* BesideProgram(char* buffer, const char* name) {
    // A null module name means the program's own executable, not the library being loaded.
    const std::string path = FileBesideModule(GetModuleHandleA(nullptr), name);
    // The buffer must hold MAX_PATH characters; a longer path is cut to fit.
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
    // The test stops at the first entry that does not bind, so the error is read before another
    // bind can replace it.
    if (!bind(CreateAlmanac, "CreateAlmanac") || !bind(CreateInformationStore, "CreateInformationStore"))
        return LastErrorAsHresult();
    return 0;
}

const char* CToolJpegDll::dll_path(char* buffer) { return BesideProgram(buffer, jpeg::kLibraryName); }

}  // namespace orv
