/*
 * Binds four driver calls by ordinal to a library loaded on first use and passes them on with some
 * arguments fixed. Each wrapper looks its address up once and keeps the outcome, so after a failed
 * lookup its later calls answer kLibraryLoadFailed as well. The remaining helpers work apart from
 * that binding.
 */
#include "FeederRuntime.h"

#include <windows.h>

#include <string>

#include "HopperModule.h"
#include "ModuleFolder.h"
#include "orv/IsisErrors.h"

namespace orv::feeder {
namespace rt = isis::runtime;
namespace {

// The runtime library stays loaded for the process once bound.
HMODULE Runtime() {
    static HMODULE module = LoadLibraryA(rt::kDefaultLibrary);
    return module;
}

template <typename Fn>
Fn Ordinal(int ordinal) {
    HMODULE module = Runtime();
    if (!module) return nullptr;
    // MAKEINTRESOURCEA puts the number where the name pointer goes, which makes GetProcAddress
    // search by ordinal.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal))));
}

}  // namespace

int32_t PixDrvLoad(const void* nameOrEntry, isis::PixDrvHandle* handle, int32_t byEntry) {
    static auto fn = Ordinal<rt::PixDrvLoadFn>(rt::kOrdLoad);
    return fn ? fn(nullptr, nameOrEntry, handle, byEntry) : isis::kLibraryLoadFailed;
}

int32_t PixDrvInitialize(isis::PixDrvHandle* handle) {
    static auto fn = Ordinal<rt::PixDrvInitializeFn>(rt::kOrdInitialize);
    return fn ? fn(handle, nullptr, 0) : isis::kLibraryLoadFailed;
}

int32_t PixDrvUnload(isis::PixDrvHandle* handle) {
    static auto fn = Ordinal<rt::PixDrvUnloadFn>(rt::kOrdUnload);
    return fn ? fn(handle) : isis::kLibraryLoadFailed;
}

int32_t PixDefaultHandler(uint32_t data, uint32_t message, int32_t p1, int32_t p2) {
    static auto fn = Ordinal<rt::PixDefaultHandlerFn>(rt::kOrdDefaultHandler);
    return fn ? fn(data, message, p1, p2) : isis::kLibraryLoadFailed;
}

void AllowAllDriversIfKitRuntimeLoaded() {
    // GetModuleHandleA neither loads the library nor adds a reference, so a process without it
    // stays unchanged.
    HMODULE qd1 = GetModuleHandleA(rt::kKitRuntimeLibrary);
    if (!qd1) return;
    auto allow = reinterpret_cast<rt::PixDrvLoadAllowAllFn>(
        reinterpret_cast<void*>(GetProcAddress(qd1, "PixDrvLoadAllowAll")));
    if (allow) allow();
}

bool IsSmp272() {
    static const bool set = [] {
        static const std::string pfs = FileBesideModule(HopperInstance(), "PFS.ini");
        // A missing file, section or key gives the default 0, which leaves the switch off.
        return GetPrivateProfileIntA("PFS", "SMP272", 0, pfs.c_str()) != 0;
    }();
    return set;
}

bool IsLoaded(const isis::PixDrvHandle& handle) {
    // One nonzero field is enough; owners zero a handle to mark it closed.
    return handle.entry || handle.module || handle.data || handle.help;
}

}  // namespace orv::feeder
