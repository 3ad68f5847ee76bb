/*
 * Loads the probe module and reads its import table in memory, so that a test can see which
 * function an import really leads to. ImportSlot finds the slot, and its content is compared with
 * the address from KernelFunction. Protection tells the access rights of the page the slot lies
 * on.
 */
#include "RedirectProbeAccess.h"

#include <cstring>

#include "RegistryGuard.h"

namespace dstest {

Probe LoadProbe() {
    Probe p;
    p.module = LoadLibraryA((orvtest::ProgramFolder() + "redirectprobe.dll").c_str());
    // The caller has to check the module for null; the function pointers are then null as well.
    if (!p.module) return p;
    p.getTempPath = reinterpret_cast<decltype(p.getTempPath)>(
        reinterpret_cast<void*>(GetProcAddress(p.module, "ProbeGetTempPath")));
    p.createFile = reinterpret_cast<decltype(p.createFile)>(
        reinterpret_cast<void*>(GetProcAddress(p.module, "ProbeCreateFile")));
    return p;
}

void** ImportSlot(HMODULE module, const char* function) {
    auto* base = reinterpret_cast<BYTE*>(module);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const DWORD rva = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + rva); d->Name; ++d) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), "kernel32.dll") != 0) continue;
        // The two tables run in parallel: this one keeps the names after loading, the other holds
        // the addresses in use. The index of the name is therefore the index of the slot.
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (size_t i = 0; names[i].u1.AddressOfData; ++i) {
            if (IMAGE_SNAP_BY_ORDINAL(names[i].u1.Ordinal)) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names[i].u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0) {
                return reinterpret_cast<void**>(&slots[i].u1.Function);
            }
        }
    }
    return nullptr;
}

void* KernelFunction(const char* function) {
    return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), function));
}

DWORD Protection(const void* address) {
    MEMORY_BASIC_INFORMATION info{};
    VirtualQuery(address, &info, sizeof info);
    return info.Protect;
}

}  // namespace dstest
