// The scanner information cache of a driver instance and the process-wide
// simulation settings it is built from.
#pragma once

#include <windows.h>

#include <string>

#include "CriticalSectionLock.h"
#include "orv/IsisCore.h"
#include "orv/ScannerInfo.h"

namespace orv::core {

struct IISIS;
class CStiCtrl;

// The setscan.ini "Simulation" value as the last NewDriver read it (0 at load)
// and the "FeederDriverName" read with it.
int SimulationValue();
const std::string& SimulatedFeederDriverName();
void SetSimulation(int value, const std::string& feederDriverName);

// Finds the host scanner and the flatbed through STI (ScannerDetection.cpp):
// the first host scanner of the maker, then the flatbed whose description
// holds [PFS] "DeviceDescription"; E_FAIL when there is no host scanner.
// stiName (128 bytes, may be null) receives "STI - " and the flatbed's instance.
HRESULT CheckScannerConnection(HINSTANCE instance, ORVSCANNERINFO* info, char* stiName);

class COrvScannerInformation final : public IOrvScannerInformation {
public:
    COrvScannerInformation();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    const char* STDMETHODCALLTYPE GetFullName() override;
    char* STDMETHODCALLTYPE CopyName(char* buffer, int length) override;
    const char* STDMETHODCALLTYPE GetFeederDriverName() override;
    const char* STDMETHODCALLTYPE GetFeederScannerName() override;
    const char* STDMETHODCALLTYPE GetFlatbedName() override;
    const char* STDMETHODCALLTYPE GetStiDeviceName() override;
    const wchar_t* STDMETHODCALLTYPE GetDeviceKey() override;
    BOOL STDMETHODCALLTYPE IsFlatbedPresent() override;
    BOOL STDMETHODCALLTYPE IsFeederConnected() override;
    void STDMETHODCALLTYPE Destroy() override;

    // The host scanner's STI device description (empty: no host scanner).
    std::string FeederUsbName();
    // The display name of the host scanner's own dialog (name_on_none).
    std::string NameOnNone();

    int InitLive();
    int InitSimulated();
    // Starts the device-change monitor with the driver module's STI interface.
    int StartSti(IOrvPxnSti* sti, IISIS* owner);
    // Lets go of the driver module's STI interface and the core (waiting for
    // a call under way, see WithDriver), then stops the monitor. False when a
    // device change did not end within the stop's bound: it holds this record
    // and the core until it returns, and the core leaves the devices it may
    // be working in to its last reference.
    bool StopSti();
    // Runs call(sti, core) with the driver module's STI interface and the
    // core while the driver instance that started the monitor has not ended;
    // false, calling nothing, once StopSti has let go of them. The driver
    // module may free its objects as soon as its driver has ended, so a
    // device change calls into it only through here: StopSti lets go only
    // between such calls.
    template <typename Call>
    bool WithDriver(Call&& call) {
        CriticalSectionLock hold(m_driverLock);
        if (m_sti == nullptr) return false;
        call(m_sti, m_owner);
        return true;
    }

    // Device-change work, run on the monitor's thread.
    void Refresh();
    void Change();
    // Set by ScanBatchStart and cleared by ScanBatchFinish: a device change
    // during a batch is handled once it ends.
    void SetScanning(bool scanning);
    // The lock of the record; the monitor holds it around its calls into the core.
    CRITICAL_SECTION& Lock() { return m_lock; }
    // The interfaces the device-change work calls, without a monitor (tests).
    void Attach(IOrvPxnSti* sti, IISIS* owner);
    IISIS* Owner();

private:
    ~COrvScannerInformation();
    int Fill(bool simulated);
    // "Feeder is not connected" in the driver's language.
    std::string TranslateNotConnected();

    volatile LONG m_ref = 1;
    ORVSCANNERINFO m_info;
    CStiCtrl* m_monitor = nullptr;  // owned; null until started
    CRITICAL_SECTION m_monitorLock;  // guards m_monitor; m_lock may be held by a change for long
    IOrvPxnSti* m_sti = nullptr;    // not counted; guarded by m_driverLock
    IISIS* m_owner = nullptr;       // not counted; guarded by m_driverLock
    CRITICAL_SECTION m_driverLock;  // a call into the driver module, or letting go of it
    CRITICAL_SECTION m_lock;
};

}  // namespace orv::core
