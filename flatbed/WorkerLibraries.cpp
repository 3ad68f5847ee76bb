/*
 * Finds the modules that appeared in the process since an earlier listing and holds one reference
 * of its own on each. The caller lists the modules before the work, passes that list to
 * KeepModulesLoadedSince afterwards, and calls ReleaseKeptModules at the end. The kept list is
 * shared by all threads and guarded by one critical section.
 */
#include "WorkerLibraries.h"

#include <tlhelp32.h>

#include <algorithm>

#include "CriticalSectionLock.h"

namespace glassbed {

namespace {

struct Kept {
    Kept() { InitializeCriticalSection(&lock); }
    ~Kept() { DeleteCriticalSection(&lock); }
    CRITICAL_SECTION lock;
    std::vector<HMODULE> modules;
};

Kept& kept() {
    static Kept instance;
    return instance;
}

bool Contains(const std::vector<HMODULE>& list, HMODULE module) {
    return std::find(list.begin(), list.end(), module) != list.end();
}

}  // namespace

std::vector<HMODULE> LoadedModules() {
    std::vector<HMODULE> modules;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
    // A failed snapshot gives an empty list: as `now` it keeps nothing, as `before` it makes every
    // loaded module count as new.
    if (snapshot == INVALID_HANDLE_VALUE) return modules;
    MODULEENTRY32W entry{};
    // Module32FirstW fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Module32FirstW(snapshot, &entry); more; more = Module32NextW(snapshot, &entry))
        modules.push_back(entry.hModule);
    CloseHandle(snapshot);
    return modules;
}

void KeepModulesLoadedSince(const std::vector<HMODULE>& before) {
    const std::vector<HMODULE> now = LoadedModules();
    Kept& k = kept();
    orv::CriticalSectionLock hold(k.lock);
    for (HMODULE module : now) {
        // The second test holds it to one reference per module, however many pages report it as
        // new.
        if (Contains(before, module) || Contains(k.modules, module)) continue;
        HMODULE held = nullptr;
        // A reference of our own, by address: the module found is the one listed.
        if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(module), &held) &&
            held == module)
            k.modules.push_back(held);
        else if (held)
            FreeLibrary(held);
    }
}

void ReleaseKeptModules() {
    std::vector<HMODULE> modules;
    {
        Kept& k = kept();
        orv::CriticalSectionLock hold(k.lock);
        // Emptied under the lock but freed after it, so no library's unload code runs while the
        // lock is held. A second call finds nothing to free.
        modules.swap(k.modules);
    }
    // Last kept first: a library goes before the ones it loaded.
    for (auto it = modules.rbegin(); it != modules.rend(); ++it) FreeLibrary(*it);
}

size_t KeptModuleCount() {
    Kept& k = kept();
    orv::CriticalSectionLock hold(k.lock);
    return k.modules.size();
}

}  // namespace glassbed
