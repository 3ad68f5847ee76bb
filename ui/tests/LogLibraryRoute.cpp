/*
 * Redirects a loaded module's LoadLibraryExA calls by rewriting its import table in memory.
 * RouteInfoLog walks the module's PE headers to the kernel32.dll imports and puts RoutedLoad's
 * address in the matching slot. From then on RoutedLoad swaps the path of a log library request
 * for RecordingLogPath and hands every call to SystemLoad's pointer. Only calls made after the
 * patch are affected, so a module has to be routed before it loads the log library.
 */
#include "LogLibraryRoute.h"

#include <cstring>
#include <string>

namespace uitest {

namespace {

using LoadLibraryExAFn = HMODULE(WINAPI*)(LPCSTR, HANDLE, DWORD);

// Kernel32's own entry, taken before any import table is changed, so the
// routing loader never calls itself.
LoadLibraryExAFn SystemLoad() {
    static const auto load = reinterpret_cast<LoadLibraryExAFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "LoadLibraryExA")));
    return load;
}

// Compares only what follows the last slash or backslash, ignoring case: "C:\x\OrvInfoLog.DLL"
// matches, "orvinfolog" without its extension does not.
bool NamesLogLibrary(const char* name) {
    const char* file = name;
    for (const char* at = name; *at; ++at)
        if (*at == '\\' || *at == '/') file = at + 1;
    return _stricmp(file, "orvinfolog.dll") == 0;
}

HMODULE WINAPI RoutedLoad(LPCSTR name, HANDLE file, DWORD flags) {
    if (name && NamesLogLibrary(name)) return SystemLoad()(RecordingLogPath(), file, flags);
    return SystemLoad()(name, file, flags);
}

}  // namespace

const char* RecordingLogPath() {
    static const std::string path = [] {
        char program[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, program, MAX_PATH);
        std::string folder(program);
        return folder.substr(0, folder.find_last_of('\\') + 1) + "orvinfolog.dll";
    }();
    return path.c_str();
}

bool RouteInfoLog(HMODULE module) {
    // RoutedLoad calls through SystemLoad unchecked, so a null pointer has to stop the patching
    // here.
    if (!module || !SystemLoad()) return false;
    auto* base = reinterpret_cast<BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return false;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return false;
    bool routed = false;
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
        if (_stricmp(reinterpret_cast<const char*>(base + d->Name), "kernel32.dll") != 0) continue;
        // The names (kept apart from the slots the loader filled) say which slot is which.
        const auto* names =
            reinterpret_cast<const IMAGE_THUNK_DATA*>(base + (d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk));
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // An import by ordinal holds a number, not the offset of a name, so it must be skipped
            // before the lookup below.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), "LoadLibraryExA") != 0) continue;
            DWORD old = 0;
            // The slot's page may be read-only once the module is loaded; the old protection is
            // put back after the write.
            if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old)) return false;
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(&RoutedLoad);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
            routed = true;
        }
    }
    return routed;
}

}  // namespace uitest
