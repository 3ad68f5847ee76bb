// Hopper.dll of the wrapper and hook tests: the recording feeder double, whose
// tags the test sets ("Hopper.tag.<tag>") and whose set results it chooses
// ("Hopper.SetResult.<tag>"); reads and sets are recorded with their values.
#include <climits>

#include "DeviceDouble.h"
#include "orv/IsisMessages.h"

ORVTEST_DOUBLE_DLLMAIN("Hopper")

namespace {

constexpr int kBadTag = -4502;
constexpr int kUnset = INT_MIN;

class CTagHopperDouble final : public orvtest::CDeviceDouble<orv::IOrvHopper> {
public:
    CTagHopperDouble() : CDeviceDouble("Hopper", orv::IID_IOrvHopper) {}

    int STDMETHODCALLTYPE DrvSend(WORD msg, LONG p1, LONG p2) override {
        char key[64];
        const WORD tag = static_cast<WORD>(p1 & 0xFFFF);
        if (msg == orv::isis::PIX_TAG_GET_LONG) {
            orvtest::Record("Hopper.Get(%u)", tag);
            snprintf(key, sizeof key, "Hopper.tag.%u", tag);
            const int value = orvtest::Value(key, kUnset);
            if (value == kUnset) return kBadTag;
            if (p2) *reinterpret_cast<LONG*>(p2) = value;
            return 0;
        }
        if (msg == orv::isis::PIX_TAG_SET_LONG) {
            orvtest::Record("Hopper.Set(%u,%ld)", tag, p2);
            snprintf(key, sizeof key, "Hopper.SetResult.%u", tag);
            return orvtest::Value(key, 0);
        }
        return CDeviceDouble::DrvSend(msg, p1, p2);
    }
};

}  // namespace

extern "C" HRESULT WINAPI CreateHopper(orv::IOrvHopper** out) {
    if (out == nullptr) return E_INVALIDARG;
    *out = new CTagHopperDouble();
    return S_OK;
}
