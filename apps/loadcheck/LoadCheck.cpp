// Loads each module named on the command line and says whether it loaded;
// programs are only checked to be 32-bit Windows images.
#include <windows.h>

#include <cstdio>
#include <cstring>

// A bare ".exe" has nothing before the suffix and so goes the module way; case does not matter.
static bool IsProgram(const char* path) {
    size_t n = strlen(path);
    return n > 4 && _stricmp(path + n - 4, ".exe") == 0;
}

static bool IsI386Image(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    IMAGE_DOS_HEADER dos = {};
    IMAGE_NT_HEADERS32 nt = {};
    DWORD got = 0;
    // Each read must deliver its full count before any field of it is looked at: e_lfanew is used
    // only once the DOS header has proved itself, and the machine type only after the NT
    // signature.
    bool ok = ReadFile(file, &dos, sizeof(dos), &got, nullptr) && got == sizeof(dos) && dos.e_magic == IMAGE_DOS_SIGNATURE &&
              SetFilePointer(file, dos.e_lfanew, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
              ReadFile(file, &nt, sizeof(nt), &got, nullptr) && got == sizeof(nt) && nt.Signature == IMAGE_NT_SIGNATURE &&
              nt.FileHeader.Machine == IMAGE_FILE_MACHINE_I386;
    CloseHandle(file);
    return ok;
}

int main(int argc, char** argv) {
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        const char* path = argv[i];
        bool ok;
        if (IsProgram(path)) {
            ok = IsI386Image(path);
        } else {
            // Loading also resolves the module's imports and runs its entry point, so a missing
            // dependency counts as a failure here too.
            HMODULE module = LoadLibraryA(path);
            ok = module != nullptr;
            if (module) FreeLibrary(module);
        }
        printf("[demo] %-6s %s\n", ok ? "loaded" : "FAILED", path);
        if (!ok) ++failed;
    }
    // With no arguments this prints 0 of 0 and the exit code is 0.
    printf("[demo] %d of %d deliverables load\n", argc - 1 - failed, argc - 1);
    return failed == 0 ? 0 : 1;
}
