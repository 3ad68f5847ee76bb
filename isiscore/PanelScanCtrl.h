// The panel scan control: waits for the start button of the flatbed or the
// host scanner when panel scanning is on. This build binds it and answers
// without waiting (panel scanning is not offered yet).
#pragma once

#include "orv/IsisCore.h"

namespace orv::core {

class CPanelScanCtrl final : public IOrvPanelScanCtrl {
public:
    explicit CPanelScanCtrl(IOrvSDKDriverC2* adapter) : m_adapter(adapter) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    BOOL STDMETHODCALLTYPE IsPanelScan(int mode) override;
    int STDMETHODCALLTYPE Wait(int mode, BYTE* loaded) override;
    void STDMETHODCALLTYPE ResetPanel() override;

    int Bind(IOrvSDKDriverC2* adapter, IOrvHopper* feeder, IOrvGlassbed* flatbed);
    void Unbind();
    // Run by the core's ScanBatchStart and ScanBatchFinish.
    void OnBatchStart();
    void OnBatchEnd();
    // Set by the core's SetDocumentPlace: 0 automatic, 1 feeder, 2 flatbed.
    void SetPanelMode(int mode) { m_panelMode = mode; }
    bool IsBound() const { return m_feeder != nullptr || m_flatbed != nullptr; }

private:
    ~CPanelScanCtrl() { Unbind(); }

    volatile LONG m_ref = 1;
    IOrvSDKDriverC2* m_adapter;  // not counted
    IOrvHopper* m_feeder = nullptr;
    IOrvGlassbed* m_flatbed = nullptr;
    bool m_decided = false;
    bool m_loaded = true;
    int m_panelMode = 0;
    bool m_firstWait = true;
};

}  // namespace orv::core
