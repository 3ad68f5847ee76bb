// Recording double of Glassbed.dll.
#include "DeviceDouble.h"

ORVTEST_DOUBLE_DLLMAIN("Glassbed")

extern "C" HRESULT WINAPI CreateGlassbed(orv::IOrvGlassbed** out) {
    // Null is refused before anything is created; otherwise the caller gets a new object per call.
    if (out == nullptr) return E_INVALIDARG;
    *out = new orvtest::CDeviceDouble<orv::IOrvGlassbed>("Glassbed", orv::IID_IOrvGlassbed);
    return S_OK;
}
