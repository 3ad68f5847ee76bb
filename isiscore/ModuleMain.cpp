// magpie.dll: the library entry and its exports.
#include <windows.h>

#include <new>

#include "CoreModuleUse.h"
#include "CorePaths.h"
#include "CurrentCapability.h"
#include "ISIS.h"
#include "InfoLog.h"
#include "ScannerDetection.h"
#include "orv/ScannerInfo.h"
#include "orv/EntryGuard.h"

// Nothing is loaded here: the log and the help library come with the first
// core object (CoreModuleUse.h), outside the loader lock.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD, LPVOID) {
    orv::core::SetCoreModule(instance);
    return TRUE;
}

extern "C" HRESULT WINAPI CreateISISCore(orv::IISISCore** out) {
    return orv::Guarded<HRESULT>(E_OUTOFMEMORY, E_FAIL, [&]() {
        const orv::core::CCoreModuleUse use;  // the log of this call; the object holds its own
        if (orv::CInfoLogger::Instance().handle()) orv::CInfoLogger::Instance().SetThreadName("MAIN");
        orv::LogTrace("CreateISISCore start");
        if (out == nullptr) {
            orv::LogError("ppVal is NULL");
            return E_INVALIDARG;
        }
        *out = nullptr;
        auto* core = new (std::nothrow) orv::core::CISIS();
        if (core == nullptr) return E_OUTOFMEMORY;
        *out = static_cast<orv::IISISCore*>(core);
        orv::LogTrace("CreateISISCore end");
        return S_OK;
    });
}

extern "C" LONG_PTR WINAPI GetCurrentCapability() { return orv::core::CurrentCapability(); }

extern "C" LONG_PTR WINAPI SetCurrentCapability(LONG_PTR value) {
    orv::core::StoreCurrentCapability(value);
    return value;
}

extern "C" HRESULT WINAPI GetScannerInformation(orv::ORVSCANNERINFO* info) {
    return orv::Guarded<HRESULT>(E_OUTOFMEMORY, E_FAIL, [&]() {
        const orv::core::CCoreModuleUse use;
        return orv::core::GetScannerInformationRecord(info);
    });
}

extern "C" HRESULT WINAPI GetFlatbedScannerInformation(orv::ORVSCANNERINFO* info) {
    return orv::Guarded<HRESULT>(E_OUTOFMEMORY, E_FAIL, [&]() {
        const orv::core::CCoreModuleUse use;
        return orv::core::GetFlatbedScannerInformationRecord(info);
    });
}
