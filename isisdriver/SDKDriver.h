// SDK_DRIVERC: the driver class of PLT470.pxn. It sits on the kit's driver
// base and STI pass-through device and hands every ISIS message and scan step
// to the ISIS core (magpie.dll), which reaches back into the kit through the
// call-back object COrvSDKDriverC.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "PixProfileLib.h"
#include "SDKDev.h"
#include "SDKDriverBaseC.h"
#include "ScanCtrlDll.h"
#include "DriverTagSet.h"
#include "orv/IsisCore.h"

namespace orv::pxn {

class COrvSDKDriverC;
using kit::SDKBaseClassC;

class SDK_DRIVERC : public kit::SDKDriverBaseC, public kit::SDKSTIPassthroughC {
public:
    SDK_DRIVERC();
    ~SDK_DRIVERC() override;
    SDK_DRIVERC(const SDK_DRIVERC&) = delete;
    SDK_DRIVERC& operator=(const SDK_DRIVERC&) = delete;

    // --- kit driver slots ---
    int HandleMessage(uint32_t hDriver, uint16_t msg, int32_t p1, int32_t p2) override;
    void NewDriver() override;
    void StartDriver() override;
    void EndDriver() override;
    void ScanBatchStart(DWORD flags) override;
    void ScanBatchFinish(DWORD flags) override;
    BOOL ScanPageLoaded(DWORD flags) override;
    void ScanPageStart(DWORD flags) override;
    void ScanPageFinish(DWORD flags) override;
    void ScanPageToAppFinish(DWORD flags) override;
    void ScanReadData(kit::SDKMsgC** msg, DWORD flags) override;
    void ScanCancel(DWORD flags) override;
    void ScanStop(DWORD flags) override;
    void ScanForwardTags(DWORD flags) override;
    const kit::SDKCapabilityC* GetCapabilities() override;
    // The tag framework's two operations the kit leaves to the driver.
    // The area's limits: the largest page of the core's list for the
    // connection (the flatbed's while it is there; the area this module
    // holds is the one the flatbed scans).
    bool LargestAreaInch(bool across, kit::Rational* inches) override;
    uint16_t TagReserved1(uint32_t) override { return 0; }
    bool TagReserved2() override { return false; }

    // --- device slots ---
    void Exec(const uint8_t* cdb, DWORD arg, void* data, DWORD length, int direction) override;
    int CountStiDevices() override;
    BYTE MatchSTI(const char* stiName) override;
    void CheckCommandStatus(int result, const uint8_t* status) override;

    int create_isis_core();
    BYTE IsFlatbedProfile();

    // The kit's own operations, for the invoker, the message call-back and the
    // call-back object (each throws the ISIS code).
    void KitNewDriver() { SDKDriverBaseC::NewDriver(); }
    void KitStartDriver() { SDKDriverBaseC::StartDriver(); }
    void KitEndDriver() { SDKDriverBaseC::EndDriver(); }
    int KitHandleMessage(uint32_t hDriver, uint16_t msg, int32_t p1, int32_t p2) {
        return SDKDriverBaseC::HandleMessage(hDriver, msg, p1, p2);
    }
    int KitTagMessage(uint16_t msg, int32_t p1, int32_t p2) { return HandleTagMessage(msg, p1, p2); }
    BYTE KitSimulation() const { return SDKDriverBaseC::m_bSimulation; }
    // The core's STI pass-through (the kit's own execute, bypassing the identity answer).
    void KitExec(const uint8_t* cdb, DWORD arg, void* data, DWORD length, int direction) {
        SDKSTIPassthroughC::Exec(cdb, arg, data, length, direction);
    }
    // Drops the side-dependent choice lists of the driver's tag objects.
    void ResetSideLists();

    CDriverTagSet& DriverTags() { return m_driverTags; }
    IISISCore* Core() const { return m_isis; }
    IOrvScanCtrlEx* ScanCore() const { return m_scan; }
    IOrvUIHook* UIHook() const { return m_uiHook; }
    IOrvTagHook* TagHook() const { return m_tagHook; }
    COrvSDKDriverC* CallBack() const { return m_callBack; }
    CPixProfileLib& ProfileLib() { return m_PixProfileLib; }

private:
    CDriverTagSet m_driverTags{this};  // first made, last destroyed
    std::unique_ptr<CScanCtrlDll> m_ScanCtrlDll;
    IISISCore* m_isis = nullptr;
    IOrvScanCtrlEx* m_scan = nullptr;
    IOrvUIHook* m_uiHook = nullptr;
    IOrvTagHook* m_tagHook = nullptr;
    COrvSDKDriverC* m_callBack = nullptr;
    CPixProfileLib m_PixProfileLib;
};

// The kit's first STI device name, brought in line with the core's scanner information.
struct ScsiIoTypeSTI2 {
    static void change(kit::SDKDevC* device, IOrvScannerInformation* info);
};

}  // namespace orv::pxn
