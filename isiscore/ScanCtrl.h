// The scan control: passes each step of the ISIS scan sequence to the device
// that the document place chooses (the flatbed wrapper, the feeder or the
// automatic router).
#pragma once

#include "orv/IsisCore.h"

namespace orv::core {

class CScanCtrlAutomatic;

// What the scan control and the automatic router share: one interlocked
// reference count and the answers IID_IUnknown and IOrvScanCtrl.
class CRefCountedScanCtrl : public IOrvScanCtrl {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

protected:
    CRefCountedScanCtrl() = default;
    virtual ~CRefCountedScanCtrl() = default;

private:
    volatile LONG m_ref = 1;
};

class CScanCtrl final : public CRefCountedScanCtrl {
public:
    // Takes one reference to each; the automatic router is the first target.
    CScanCtrl(IOrvHopper* feeder, IOrvGlassbed* flatbed, IOrvSDKDriverC2* adapter);
    CScanCtrl(const CScanCtrl&) = delete;
    CScanCtrl& operator=(const CScanCtrl&) = delete;

    int STDMETHODCALLTYPE ScanPageLoaded(int flags, UINT32* result) override;
    int STDMETHODCALLTYPE ScanCancel(int flags) override;
    int STDMETHODCALLTYPE ScanBatchStart(int flags) override;
    int STDMETHODCALLTYPE ScanForwardTags(int flags) override;
    int STDMETHODCALLTYPE ScanPageStart(int flags) override;
    int STDMETHODCALLTYPE ScanReadData(IOrvDataStream* stream, int flags) override;
    int STDMETHODCALLTYPE ScanPageFinish(int flags) override;
    int STDMETHODCALLTYPE ScanBatchFinish(int flags) override;

    // The place argument of SetDocumentPlace: 2 the flatbed, 3 the feeder,
    // anything else the automatic router. A plain pointer store: the
    // settings that lead here are refused while a scan runs.
    void SelectTarget(int place);

private:
    ~CScanCtrl() override;

    IOrvHopper* m_feeder;
    IOrvGlassbed* m_flatbed;
    IOrvSDKDriverC2* m_adapter;
    CScanCtrlAutomatic* m_automatic = nullptr;
    IOrvScanCtrl* m_feederScan = nullptr;
    IOrvScanCtrl* m_flatbedScan = nullptr;
    IOrvScanCtrl* m_target = nullptr;  // not counted
};

// Asks a device for its scan interface; logs a failure with the member's name.
IOrvScanCtrl* QueryScanCtrl(IUnknown* device, const char* member);

}  // namespace orv::core
