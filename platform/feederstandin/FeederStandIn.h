// The interim feeder control object of Hopper.dll: the ISIS core loads and
// drives it as it will drive the real feeder control, but there is no host
// scanner behind it. Tag messages answer from the host tag table; the feeder
// never holds a page.
#pragma once

#include <windows.h>

#include <vector>

#include "HostTagTable.h"
#include "orv/IsisCore.h"

namespace feederstandin {

class CFeederStandIn : public orv::IOrvHopper, public orv::IOrvScanCtrl, public orv::IOrvDeviceChange {
public:
    // settingsFile: the file that seeds the table (may be missing).
    explicit CFeederStandIn(const char* settingsFile);
    virtual ~CFeederStandIn();
    CFeederStandIn(const CFeederStandIn&) = delete;
    CFeederStandIn& operator=(const CFeederStandIn&) = delete;

    // IUnknown (one count for the three interfaces)
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IOrvHopper
    int STDMETHODCALLTYPE Init(IUnknown* driverAdapter) override;
    void STDMETHODCALLTYPE UnInit() override;
    int STDMETHODCALLTYPE DrvSend(WORD msg, LONG p1, LONG p2) override;
    void STDMETHODCALLTYPE GetInfo(orv::ORVDEVICEINFO* info) override;

    // IOrvScanCtrl: never a page
    int STDMETHODCALLTYPE ScanPageLoaded(int flags, UINT32* result) override;
    int STDMETHODCALLTYPE ScanCancel(int flags) override;
    int STDMETHODCALLTYPE ScanBatchStart(int flags) override;
    int STDMETHODCALLTYPE ScanForwardTags(int flags) override;
    int STDMETHODCALLTYPE ScanPageStart(int flags) override;
    int STDMETHODCALLTYPE ScanReadData(orv::IOrvDataStream* stream, int flags) override;
    int STDMETHODCALLTYPE ScanPageFinish(int flags) override;
    int STDMETHODCALLTYPE ScanBatchFinish(int flags) override;

    // IOrvDeviceChange
    int STDMETHODCALLTYPE Arrival(IUnknown* driverAdapter) override;
    int STDMETHODCALLTYPE Remove() override;

private:
    void Seed(const char* settingsFile);
    // The "tag=value" lines of one section of a settings file; a shared
    // section also holds the kit's values, by name, which are passed over.
    void SeedSection(const char* section, const char* settingsFile, bool sharedSection);

    volatile LONG m_refs = 1;
    CRITICAL_SECTION m_cs;  // the table: the core's threads and the application's
    HostTagTable m_table;
    std::vector<HostTagTable> m_saved;  // the open value transactions, newest last
};

// The settings file beside Hopper.dll.
constexpr const char* kSettingsFileName = "HopperStandIn.ini";
constexpr const char* kSettingsSection = "HostTags";

}  // namespace feederstandin
