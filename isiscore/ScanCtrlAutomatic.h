// The automatic router: a page on the feeder wins; with panel scanning on,
// the start button the user presses chooses the device.
#pragma once

#include "ScanCtrl.h"

namespace orv::core {

class CScanCtrlAutomatic final : public CRefCountedScanCtrl {
public:
    // Takes one reference to each and finds the panel scan control in the
    // adapter's clipboard (without one it routes as without panel scanning).
    CScanCtrlAutomatic(IOrvHopper* feeder, IOrvGlassbed* flatbed, IOrvSDKDriverC2* adapter);
    CScanCtrlAutomatic(const CScanCtrlAutomatic&) = delete;
    CScanCtrlAutomatic& operator=(const CScanCtrlAutomatic&) = delete;

    int STDMETHODCALLTYPE ScanPageLoaded(int flags, UINT32* result) override;
    int STDMETHODCALLTYPE ScanCancel(int flags) override;
    int STDMETHODCALLTYPE ScanBatchStart(int flags) override;
    int STDMETHODCALLTYPE ScanForwardTags(int flags) override;
    int STDMETHODCALLTYPE ScanPageStart(int flags) override;
    int STDMETHODCALLTYPE ScanReadData(IOrvDataStream* stream, int flags) override;
    int STDMETHODCALLTYPE ScanPageFinish(int flags) override;
    int STDMETHODCALLTYPE ScanBatchFinish(int flags) override;

private:
    ~CScanCtrlAutomatic() override;
    bool IsPanelScan();
    // The feeder's own answer whether it holds a page (1 none, 2 a page).
    int AskFeeder(int flags, UINT32* result);
    void ResetPanel();

    IOrvHopper* m_feeder;
    IOrvGlassbed* m_flatbed;
    IOrvScanCtrl* m_feederScan = nullptr;
    IOrvScanCtrl* m_flatbedScan = nullptr;
    IOrvScanCtrl* m_chosen = nullptr;  // not counted
    // A batch started without panel scanning keeps its device to its finish:
    // the feeder's "no page" after its last sheet ends the feeder's batch.
    bool m_batchRunning = false;
    IOrvSDKDriverC2* m_adapter;
    IOrvPanelScanCtrl* m_panel = nullptr;
};

}  // namespace orv::core
