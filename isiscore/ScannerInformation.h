// The scanner information cache of a driver instance and the process-wide
// simulation settings it is built from.
#pragma once

#include <windows.h>

#include <string>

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
    // Stops the monitor. False when a device change did not end within the
    // stop's bound: it holds this record and the core until it returns, and
    // the core leaves the devices it may be working in to its last reference.
    bool StopSti();

    // Device-change work, run on the monitor's thread.
    void Refresh();
    void Change();
    // Set by ScanBatchStart and cleared by ScanBatchFinish: a device change
    // during a batch is handled once it ends.
    void SetScanning(bool scanning);
    // The lock of the record; the monitor holds it around its calls into the core.
    CRITICAL_SECTION& Lock() { return m_lock; }
    IOrvPxnSti* Sti() const { return m_sti; }
    // The interfaces the device-change work calls, without a monitor (tests).
    void Attach(IOrvPxnSti* sti, IISIS* owner) {
        m_sti = sti;
        m_owner = owner;
    }
    IISIS* Owner() const { return m_owner; }

private:
    ~COrvScannerInformation();
    int Fill(bool simulated);
    // "Feeder is not connected" in the driver's language.
    std::string TranslateNotConnected();

    volatile LONG m_ref = 1;
    ORVSCANNERINFO m_info;
    CStiCtrl* m_monitor = nullptr;  // owned; null until started
    CRITICAL_SECTION m_monitorLock;  // guards m_monitor; m_lock may be held by a change for long
    IOrvPxnSti* m_sti = nullptr;
    IISIS* m_owner = nullptr;
    CRITICAL_SECTION m_lock;
};

}  // namespace orv::core
