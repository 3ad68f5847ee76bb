#include "PanelScanCtrl.h"

#include "InfoLog.h"

namespace orv::core {

HRESULT STDMETHODCALLTYPE CPanelScanCtrl::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOrvPanelScanCtrl)) return E_NOINTERFACE;
    *out = static_cast<IOrvPanelScanCtrl*>(this);
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE CPanelScanCtrl::AddRef() { return InterlockedIncrement(&m_ref); }

ULONG STDMETHODCALLTYPE CPanelScanCtrl::Release() {
    LONG left = InterlockedDecrement(&m_ref);
    if (left == 0) delete this;
    return left;
}

BOOL STDMETHODCALLTYPE CPanelScanCtrl::IsPanelScan(int) { return FALSE; }

int STDMETHODCALLTYPE CPanelScanCtrl::Wait(int mode, BYTE* loaded) {
    LogTrace("CPanelScanCtrl::Wait(%d) start", mode);
    m_loaded = true;
    if (loaded) *loaded = 1;
    LogTrace("CPanelScanCtrl::Wait() end %d", 0);
    return 0;
}

void STDMETHODCALLTYPE CPanelScanCtrl::ResetPanel() { m_decided = false; }

int CPanelScanCtrl::Bind(IOrvSDKDriverC2* adapter, IOrvHopper* feeder, IOrvGlassbed* flatbed) {
    m_adapter = adapter;
    if (feeder) feeder->AddRef();
    if (flatbed) flatbed->AddRef();
    Unbind();
    m_feeder = feeder;
    m_flatbed = flatbed;
    m_decided = false;
    m_loaded = true;
    m_panelMode = 0;
    m_firstWait = true;
    return 0;
}

void CPanelScanCtrl::OnBatchStart() { m_firstWait = true; }

void CPanelScanCtrl::OnBatchEnd() {
    m_firstWait = true;
    m_decided = false;
}

void CPanelScanCtrl::Unbind() {
    if (m_feeder) m_feeder->Release();
    if (m_flatbed) m_flatbed->Release();
    m_feeder = nullptr;
    m_flatbed = nullptr;
}

}  // namespace orv::core
