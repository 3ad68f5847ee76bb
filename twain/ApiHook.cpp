/*
 * Loads a fixed list of DLLs from a configured folder, then rewrites the import tables of the
 * loaded modules so that two kernel32 functions lead to the replacements at the end.
 * PreloadRuntime comes first, as it allocates the thread slot that the hooks test;
 * InstallRedirection patches, and UnloadRuntime undoes both. The hook list keeps the kernel's
 * address beside ours, so one table walk serves for patching and for restoring. A hooked call goes
 * through HookScope, takes the folder from PFS.ini and ends in the kernel's function or in an
 * answer built here.
 */
#include "ApiHook.h"

#include <tlhelp32.h>

#include <list>
#include <vector>

#include "DsModule.h"
#include "InfoLog.h"
#include "RedirectName.h"

namespace orv::ds {

const char* const kPreloadNames[13] = {
    "qd1.dll",     "pixlocn.dll",  "pixpermn.dll", "pixdfltn.dll", "pixmdln.dll",  "twpix32.dll", "picn20.dll",
    "picn1120.dll", "pixn20.dll",  "pixn1120.dll", "pixn1320.dll", "pixn1520.dll", "pixtiffn.dll",
};

namespace {

constexpr const char* kKernel = "kernel32.dll";
// MAX_PATH is 260, so a setting keeps at most 259 characters; PfsString adds the place for the
// terminator itself.
constexpr size_t kSettingChars = MAX_PATH - 1;  // a folder setting with its terminator fits a path buffer

using GetTempPathFn = DWORD(WINAPI*)(DWORD, LPSTR);
using CreateFileFn = HANDLE(WINAPI*)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);

struct CApiHook {
    std::string module;
    std::string function;
    void* own;          // the kernel's function
    void* replacement;  // ours

    // The two redirections, each hooked once: a second open patches nothing.
    static void Init();
};

// -1 until PFS.ini is read, then 0 or 1.
int g_smp396 = -1;
std::list<CApiHook> g_hooks;  // newest first
std::vector<HMODULE> g_preloaded;
// The thread's value in this slot is non-null while it runs a hook. Without a slot every HookScope
// counts as nested, so calls go to the kernel.
DWORD g_inHook = TLS_OUT_OF_INDEXES;

// GetProcAddress reads the exports of kernel32, not an import table, so this still finds the
// kernel's function while the hooks are in.
template <typename Fn>
Fn KernelFunction(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(kKernel), name)));
}

// The thread is inside a hook: the log library's own file calls (its
// CreateFileA and GetTempPathA are redirected too) go straight to the kernel.
class HookScope {
public:
    HookScope() {
        m_nested = g_inHook == TLS_OUT_OF_INDEXES || TlsGetValue(g_inHook) != nullptr;
        if (!m_nested) TlsSetValue(g_inHook, reinterpret_cast<void*>(1));
    }
    ~HookScope() {
        // Only the outermost scope clears the mark. If an inner one did, the remaining file calls
        // of the outer hook would be redirected.
        if (!m_nested) TlsSetValue(g_inHook, nullptr);
    }
    bool nested() const { return m_nested; }

private:
    bool m_nested;
};

// The first kernel32 import descriptor of the module; in its address table the
// first entry holding `from` becomes `to`, the page's protection kept.
void PatchModule(HMODULE module, const char* dll, void* from, void* to) {
    // A module handle is the address its image is mapped at, so each relative address in the
    // headers is added to it.
    auto* base = reinterpret_cast<BYTE*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return;
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE) return;
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return;
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
        // Compared without case, since import tables may spell the name KERNEL32.dll.
        if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), dll) != 0) continue;
        for (auto* t = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk); t->u1.Function; ++t) {
            // The loader has put resolved addresses here, so the entry is found by address and not
            // by name. That lets the same search run backwards, from our function to the kernel's.
            if (reinterpret_cast<void*>(t->u1.Function) != from) continue;
            DWORD protection = 0;
            if (VirtualProtect(&t->u1.Function, sizeof t->u1.Function, PAGE_EXECUTE_READWRITE, &protection)) {
                t->u1.Function = reinterpret_cast<ULONG_PTR>(to);
                DWORD ignored = 0;
                VirtualProtect(&t->u1.Function, sizeof t->u1.Function, protection, &ignored);
            }
            return;
        }
        return;
    }
}

// Reaches the modules loaded at this moment; one loaded later keeps what the loader gave it.
void PatchEveryModule(const char* dll, void* from, void* to) {
    MEMORY_BASIC_INFORMATION own;
    // The allocation base of an address in this function is the handle of the module holding it.
    // That module is skipped below, so its own imports stay as they are.
    if (!VirtualQuery(reinterpret_cast<void*>(&PatchEveryModule), &own, sizeof own)) return;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, GetCurrentProcessId());
    if (snapshot == INVALID_HANDLE_VALUE) return;
    MODULEENTRY32 entry;
    // Module32First fails unless the size is filled in beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Module32First(snapshot, &entry); more; more = Module32Next(snapshot, &entry)) {
        if (entry.hModule == static_cast<HMODULE>(own.AllocationBase)) continue;
        PatchModule(entry.hModule, dll, from, to);
    }
    CloseHandle(snapshot);
}

CApiHook* FindHook(const char* function) {
    for (CApiHook& hook : g_hooks) {
        if (hook.function == function) return &hook;
    }
    return nullptr;
}

void AddHook(const char* function, void* replacement) {
    if (FindHook(function)) return;
    void* own = reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(kKernel), function));
    if (!own) return;
    // Recorded before patching: the entry makes a second AddHook return early and gives RemoveHook
    // the two addresses to swap back.
    g_hooks.push_front(CApiHook{kKernel, function, own, replacement});
    PatchEveryModule(kKernel, own, replacement);
}

// Runs the patch with the addresses exchanged. A module that never held the replacement has no
// matching entry and is left alone.
void RemoveHook(const char* function) {
    for (auto it = g_hooks.begin(); it != g_hooks.end(); ++it) {
        if (it->function != function) continue;
        PatchEveryModule(it->module.c_str(), it->replacement, it->own);
        g_hooks.erase(it);
        return;
    }
}

void CApiHook::Init() {
    LogTrace("CApiHook::Init() start");
    AddHook("GetTempPathA", reinterpret_cast<void*>(&Hook_GetTempPath));
    AddHook("CreateFileA", reinterpret_cast<void*>(&Hook_CreateFileA));
    LogTrace("CApiHook::Init() end");
}

std::string TempFolder() {
    const std::string folder = PfsString("smp396TempPath", kSettingChars);
    // Makes the last level of the path only, so a missing parent leaves the folder missing.
    CreateDirectoryA(folder.c_str(), nullptr);  // an existing folder or a failure changes nothing
    return folder;
}

}  // namespace

bool Smp396() {
    // Any non-zero number is on: SMP396=2 is kept as 1, a missing key as 0.
    if (g_smp396 < 0) g_smp396 = PfsInt("SMP396", 0) != 0 ? 1 : 0;
    return g_smp396 == 1;
}

void PreloadRuntime() {
    if (g_inHook == TLS_OUT_OF_INDEXES) g_inHook = TlsAlloc();
    if (!Smp396()) return;
    LogTrace("smp396_init() start");
    const std::string folder = PfsString("smp396system32", kSettingChars);
    for (const char* name : kPreloadNames) {
        std::string path;
        HMODULE module = nullptr;
        if (twain::JoinPath(folder, name, path)) {
            module = LoadLibraryA(path.c_str());
        } else {
            path = folder + "\\" + name;  // for the log line only: never loaded cut short
            // No load was tried, so this supplies the code that the error line below prints. A
            // module that fails does not stop the ones after it.
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
        }
        if (module) {
            g_preloaded.push_back(module);
        } else {
            LogError("loadlibrary is NULL %d", static_cast<int>(GetLastError()));
            LogError("path is %s", path.c_str());
        }
    }
    LogTrace("smp396_init() end");
}

void InstallRedirection() {
    if (!Smp396()) return;
    LogTrace("smp396_apihook() start");
    CApiHook::Init();
    LogTrace("smp396_apihook() end");
}

void UnloadRuntime() {
    // Tables are restored before anything is freed, as an entry still pointing at a hook would
    // call unmapped code once this library is gone. The cached setting is reset last because this
    // test depends on it.
    if (Smp396()) {
        LogTrace("smp396_uninit() start");
        RemoveHook("GetTempPathA");
        RemoveHook("CreateFileA");
        for (HMODULE module : g_preloaded) FreeLibrary(module);
        g_preloaded.clear();
        LogTrace("smp396_uninit() end");
    }
    if (g_inHook != TLS_OUT_OF_INDEXES) TlsFree(g_inHook);
    g_inHook = TLS_OUT_OF_INDEXES;
    g_smp396 = -1;
}

DWORD WINAPI Hook_GetTempPath(DWORD size, LPSTR buffer) {
    static const auto kernel = KernelFunction<GetTempPathFn>("GetTempPathA");
    HookScope scope;
    if (scope.nested() || !Smp396()) return kernel(size, buffer);
    LogTrace("Hook_GetTempPath()");
    // GetTempPathA's contract: a buffer too small (or none) gets nothing and
    // the length it needs, terminator included.
    return twain::TempPathAnswer(TempFolder(), buffer ? size : 0, buffer);
}

HANDLE WINAPI Hook_CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                               DWORD disposition, DWORD flags, HANDLE templateFile) {
    static const auto kernel = KernelFunction<CreateFileFn>("CreateFileA");
    HookScope scope;
    // A null name must leave here, since a std::string cannot be built from it; the kernel reports
    // the error.
    if (scope.nested() || !Smp396() || !name) {
        return kernel(name, access, share, security, disposition, flags, templateFile);
    }
    LogTrace("Hook_CreateFileA(%s)", name);
    const std::string folder = PfsString("smp396TempPath", kSettingChars);
    std::string used = name;
    switch (twain::RedirectedName(name, folder, used)) {
    case twain::Redirect::Unchanged: used = name; break;
    // The folder is made only when a file is about to be opened in it.
    case twain::Redirect::Redirected: CreateDirectoryA(folder.c_str(), nullptr); break;
    case twain::Redirect::TooLong:  // never opened under a cut name
        // Fails the way CreateFileA does, with an invalid handle and a last error for the caller
        // to read.
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return INVALID_HANDLE_VALUE;
    }
    LogTrace("Hook_CreateFileA(%s)", used.c_str());
    return kernel(used.c_str(), access, share, security, disposition, flags, templateFile);
}

}  // namespace orv::ds
