// Hopper.dll of the wrapper and hook tests: a feeder whose tags the test sets
// ("Hopper.tag.<tag>") and whose set results it chooses
// ("Hopper.SetResult.<tag>"); reads and sets are recorded with their values.
#include <climits>

#include "DoubleRecord.h"
#include "orv/IsisCore.h"
#include "orv/IsisMessages.h"

namespace {

constexpr int kBadTag = -4502;
constexpr int kUnset = INT_MIN;

class CTagHopperDouble final : public orv::IOrvHopper, public orv::IOrvScanCtrl, public orv::IOrvDeviceChange {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, orv::IID_IOrvHopper)) {
            *out = static_cast<orv::IOrvHopper*>(this);
        } else if (IsEqualIID(iid, orv::IID_IOrvScanCtrl)) {
            *out = static_cast<orv::IOrvScanCtrl*>(this);
        } else if (IsEqualIID(iid, orv::IID_IOrvDeviceChange)) {
            *out = static_cast<orv::IOrvDeviceChange*>(this);
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&m_ref); }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG left = InterlockedDecrement(&m_ref);
        if (left == 0) delete this;
        return left;
    }

    int STDMETHODCALLTYPE Init(IUnknown*) override { return 0; }
    void STDMETHODCALLTYPE UnInit() override {}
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
        orvtest::Record("Hopper.DrvSend(0x%x,%ld)", msg, p1);
        return 0;
    }
    void STDMETHODCALLTYPE GetInfo(orv::ORVDEVICEINFO*) override {}

    int STDMETHODCALLTYPE ScanPageLoaded(int, UINT32* result) override {
        if (result) *result = 1;
        return 0;
    }
    int STDMETHODCALLTYPE ScanCancel(int) override { return 0; }
    int STDMETHODCALLTYPE ScanBatchStart(int) override { return 0; }
    int STDMETHODCALLTYPE ScanForwardTags(int) override { return 0; }
    int STDMETHODCALLTYPE ScanPageStart(int) override { return -4401; }
    int STDMETHODCALLTYPE ScanReadData(orv::IOrvDataStream*, int) override { return 0; }
    int STDMETHODCALLTYPE ScanPageFinish(int) override { return 0; }
    int STDMETHODCALLTYPE ScanBatchFinish(int) override { return 0; }

    int STDMETHODCALLTYPE Arrival(IUnknown*) override { return 0; }
    int STDMETHODCALLTYPE Remove() override { return 0; }

private:
    volatile LONG m_ref = 1;
};

}  // namespace

extern "C" HRESULT WINAPI CreateHopper(orv::IOrvHopper** out) {
    if (out == nullptr) return E_INVALIDARG;
    *out = new CTagHopperDouble();
    return S_OK;
}
