// CHopper: the feeder control object of Hopper.dll. It drives the host
// scanner's own ISIS driver (CFeederDriver) and reads pages from it.
#pragma once

#include <windows.h>

#include <memory>

#include "FeederDriver.h"
#include "FeederScanCtrl.h"
#include "orv/IsisCore.h"

namespace orv::feeder {

// IOrvHopper's slots as this object answers them: GetInfo answers 0 (the
// shared declaration leaves its result out; the slots are the same).
struct IHopperSlots : IUnknown {
    ORV_METHOD(int) Init(IUnknown* driverAdapter) = 0;        // slot 3
    ORV_METHOD(void) UnInit() = 0;                            // slot 4
    ORV_METHOD(int) DrvSend(WORD msg, LONG p1, LONG p2) = 0;  // slot 5
    ORV_METHOD(int) GetInfo(ORVDEVICEINFO* info) = 0;         // slot 6
};

// The window limit read from the host bounds a loop of host calls.
constexpr int32_t kMaxWindowLimit = 64;

class CHopper : public IHopperSlots, public IOrvScanCtrl, public IOrvDeviceChange {
public:
    CHopper();
    virtual ~CHopper();
    CHopper(const CHopper&) = delete;
    CHopper& operator=(const CHopper&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IOrvHopper
    int STDMETHODCALLTYPE Init(IUnknown* driver) override;
    void STDMETHODCALLTYPE UnInit() override;
    int STDMETHODCALLTYPE DrvSend(WORD msg, LONG p1, LONG p2) override;
    int STDMETHODCALLTYPE GetInfo(ORVDEVICEINFO* info) override;

    // IOrvScanCtrl
    int STDMETHODCALLTYPE ScanPageLoaded(int flags, UINT32* result) override;
    int STDMETHODCALLTYPE ScanCancel(int flags) override;
    int STDMETHODCALLTYPE ScanBatchStart(int flags) override;
    int STDMETHODCALLTYPE ScanForwardTags(int flags) override;
    int STDMETHODCALLTYPE ScanPageStart(int flags) override;
    int STDMETHODCALLTYPE ScanReadData(IOrvDataStream* stream, int flags) override;
    int STDMETHODCALLTYPE ScanPageFinish(int flags) override;
    int STDMETHODCALLTYPE ScanBatchFinish(int flags) override;

    // IOrvDeviceChange
    int STDMETHODCALLTYPE Arrival(IUnknown* driverAdapter) override;
    int STDMETHODCALLTYPE Remove() override;

private:
    struct PanelRecord {
        int32_t saved = 0;
        bool installed = false;
        CFeederDriver* feeder = nullptr;
    };

    int ScanPageLoadedForScanAheadYes(int flags, UINT32* result);
    int ScanPageLoadedForScanAheadNo(int flags, UINT32* result);
    int ScanBatchStartForScanAheadYes(int flags);
    int ScanBatchStartForScanAheadNo(int flags);
    int ScanBatchFinishForScanAheadYes(int flags);
    int ScanBatchFinishForScanAheadNo(int flags);
    int ScanFinish();
    void ScanFinishForScanAheadNo();
    void ErrorProcInScanPageStart();
    int JobSepCheck();
    void ClearQueue();
    bool IsScanAhead();
    int ForwardOne(class CFeederMsg* msg);
    void DisposePanelRecord(PanelRecord* record);
    void EndHandles();
    void ResetPanel();

    volatile LONG m_refs = 1;
    std::unique_ptr<CFeederDriver> m_feeder;
    std::unique_ptr<CFeederScanCtrl> m_scan;
    IUnknown* m_driver = nullptr;  // the core's adapter, no reference of our own
    IOrvPanelScanCtrl* m_panel = nullptr;
    PanelRecord* m_panelRecord = nullptr;
    int32_t m_duplexFinish = 0;
    HANDLE m_scanningEvent = nullptr;
};

// The host driver workarounds, run by ScanBatchStart before the mini driver is linked.
void CounterMeasureForPellamDriver(CFeederDriver* feeder);
void CounterMeasureForPellamDriver2(CFeederDriver* feeder);

// The host's panel-scan cancel call-back (tag 2176): 1 = cancel.
int ORV_STDCALL PanelScanCancelCallback();

}  // namespace orv::feeder
