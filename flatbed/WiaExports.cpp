// Glassbed's factories of the flatbed without the ISIS core.
#include <new>

#include "FlatbedDriverForWIA.h"
#include "InfoLog.h"
#include "LLDController.h"
#include "orv/EntryGuard.h"

using orv::LogTrace;

// Makes the WIA flatbed driver, or its simulator, and hands it over through *out. The pointer is
// cleared before the allocation, so a failed one leaves null there with E_OUTOFMEMORY.
extern "C" HRESULT ORV_STDCALL CreateFlatbedDriverEx(orv::IOrvFlatbedDriverEx** out, BOOL simulate) {
    return orv::Guarded<HRESULT>(E_OUTOFMEMORY, E_FAIL, [&]() {
        LogTrace("CreateFlatbedDriverEx start");
        if (out == nullptr) return E_INVALIDARG;
        *out = nullptr;
        orv::IOrvFlatbedDriverEx* made = nullptr;
        // Only the low byte of the flag counts: 1 picks the simulator, while 0x100 picks the real
        // driver.
        if (simulate & 0xFF)
            made = new (std::nothrow) glassbed::CFlatbedDriverForWIASimulator();
        else
            made = new (std::nothrow) glassbed::CFlatbedDriverForWIA();
        if (made == nullptr) return E_OUTOFMEMORY;
        *out = made;
        LogTrace("CreateFlatbedDriverEx end");
        return S_OK;
    });
}

// Same contract as CreateFlatbedDriverEx, but the object is always a CLLDController. No AddRef is
// made here, so the caller takes over the new object with the count it was made with.
extern "C" HRESULT ORV_STDCALL CreateFlatbedDriver(orv::IOrvFlatbedDriver** out) {
    return orv::Guarded<HRESULT>(E_OUTOFMEMORY, E_FAIL, [&]() {
        LogTrace("CreateFlatbedDriver start");
        if (out == nullptr) return E_INVALIDARG;
        *out = nullptr;
        orv::IOrvFlatbedDriver* made = new (std::nothrow) glassbed::CLLDController();
        if (made == nullptr) return E_OUTOFMEMORY;
        *out = made;
        LogTrace("CreateFlatbedDriver end");
        return S_OK;
    });
}
