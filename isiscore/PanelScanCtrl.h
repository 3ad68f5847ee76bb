// The panel scan control: with panel scanning on (the kit's tag 2140 set to
// 2) a batch starts when the user presses the start button of the flatbed or
// of the host scanner, and the button pressed chooses the device. A stop
// button or a cancel by the application ends the wait with "no page"; for the
// keep time afterwards every wait ends the same way at once.
#pragma once

#include <memory>

#include "KeepStopButton.h"
#include "orv/IsisCore.h"

namespace orv::core {

class CPanelScanCtrl final : public IOrvPanelScanCtrl {
public:
    // Panel modes (SetPanelMode, IsPanelScan, Wait).
    enum Mode { kModeAutomatic = 0, kModeFeeder = 1, kModeFlatbed = 2 };

    explicit CPanelScanCtrl(IOrvSDKDriverC2* adapter);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    BOOL STDMETHODCALLTYPE IsPanelScan(int mode) override;
    // *loaded: 1 the feeder is to scan (or the side may go ahead), 0 the flatbed.
    int STDMETHODCALLTYPE Wait(int mode, BYTE* loaded) override;
    void STDMETHODCALLTYPE ResetPanel() override;

    int Bind(IOrvSDKDriverC2* adapter, IOrvHopper* feeder, IOrvGlassbed* flatbed);
    void Unbind();
    // Run by the core's ScanBatchStart and ScanBatchFinish: the feeder's
    // manual feed is parked at 0 during a batch unless the place is the feeder.
    void OnBatchStart();
    void OnBatchEnd();
    // Set by the core's SetDocumentPlace: 0 automatic, 1 feeder, 2 flatbed.
    void SetPanelMode(int mode) { m_panelMode = mode; }
    bool IsBound() const { return m_feeder != nullptr || m_flatbed != nullptr; }

    bool decided() const { return m_decided; }
    bool loaded() const { return m_loaded; }

private:
    using CancelFunction = BOOL(WINAPI*)();
    struct WaitForm;
    static const WaitForm kWaitAuto;
    static const WaitForm kWaitFeeder;
    static const WaitForm kWaitFlatbed;

    ~CPanelScanCtrl() { Unbind(); }

    int Wait_auto(bool* loaded);
    int Wait_feeder(bool* loaded);
    int Wait_flatbed(bool* loaded);
    int WaitFor(const WaitForm& form, bool* loaded);
    int NotWait_auto(bool* loaded);
    int NotWait_feeder(bool* loaded);
    int NotWait_flatbed(bool* loaded);

    // 0 and *loaded set, or the feeder's error (-4433 without a feeder).
    int FeederPageLoaded(bool* loaded);
    LONG FlatbedButtons();
    LONG FeederButtons();
    // The host driver's cancel function (feeder tag 2176), read once per wait.
    void ReadCancelFunction();
    bool CancelByApplication();
    bool PlaceIsFeeder();
    // A choice made: the rest of the batch keeps it.
    void Decide();

    volatile LONG m_ref = 1;
    IOrvSDKDriverC2* m_adapter;  // not counted
    IOrvHopper* m_feeder = nullptr;
    IOrvGlassbed* m_flatbed = nullptr;  // the core's flatbed wrapper
    bool m_decided = false;
    bool m_loaded = true;
    volatile LONG m_panelMode = kModeAutomatic;  // written on the application's thread
    bool m_firstWait = true;
    std::unique_ptr<CKeepStopButtonPressed> m_stopKeeper;
    std::unique_ptr<CKeepCancelStatus> m_cancelKeeper;
    LONG m_parkedManualFeed = 0;
    bool m_manualFeedParked = false;  // a park not yet given back
    CancelFunction m_cancelFunction = nullptr;
};

}  // namespace orv::core
