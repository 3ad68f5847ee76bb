// The flatbed control object: the only thing the ISIS core holds of Glassbed.
// IOrvGlassbed binds it to the driver adapter and answers device facts,
// IOrvScanCtrl runs the ISIS scan sequence, IOrvDeviceChange follows the
// unit's removal and return.
#pragma once

#include <memory>

#include "AlmanacDll.h"
#include "FlatbedScanner.h"
#include "ScanCtrl.h"
#include "orv/IsisCore.h"

namespace glassbed {

class COrvGlassbed final : public orv::IOrvGlassbed, public orv::IOrvScanCtrl, public orv::IOrvDeviceChange {
public:
    COrvGlassbed() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IOrvGlassbed
    int STDMETHODCALLTYPE Init(IUnknown* driver) override;
    void STDMETHODCALLTYPE UnInit() override;
    int STDMETHODCALLTYPE DrvSend(WORD message, LONG p1, LONG p2) override;
    void STDMETHODCALLTYPE GetInfo(orv::ORVDEVICEINFO* info) override;

    // IOrvScanCtrl
    int STDMETHODCALLTYPE ScanPageLoaded(int flags, UINT32* result) override;
    int STDMETHODCALLTYPE ScanCancel(int flags) override;
    int STDMETHODCALLTYPE ScanBatchStart(int n) override;
    int STDMETHODCALLTYPE ScanForwardTags(int n) override;
    int STDMETHODCALLTYPE ScanPageStart(int n) override;
    int STDMETHODCALLTYPE ScanReadData(orv::IOrvDataStream* stream, int flags) override;
    int STDMETHODCALLTYPE ScanPageFinish(int n) override;
    int STDMETHODCALLTYPE ScanBatchFinish(int n) override;

    // IOrvDeviceChange
    int STDMETHODCALLTYPE Arrival(IUnknown* driver) override;
    int STDMETHODCALLTYPE Remove() override;

    // For tests of the objects below the interfaces.
    CFlatbedScanner* flatbed() { return m_flatbed.get(); }
    CScanCtrl* scan() { return m_scan.get(); }

private:
    ~COrvGlassbed();
    int init_panel_scan_ctrl(IUnknown* driver);
    bool panel_scan();
    // The scan calls need Init's scan controller (no Init, or the unit is away: -4536).
    bool has_scan_ctrl();

    volatile LONG m_ref = 1;
    std::unique_ptr<CFlatbedScanner> m_flatbed;
    std::unique_ptr<CScanCtrl> m_scan;
    std::unique_ptr<CAlmanacDll> m_infodll;
    orv::IOrvPanelScanCtrl* m_panel = nullptr;
    BYTE m_connected = 1;
    IUnknown* m_driver = nullptr;
};

}  // namespace glassbed
