// Glassbed.dll and Hopper.dll of the routing tests: one source, built twice
// (ORVTEST_ROUTING_FLATBED chooses which factory it exports).
#include "RoutingDoubles.h"

#ifdef ORVTEST_ROUTING_FLATBED
extern "C" HRESULT WINAPI CreateGlassbed(orv::IOrvGlassbed** out) {
    if (out == nullptr) return E_INVALIDARG;
    *out = new orvtest::CRoutingDevice<orv::IOrvGlassbed>("Glassbed", orv::IID_IOrvGlassbed);
    return S_OK;
}
#else
extern "C" HRESULT WINAPI CreateHopper(orv::IOrvHopper** out) {
    if (out == nullptr) return E_INVALIDARG;
    *out = new orvtest::CRoutingDevice<orv::IOrvHopper>("Hopper", orv::IID_IOrvHopper);
    return S_OK;
}
#endif
