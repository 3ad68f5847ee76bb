// Recording double of Hopper.dll.
#include "DeviceDouble.h"

ORVTEST_DOUBLE_DLLMAIN("Hopper")

extern "C" HRESULT WINAPI CreateHopper(orv::IOrvHopper** out) {
    // Checked before the allocation, as null leaves nowhere to put the new object.
    if (out == nullptr) return E_INVALIDARG;
    *out = new orvtest::CDeviceDouble<orv::IOrvHopper>("Hopper", orv::IID_IOrvHopper);
    return S_OK;
}
