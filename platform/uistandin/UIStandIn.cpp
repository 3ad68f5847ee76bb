// UI.dll (interim), until the settings user interface exists: the ISIS core
// loads it at NewDriver and may ask it for a dialog; it has none to show, so
// every dialog ends as one the user cancelled.
#include <windows.h>

#include <new>

#include "orv/IsisCore.h"
#include "orv/IsisErrors.h"

namespace {

class CUIStandIn final : public orv::IOrvUICtrlEx {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, orv::IID_IOrvUICtrl) &&
            !IsEqualIID(iid, orv::IID_IOrvUICtrlEx))
            return E_NOINTERFACE;
        *out = static_cast<orv::IOrvUICtrlEx*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&m_refs);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }
    // The adapter is kept for the object's use, without a reference, as the real UI keeps it.
    int STDMETHODCALLTYPE Init(orv::IOrvSDKDriverC2* driver) override {
        m_driver = driver;
        return orv::isis::kOk;
    }
    void STDMETHODCALLTYPE UnInit() override { m_driver = nullptr; }
    int STDMETHODCALLTYPE ShowUI(orv::ORVUISHOWPARAM*) override { return orv::isis::kCancelled; }
    int STDMETHODCALLTYPE ShowAreaUI(HWND, LONG) override { return orv::isis::kCancelled; }

private:
    volatile LONG m_refs = 1;
    orv::IOrvSDKDriverC2* m_driver = nullptr;
};

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}

extern "C" HRESULT WINAPI CreateUICtrl(orv::IOrvUICtrl** out) {
    if (!out) return E_INVALIDARG;
    *out = new (std::nothrow) CUIStandIn();
    return *out ? S_OK : E_OUTOFMEMORY;
}
