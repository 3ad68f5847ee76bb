// Almanac.dll: module start and end, and its two factories.
#include <windows.h>

#include <new>

#include "Almanac.h"
#include "InfoLog.h"
#include "InformationStore.h"
#include "orv/EntryGuard.h"

namespace {

constexpr char kSlashes[] = "/////////////////////////////////////////////////";

}  // namespace

// The caller receives the object's first reference and owes one Release for it. The body runs
// inside Guarded, with E_OUTOFMEMORY and E_FAIL as the fallback results.
extern "C" HRESULT WINAPI CreateAlmanac(orv::IOrvAlmanac** out) {
    return orv::Guarded<HRESULT>(E_OUTOFMEMORY, E_FAIL, [&]() {
        orv::LogTrace("CreateAlmanac start");
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        // The nothrow form turns a failed allocation into null, so the caller gets E_OUTOFMEMORY
        // with the output already cleared.
        orv::CAlmanac* almanac = new (std::nothrow) orv::CAlmanac;
        if (!almanac) return E_OUTOFMEMORY;
        *out = almanac;
        orv::LogTrace("CreateAlmanac end");
        return S_OK;
    });
}

// Keeps the same order as CreateAlmanac: check the pointer, clear it, allocate, then hand over.
// With a valid pointer the caller ends up with null or a constructed store.
extern "C" HRESULT WINAPI CreateInformationStore(orv::IOrvInformationStore** out) {
    return orv::Guarded<HRESULT>(E_OUTOFMEMORY, E_FAIL, [&]() {
        orv::LogTrace("CreateInformationStore start");
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        orv::CInformationStore* store = new (std::nothrow) orv::CInformationStore;
        if (!store) return E_OUTOFMEMORY;
        *out = store;
        orv::LogTrace("CreateInformationStore end");
        return S_OK;
    });
}

// Windows fails the load when process attach returns FALSE; for the other reasons it ignores the
// result.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    return orv::Guarded(FALSE, FALSE, [&]() -> BOOL {
        switch (reason) {
        case DLL_PROCESS_ATTACH:
            // Must come before the trace lines that follow, which need the log open.
            orv::OpenInfoLog(instance);
            orv::LogTrace("%s", kSlashes);
            orv::LogTrace("Almanac Dll start");
            orv::LogTrace("DLL_PROCESS_ATTACH");
            orv::LogTrace("%s", kSlashes);
            break;
        case DLL_PROCESS_DETACH:
            orv::LogTrace("%s", kSlashes);
            orv::LogTrace("DLL_PROCESS_DETACH");
            orv::LogTrace("%s", kSlashes);
            // Closed last, after the detach lines have been written.
            orv::CloseInfoLog();
            break;
        default: break;
        }
        return TRUE;
    });
}
