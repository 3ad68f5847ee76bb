// A recording double of a device for the scan routing (the feeder control of
// Hopper.dll or the flatbed control of Glassbed.dll): its scan steps and tag
// calls are events "<name>.<step>(<flags>)", its answers come from the test's
// settings.
#pragma once

#include <map>
#include <string>

#include "DoubleRecord.h"
#include "orv/IsisCore.h"

namespace orvtest {

// Answers: "<name>.<step>" (0 when unset), "<name>.<step>#<n>" for the n-th
// call (from 1) when set; "<name>.stack" is ScanPageLoaded's *result (1 no
// page, 2 a page).
template <typename Device>
class CRoutingDevice final : public Device, public orv::IOrvScanCtrl {
public:
    CRoutingDevice(const char* name, const IID& iid, bool offerScan = true)
        : m_name(name), m_iid(iid), m_offerScan(offerScan) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, m_iid)) {
            *out = static_cast<Device*>(this);
        } else if (m_offerScan && IsEqualIID(iid, orv::IID_IOrvScanCtrl)) {
            *out = static_cast<orv::IOrvScanCtrl*>(this);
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
    LONG References() const { return m_ref; }

    int STDMETHODCALLTYPE Init(IUnknown*) override { return 0; }
    void STDMETHODCALLTYPE UnInit() override {}
    // Of tag 0 the feeder reports one tag (TAG_BRIGHTNESS): the core's tag
    // objects need the host scanner's tag list to start.
    int STDMETHODCALLTYPE DrvSend(WORD msg, LONG p1, LONG p2) override {
        Record("%s.DrvSend(0x%x,%ld,%ld)", m_name, msg, p1, p2);
        const int result = Answer("DrvSend");
        if (result == 0 && p2 != 0 && (p1 & 0xFFFF) == 0) {
            if (msg == 0x314) *reinterpret_cast<LONG*>(p2) = 1;     // PIX_TAG_GET_LENGTH: the count
            if (msg == 0x310) *reinterpret_cast<LONG*>(p2) = 1282;  // PIX_TAG_GET_LONG: the tag at the index
        }
        return result;
    }
    void STDMETHODCALLTYPE GetInfo(orv::ORVDEVICEINFO*) override {}

    int STDMETHODCALLTYPE ScanPageLoaded(int flags, UINT32* result) override {
        Record("%s.ScanPageLoaded(%d)", m_name, flags);
        if (result) *result = static_cast<UINT32>(Value(Key("stack").c_str(), 1));
        return Answer("ScanPageLoaded");
    }
    int STDMETHODCALLTYPE ScanCancel(int flags) override { return Step("ScanCancel", flags); }
    int STDMETHODCALLTYPE ScanBatchStart(int flags) override { return Step("ScanBatchStart", flags); }
    int STDMETHODCALLTYPE ScanForwardTags(int flags) override { return Step("ScanForwardTags", flags); }
    int STDMETHODCALLTYPE ScanPageStart(int flags) override { return Step("ScanPageStart", flags); }
    int STDMETHODCALLTYPE ScanReadData(orv::IOrvDataStream*, int flags) override { return Step("ScanReadData", flags); }
    int STDMETHODCALLTYPE ScanPageFinish(int flags) override { return Step("ScanPageFinish", flags); }
    int STDMETHODCALLTYPE ScanBatchFinish(int flags) override { return Step("ScanBatchFinish", flags); }

private:
    ~CRoutingDevice() = default;

    std::string Key(const char* what) const { return std::string(m_name) + "." + what; }
    int Step(const char* step, int flags) {
        Record("%s.%s(%d)", m_name, step, flags);
        return Answer(step);
    }
    int Answer(const char* step) {
        int call = ++m_calls[step];
        int plain = Value(Key(step).c_str(), 0);
        return Value((Key(step) + "#" + std::to_string(call)).c_str(), plain);
    }

    volatile LONG m_ref = 1;
    const char* m_name;
    const IID& m_iid;
    bool m_offerScan;
    std::map<std::string, int> m_calls;
};

}  // namespace orvtest
