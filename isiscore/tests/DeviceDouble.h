// A recording double of a device object (the flatbed control of Glassbed.dll
// or the feeder control of Hopper.dll): both have the slots Init, UnInit,
// DrvSend and GetInfo, and a scan interface.
#pragma once

#include "DoubleRecord.h"
#include "HostDialogDouble.h"
#include "orv/IsisCore.h"

namespace orvtest {

template <typename Device>
class CDeviceDouble : public Device, public orv::IOrvScanCtrl, public orv::IOrvDeviceChange {
public:
    CDeviceDouble(const char* name, const IID& iid) : m_name(name), m_iid(iid) { Record("%s.Create", m_name); }
    // After the interface slots: a double may refine it.
    virtual ~CDeviceDouble() { m_canary = kFreed; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, m_iid)) {
            *out = static_cast<Device*>(this);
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
        if (left == 0) {
            Record("%s.Destroy", m_name);
            delete this;
        }
        return left;
    }

    // May be held (HoldAt "<name>.Init"), as a unit's commands hold a real
    // one; an object freed meanwhile says so when it goes on.
    int STDMETHODCALLTYPE Init(IUnknown* adapter) override {
        Record("%s.Init", m_name);
        char point[64];
        snprintf(point, sizeof(point), "%s.Init", m_name);
        const bool held = HoldAt(point);
        if (m_canary != kAlive) Record("%s.Init went on in a freed object", m_name);
        if (held) Record("%s.Init end", m_name);
        return Key("Init", 0);
    }
    void STDMETHODCALLTYPE UnInit() override { Record("%s.UnInit", m_name); }
    // A test program with a scripted tag table answers; otherwise the
    // feeder reports one tag (TAG_BRIGHTNESS) unless the test says more.
    int STDMETHODCALLTYPE DrvSend(WORD msg, LONG p1, LONG p2) override {
        Record("%s.DrvSend(0x%x,%ld)", m_name, msg, p1);
        if (msg == kSetLong) Record("%s.SetLong(%ld,%ld)", m_name, p1, p2);
        if (msg == kSetMore && static_cast<DWORD>(p2) == kHostDialog && Key("showDialog", 0) != 0) {
            return ShowHostDialog(reinterpret_cast<HWND>(static_cast<LONG_PTR>(p1)));
        }
        int scripted = 0;
        if (ScriptedTagSend(m_name, msg, p1, p2, &scripted)) return scripted;
        const int result = Key("DrvSend", 0);
        if (result == 0 && p2 != 0 && (p1 & 0xFFFF) == 0) {
            if (msg == kGetLength) *reinterpret_cast<LONG*>(p2) = Key("TagCount", 1);
            if (msg == kGetLong) *reinterpret_cast<LONG*>(p2) = Key("TagAt", kBrightness);
        }
        return result;
    }
    void STDMETHODCALLTYPE GetInfo(orv::ORVDEVICEINFO*) override {}

    int STDMETHODCALLTYPE ScanPageLoaded(int, UINT32* result) override {
        if (result) *result = 1;
        return 0;
    }
    int STDMETHODCALLTYPE ScanCancel(int) override { return 0; }
    int STDMETHODCALLTYPE ScanBatchStart(int) override { return Key("ScanBatchStart", 0); }
    int STDMETHODCALLTYPE ScanForwardTags(int) override { return 0; }
    int STDMETHODCALLTYPE ScanPageStart(int) override { return 0; }
    int STDMETHODCALLTYPE ScanReadData(orv::IOrvDataStream*, int) override { return 0; }
    int STDMETHODCALLTYPE ScanPageFinish(int) override { return 0; }
    int STDMETHODCALLTYPE ScanBatchFinish(int) override { return 0; }

    int STDMETHODCALLTYPE Arrival(IUnknown*) override {
        Record("%s.Arrival", m_name);
        char point[64];
        snprintf(point, sizeof(point), "%s.Arrival", m_name);
        if (HoldAt(point)) Record("%s.Arrival end", m_name);
        return Key("Arrival", 0);
    }
    int STDMETHODCALLTYPE Remove() override {
        Record("%s.Remove", m_name);
        return Key("Remove", 0);
    }

protected:
    static constexpr WORD kGetLong = 0x310;    // PIX_TAG_GET_LONG: of tag 0, a tag number
    static constexpr WORD kGetLength = 0x314;  // PIX_TAG_GET_LENGTH: of tag 0, the number of tags
    static constexpr LONG kBrightness = 1282;
    static constexpr WORD kSetLong = 0x321;           // PIX_TAG_SET_LONG
    static constexpr WORD kSetMore = 0x123;           // PIX_DRV_SET_MORE
    static constexpr DWORD kHostDialog = 0x80000000;  // its host driver's own dialog

private:
    int Key(const char* what, int fallback) {
        char key[64];
        snprintf(key, sizeof(key), "%s.%s", m_name, what);
        return Value(key, fallback);
    }

    static constexpr DWORD kAlive = 0x600DF00D;
    static constexpr DWORD kFreed = 0xDEADF00D;
    volatile DWORD m_canary = kAlive;
    volatile LONG m_ref = 1;
    const char* m_name;
    const IID& m_iid;
};

// DllMain of a double: its load and unload are events too.
#define ORVTEST_DOUBLE_DLLMAIN(name)                                          \
    extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {         \
        if (reason == DLL_PROCESS_ATTACH) orvtest::Record("%s.attach", name); \
        if (reason == DLL_PROCESS_DETACH) orvtest::Record("%s.detach", name); \
        return TRUE;                                                          \
    }

}  // namespace orvtest
