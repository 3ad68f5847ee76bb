// Recording double of the settings UI library (built under both names the
// core may be told: magpieUI.dll and UI.dll).
#include "DoubleRecord.h"
#include "orv/IsisCore.h"

#ifndef ORVTEST_UI_NAME
#define ORVTEST_UI_NAME "UI"
#endif

namespace {

class CUICtrlDouble final : public orv::IOrvUICtrl {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, orv::IID_IOrvUICtrl)) return E_NOINTERFACE;
        *out = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&m_ref); }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG left = InterlockedDecrement(&m_ref);
        if (left == 0) delete this;
        return left;
    }
    int STDMETHODCALLTYPE Init(orv::IOrvSDKDriverC2*) override { return 0; }
    void STDMETHODCALLTYPE UnInit() override {}
    int STDMETHODCALLTYPE ShowUI(orv::ORVUISHOWPARAM*) override { return 0; }

private:
    volatile LONG m_ref = 1;
};

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) orvtest::Record("%s.attach", ORVTEST_UI_NAME);
    if (reason == DLL_PROCESS_DETACH) orvtest::Record("%s.detach", ORVTEST_UI_NAME);
    return TRUE;
}

extern "C" HRESULT WINAPI CreateUICtrl(orv::IOrvUICtrl** out) {
    if (out == nullptr) return E_INVALIDARG;
    *out = new CUICtrlDouble();
    return S_OK;
}
