// magpie.dll: the library entry and its exports.
#include <windows.h>

#include <new>

#include "CorePaths.h"
#include "ISIS.h"
#include "InfoLog.h"
#include "ScannerInformation.h"
#include "orv/ScannerInfo.h"

namespace {
// Parked by the TWAIN data source around the capabilities it sets.
volatile LONG_PTR g_currentCapability = 0;
}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    orv::core::SetCoreModule(instance);
    if (reason == DLL_PROCESS_ATTACH) {
        // The module's one log: opened here, closed once when the module goes.
        orv::OpenInfoLog(instance, nullptr);
    } else if (reason == DLL_PROCESS_DETACH) {
        orv::CloseInfoLog();
    }
    return TRUE;
}

extern "C" HRESULT WINAPI CreateISISCore(orv::IISISCore** out) {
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
}

extern "C" LONG_PTR WINAPI GetCurrentCapability() { return g_currentCapability; }

extern "C" LONG_PTR WINAPI SetCurrentCapability(LONG_PTR value) {
    g_currentCapability = value;
    return value;
}

extern "C" HRESULT WINAPI GetScannerInformation(orv::ORVSCANNERINFO* info) {
    orv::LogTrace("GetScannerInformation() start");
    if (info == nullptr) {
        orv::LogError("param error error");
        return E_INVALIDARG;
    }
    if (info->size != orv::kScannerInfoSize) {
        orv::LogError("param error");
        return E_INVALIDARG;
    }
    HRESULT hr = S_OK;
    if (info->simulation) {
        orv::core::FillSimulatedScannerInfo(info);
    } else {
        hr = orv::core::FillLiveScannerInfo(info);
    }
    orv::LogTrace("GetScannerInformation() end");
    return hr;
}
