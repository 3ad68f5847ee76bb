/*
 * Connects one unit through robin and turns the library's TRUE or FALSE answers into status bytes.
 * Init loads the library, finds the unit, starts the driver and then the scanner, recording
 * progress in m_found and m_initialized; the call wrappers test those two flags before they touch
 * an entry. Controllers of one process share the driver through g_driverUsers, which changes under
 * g_driverLock. Uninit gives back the share, clears the flags and then unloads the library.
 */
#include "LLDCtrl.h"

#include <cstdio>
#include <new>

#include "DeviceStatusMap.h"
#include "GlassbedFolder.h"
#include "InfoLog.h"
#include "orv/HResultMap.h"
#include "orv/IsisErrors.h"

using orv::LogError;
using orv::LogTrace;

namespace glassbed {

namespace {

constexpr uint32_t kFindRetryMs = 3000;     // wait before the second FindScannerEx
constexpr int kDeviceNamesToTry = 128;      // "\\.\usbscan0" to "\\.\usbscan127"
constexpr uint32_t kCalibrationMode = 0;    // DoCalibration's three fixed arguments
constexpr uint32_t kCalibrationKind = 3;
constexpr uint32_t kCalibrationDpi = 75;

// The unit's driver keeps one scanner object per process, which every
// controller of the process that started it shares: it is ended by the last
// of them. A controller ended late (a driver instance's devices ended after
// a device change that outlived the instance's end) must not take the unit
// from a controller started since.
SRWLOCK g_driverLock = SRWLOCK_INIT;
// Counts the controllers whose m_initialized is set, so each start must be matched by exactly one
// decrement, in Uninit or in the destructor.
int g_driverUsers = 0;

// Holds the driver lock for a scope, so early returns release it too. An SRW lock is not
// recursive: code under it must not create a second CDriverLock.
class CDriverLock {
public:
    CDriverLock() { AcquireSRWLockExclusive(&g_driverLock); }
    ~CDriverLock() { ReleaseSRWLockExclusive(&g_driverLock); }
    CDriverLock(const CDriverLock&) = delete;
    CDriverLock& operator=(const CDriverLock&) = delete;
};

}  // namespace

// A controller dropped without Uninit gives back its share; it never ended
// the driver.
CLLDCtrl::~CLLDCtrl() {
    // Uninit clears m_initialized, so a controller that was properly ended does not give back its
    // share twice.
    if (!m_initialized) return;
    const CDriverLock lock;
    --g_driverUsers;
}

uint8_t CLLDCtrl::ReadDeviceStatus() {
    uint8_t status = 0;
    if (m_lld && m_lld->GetScannerStatus && m_lld->GetScannerStatus(&status)) return status;
    LogError("m_lld->GetScannerStatus error");
    return kStatusMissing;
}

// A repeated Init loads the library anew but skips what the flags say is done: after a failed
// InitializeScanner it neither searches for the unit nor counts itself again.
int CLLDCtrl::Init(const char* deviceName) {
    LogTrace("CLLDCtrl::Init() start");
    CLLDDll* holder = new (std::nothrow) CLLDDll();
    if (holder == nullptr) return orv::isis::kOutOfMemory;
    m_lld.reset(holder);
    const int32_t hr = m_lld->load();
    if (hr < 0) {
        LogError("m_lld->load() error 0x%x", static_cast<unsigned>(hr));
        return orv::IsisErrorFromHresult(hr, orv::isis::kLibraryLoadFailed);
    }

    if (!m_found) {
        if (deviceName != nullptr) {
            if (m_lld->FindScannerEx(deviceName)) {
                LogTrace("m_lld->FindScannerEx success");
                m_found = 1;
            } else {
                LogTrace("m_lld->FindScannerEx false try again");
                // The caller's thread is held for these 3 seconds when the first search fails.
                m_clock.Sleep(kFindRetryMs);
                if (m_lld->FindScannerEx(deviceName)) {
                    LogTrace("m_lld->FindScannerEx success success");
                    m_found = 1;
                } else {
                    LogTrace("m_lld->FindScannerEx false false");
                }
            }
        } else {
            // Without a name only the numbered search below can find the unit, and that runs only
            // when its setting is on.
            LogTrace("device_name is NULL");
        }
        if (m_found) {
            LogTrace("m_lld->FindScannerEx true");
        } else if (PfsInt("EnableFindScannerLoop", 0) != 0) {
            char name[MAX_PATH];
            for (int i = 0; i < kDeviceNamesToTry && !m_found; ++i) {
                snprintf(name, sizeof(name), "\\\\.\\usbscan%d", i);
                if (m_lld->FindScannerEx(name)) m_found = 1;
            }
        }
        if (!m_found) {
            LogTrace("m_lld->FindScannerEx false");
            return orv::isis::kNoDevice;
        }
    }

    if (!m_initialized) {
        // The lock covers both the start and the count. Otherwise another controller's Uninit
        // could see itself as the last one and terminate the driver between the two.
        const CDriverLock lock;
        if (m_lld->InitializeDriver && m_lld->InitializeDriver()) {
            m_initialized = 1;
            ++g_driverUsers;
        } else {
            // The unit's status goes to the log only; the caller gets kStatusMissing whatever it
            // was.
            LogError("m_lld->InitializeDriver error %d", ReadDeviceStatus());
            return kStatusMissing;
        }
    }

    if (m_lld->InitializeScanner && m_lld->InitializeScanner()) {
        LogTrace("CLLDCtrl::Init() end");
        return 0;
    }
    // m_initialized stays set here, so the driver share taken above is still given back by Uninit
    // or the destructor.
    const uint8_t status = ReadDeviceStatus();
    LogError("m_lld->InitializeScanner error %d", status);
    return MapDeviceStatus(status, kStatusMissing);
}

void CLLDCtrl::Uninit() {
    LogTrace("CLLDCtrl::Uninit() start");
    if (m_initialized) {
        const CDriverLock lock;
        // With two controllers started, the first Uninit takes the count from 2 to 1 and leaves
        // the driver running; the second reaches 0 and terminates it.
        const bool last = --g_driverUsers == 0;
        if (!last) {
            LogTrace("the unit's driver stays for the other controller that started it");
        } else if (m_found && m_lld && !(m_lld->TerminateDriver && m_lld->TerminateDriver())) {
            LogError("m_lld->TerminateDriver() error %d", ReadDeviceStatus());
        }
    }
    // Cleared before the library goes, so a later wrapper call answers kNotFound instead of
    // jumping into unloaded code.
    m_found = 0;
    m_initialized = 0;
    if (m_lld && m_lld->loaded()) {
        // The last error is zeroed so that one left by an earlier call is not taken for a failure
        // of this unload.
        SetLastError(0);
        const int32_t hr = m_lld->unload();
        if (hr != 0 && GetLastError() != 0) LogError("m_lld->unload() error0x%x", static_cast<unsigned>(hr));
    }
    LogTrace("CLLDCtrl::Uninit() end");
}

uint8_t CLLDCtrl::GetScannerAbilityEx(orv::ScannerAbility* ability) {
    // The null test lets a wrapper be called before Init: Call then answers from the flags without
    // using the holder.
    return Call(m_lld ? m_lld->GetScannerAbilityEx : nullptr, ability);
}
uint8_t CLLDCtrl::SetScanParameter(orv::ScanParameter* parameter) {
    return Call(m_lld ? m_lld->SetScanParameter : nullptr, parameter);
}
uint8_t CLLDCtrl::GetScanParameter(orv::ScanParameter* parameter) {
    return Call(m_lld ? m_lld->GetScanParameter : nullptr, parameter);
}
uint8_t CLLDCtrl::DoCalibration() {
    return Call(m_lld ? m_lld->DoCalibration : nullptr, kCalibrationMode, kCalibrationKind, kCalibrationDpi);
}
uint8_t CLLDCtrl::GetCalibrationStatus(uint32_t* status) {
    return Call(m_lld ? m_lld->GetCalibrationStatus : nullptr, status);
}
uint8_t CLLDCtrl::StartScanEx(void* eightZeroBytes) {
    // Both tests of Call are repeated here so that m_scanning is not set for a start that never
    // reached the unit. They also guarantee m_lld, since Init sets the flags only after it has a
    // holder.
    if (!m_found) return kNotFound;
    if (!m_initialized) return kNotInitialised;
    // Set before the call whatever it answers: a failed start still needs its StopScanEx.
    m_scanning = 1;
    return Call(m_lld->StartScanEx, eightZeroBytes);
}
uint8_t CLLDCtrl::ReadScan(uint8_t* status, uint8_t* buffer, uint32_t bytes) {
    // The entry is called directly so that a failed read can be told apart from a good one. The
    // null entry passed to Call below fetches the reason without reading a second time.
    if (m_found && m_initialized && m_lld && m_lld->ReadScan && m_lld->ReadScan(status, buffer, bytes)) return 0;
    // The wrapper's answer without an entry: not found, not initialised, or the unit's status.
    const uint8_t device = Call(static_cast<lld::ReadScanFn>(nullptr), status, buffer, bytes);
    return device != 0 ? device : kStatusNotRead;
}
uint8_t CLLDCtrl::StopScanEx(void* eightZeroBytes) {
    return Call(m_lld ? m_lld->StopScanEx : nullptr, eightZeroBytes);
}
uint8_t CLLDCtrl::GetDataStatus(DataStatus* status) {
    return Call(m_lld ? m_lld->GetDataStatus : nullptr, status);
}
uint8_t CLLDCtrl::ReadPushButton(void* record) {
    return Call(m_lld ? m_lld->ReadPushButton : nullptr, record);
}
uint8_t CLLDCtrl::SetSecondGamma(const uint16_t* table, uint32_t channel, uint32_t entries) {
    return Call(m_lld ? m_lld->SetSecondGamma : nullptr, table, channel, entries);
}
// With an older robin the entry is null, so Call answers the unit's status and nothing is sent.
uint8_t CLLDCtrl::SetPowerOffTime(uint16_t time) {
    return Call(m_lld ? m_lld->SetPowerOffTime : nullptr, time);
}

}  // namespace glassbed
