// Doubles for the device-change monitor's tests: the driver module's
// call-back object with its STI calls and profile writes recorded, and the
// core's owner interface IISIS, which records the calls the monitor makes
// and whether the scanner information's lock was held during each.
#pragma once

#include <windows.h>

#include <string>

#include "CoreInterfaces.h"
#include "DriverDoubles.h"

namespace orvtest {

// The monitor's window, the flatbed's imaging class key and the device change sent to it.
inline constexpr const char* kMonitorClass = "NORVI Flatbed Scanner Unit 470 STI Monitoring class";
inline constexpr const char* kMonitorTitle = "norvi-elec driver";
inline const std::string kFlatbedKey =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0001";
constexpr UINT kDevNodesChanged = 7;             // DBT_DEVNODES_CHANGED
constexpr UINT kDeviceChangeTimeoutMs = 120000;  // one change runs two STI detections under emulation

class CStiDriverDouble : public CPxnDriverDouble {
public:
    int namedInitStiResult = 0;  // InitSTI's answer for a name

    int STDMETHODCALLTYPE InitSTI(const char* name) override;
    int STDMETHODCALLTYPE WriteDriverProfileString(const char* key, const char* value) override;
};

class CCoreOwnerDouble final : public orv::core::IISIS {
public:
    // The scanner information's lock, tried from another thread during each call.
    CRITICAL_SECTION* ownerLock = nullptr;
    int reconnectResult = 0;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    orv::core::CSDKDriverC* STDMETHODCALLTYPE GetDriver() override { return nullptr; }
    orv::IOrvHopper* STDMETHODCALLTYPE GetFeeder() override { return nullptr; }
    orv::IOrvGlassbed* STDMETHODCALLTYPE GetFlatbed() override { return nullptr; }
    std::string STDMETHODCALLTYPE TranslateText(const char* text) override { return text ? text : ""; }
    orv::core::CTagCtrl* STDMETHODCALLTYPE GetTag(WORD) override { return nullptr; }
    BOOL STDMETHODCALLTYPE IsFlatbedConnected() override { return FALSE; }
    int STDMETHODCALLTYPE Reconnect() override;
    void STDMETHODCALLTYPE DeviceArrival() override;
    void STDMETHODCALLTYPE DeviceRemove() override;
    int STDMETHODCALLTYPE SetDocumentPlace(int place) override;

private:
    // "held" when another thread cannot enter the owner's lock now.
    const char* LockState();
};

}  // namespace orvtest
