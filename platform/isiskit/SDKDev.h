// The kit's device classes: the device base with its STI device list, the
// SCSI command layer and the STI pass-through device.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "orv/StiApi.h"

namespace orv::kit {

// One STI device the kit may use: its name and, after the 128-byte name, its
// internal name (the imaging device class key).
struct STIDeviceNameC {
    char szName[128];
    WCHAR szDeviceKey[128];
};

// Data directions of a pass-through command.
constexpr int kDirOut = sti::kScsiDirOut;  // to the device
constexpr int kDirIn = sti::kScsiDirIn;    // from the device
constexpr int kDirNone = sti::kScsiDirNone;

// The kit's code for a completed command whose status it does not recognise;
// the sense data of the device then tells more.
constexpr int kErrCommandStatus = -4561;
constexpr size_t kSenseBytesMax = sti::kSenseBytesMax;

// SCSI status bytes.
constexpr uint8_t kScsiGood = 0x00;
constexpr uint8_t kScsiCheckCondition = 0x02;
constexpr uint8_t kScsiBusy = 0x08;

// The device part of a driver: 24 slots. Failures are thrown as ISIS codes.
class SDKDevC {
public:
    SDKDevC();
    virtual ~SDKDevC();                                                    // 0
    virtual void Init();                                                   // 1
    virtual void Uninit();                                                 // 2
    virtual void Open(const char* name);                                   // 3
    virtual void Close();                                                  // 4
    virtual BOOL IsOpen();                                                 // 5
    virtual BOOL Lock(DWORD waitMs);                                       // 6
    virtual void Unlock();                                                 // 7
    virtual int CountStiDevices();                                         // 8
    virtual BYTE MatchSTI(const char* stiName);                            // 9
    virtual void CheckCommandStatus(int result, const uint8_t* status);    // 10
    virtual int GetSenseBytes(uint8_t* buffer, int length);                // 11
    virtual int SendCustom(DWORD a1, DWORD a2, DWORD a3, DWORD a4, DWORD a5);  // 12
    virtual void Reset();                                                  // 13
    virtual int GetStatus();                                               // 14
    virtual void EnumerateSti();                                           // 15
    virtual const STIDeviceNameC* GetStiDevice(int index);                 // 16
    virtual BOOL Identify(const uint8_t* inquiry, int length);             // 17: INQUIRY data against capabilities 12000-12002
    virtual DWORD OpenTimeout();                                           // 18
    virtual DWORD WaitTimeout();                                           // 19
    virtual void SetSimulation(BOOL on);                                   // 20
    virtual BOOL IsSimulation();                                           // 21
    virtual void ClearSense();                                             // 22
    virtual uintptr_t DeviceCapability(uint32_t id, uintptr_t defaultValue);  // 23

    // Guards the tag store and the STI object: the core's device-change
    // thread calls InitSTI, UninitSTI and DrvSend beside the application's
    // messages. Held only around the kit's own data, never while a driver's
    // override, the core or a waiting STI call runs (the core calls the kit
    // under its own lock).
    CRITICAL_SECTION& KitLock() { return m_csKit; }

    // The kit's STI device list (first entry: the device in use).
    std::vector<STIDeviceNameC> STIDeviceNames;
    bool m_bStiListed = false;
    uint8_t m_sense[kSenseBytesMax] = {};
    int m_senseLength = 0;

protected:
    // The open STI device with a reference of the caller's, or null; lets a
    // call run outside the kit lock while another thread closes the device.
    sti::IStiDevice* HoldDevice();

    CRITICAL_SECTION m_csKit;
    sti::IStillImageW* m_pSti = nullptr;
    sti::IStiDevice* m_pStiDevice = nullptr;
    HMODULE m_hStiLib = nullptr;
    bool m_bLocked = false;
    bool m_bSimulation = false;
};

// SCSI command layer: builds and runs command blocks through Exec.
class SDKScsiC : public virtual SDKDevC {
public:
    // Runs one command: the command block (6, 10 or 12 bytes by its group),
    // its argument, the data and its direction. Throws the ISIS code.
    virtual void Exec(const uint8_t* cdb, DWORD arg, void* data, DWORD length, int direction);  // second slot
    virtual void Inquiry(uint8_t* data, DWORD length);
    virtual void TestUnitReady();
    virtual void RequestSense();
};

// The STI pass-through device: sends each command block through the STI
// device's escape call.
class SDKSTIPassthroughC : public SDKScsiC {
public:
    // Opens as the device base does, then makes sure the device is the
    // driver's: locked for at most OpenTimeout, its INQUIRY data (through Exec,
    // which the driver may answer itself) must pass Identify. Throws -4630
    // when the lock is not had, -4536 when the device is not the driver's.
    void Open(const char* name) override;
    // Holds the device's lock for the command, waiting at most WaitTimeout,
    // unless the caller holds it already; -4630 when it is not had.
    void Exec(const uint8_t* cdb, DWORD arg, void* data, DWORD length, int direction) override;

private:
    bool HasIdentification();
};


}  // namespace orv::kit
