// The driver API: plain exports that forward to the one scanner object of the
// process, serialised across processes by the API mutex.
#include <windows.h>

#include <new>

#include "ApiMutex.h"
#include "DriverState.h"
#include "ErrorNumbers.h"
#include "FlatbedModel.h"
#include "InfoLog.h"
#include "ModelSwitch.h"
#include "orv/Abi.h"
#include "orv/EntryGuard.h"

using namespace kestrel;
using orv::LldScanParameter;

namespace {

constexpr int kModelIndex = 16;  // the PLT-470
constexpr int32_t kErrLockTimeoutReported = kErrLockTimeoutByte;

// Owned by this file: InitializeDriver creates it, and InitializeDriver or TerminateDriver deletes
// it. While it is null, the forwarding entries answer 0.
CGenericScanner* g_scanner = nullptr;
// Made when the process attaches. While it is null, Lock answers FALSE, so a locked entry fails
// without reaching the scanner.
CApiMutex* g_apiMutex = nullptr;
volatile LONG g_scanStarted = 0;  // set by StartScan, never cleared
// The thread whose StartScan took the lock and keeps it until StopScan; 0 when none.
volatile LONG g_scanLockThread = 0;

BOOL Lock(const char* caller) { return g_apiMutex ? g_apiMutex->Lock(caller) : FALSE; }
BOOL Unlock(const char* caller) { return g_apiMutex ? g_apiMutex->Unlock(caller) : FALSE; }

// No exception leaves the API: one that reaches it fails the call, with its
// driver error or, for lack of memory, 127 as the API's last error.
template <typename Body>
int Guarded(const char* name, Body body) {
    // The inner catch keeps a DriverError's own number as the last error. Whatever reaches the
    // second handler is recorded as kErrAllocation, also when the log line says "failed". Both
    // paths return 0, so callers see an ordinary failed call.
    return orv::GuardEntry(
        [&]() -> int {
            try {
                return body();
            } catch (const DriverError& error) {
                orv::LogError("%s() error %d", name, static_cast<int>(error.number));
                SetLastDriverError(error.number);
                return 0;
            }
        },
        [name](orv::EntryFault fault) {
            orv::LogError("%s() %s", name, fault == orv::EntryFault::kNoMemory ? "no memory" : "failed");
            SetLastDriverError(kErrAllocation);
            return 0;
        });
}

// Because Guarded turns exceptions into a result of 0, the Unlock after it is reached even when
// the operation throws. If the lock cannot be had, the operation does not run and the call answers
// 0.
template <typename Operation>
int Locked(const char* name, Operation operation) {
    if (!g_scanner) return 0;
    orv::LogTrace("%s() start", name);
    if (!Lock(name)) return 0;
    const int result = Guarded(name, [&] { return operation(*g_scanner); });
    Unlock(name);
    orv::LogTrace("%s() end %d", name, result);
    return result;
}

// As Locked but without the mutex, so the operation may overlap a locked call made by another
// thread or process. An operation used here must tolerate that.
template <typename Operation>
int Unlocked(const char* name, Operation operation) {
    if (!g_scanner) return 0;
    orv::LogTrace("%s() start", name);
    const int result = Guarded(name, [&] { return operation(*g_scanner); });
    orv::LogTrace("%s() end %d", name, result);
    return result;
}

bool BatchActive() { return g_scanner && g_scanner->IsBatchActive(); }

// Windows gives no thread the id 0, so the value for "none" matches no caller.
bool ThisThreadHoldsTheScanLock() { return g_scanLockThread == LONG(GetCurrentThreadId()); }

// The lock a scan of this thread kept is given back, and the scan is over.
void ReleaseScanLock(const char* caller) {
    Unlock(caller);
    // The id is cleared only by the thread it names; a call from another thread leaves the record
    // of the owner as it is.
    if (ThisThreadHoldsTheScanLock()) InterlockedExchange(&g_scanLockThread, 0);
    InterlockedExchange(&g_Shared.ScanInProgress, 0);
}

}  // namespace

// Params and Args carry their own parentheses, so that their commas do not split the macro's
// arguments. KESTREL_LOCKED(LampOn, (), ()) makes an export LampOn() that returns Locked("LampOn",
// ...) around scanner.LampOn(). Args may also narrow a value on its way to the member.
#define KESTREL_LOCKED(Name, Params, Args)                                                   \
    extern "C" int ORV_STDCALL Name Params {                                                 \
        return Locked(#Name, [&](CGenericScanner& scanner) { return scanner.Name Args; }); \
    }
#define KESTREL_UNLOCKED(Name, Params, Args)                                        \
    extern "C" int ORV_STDCALL Name Params {                                        \
        return Unlocked(#Name, [&](CGenericScanner& scanner) { return scanner.Name Args; }); \
    }

/* InitializeDriver: under the lock, the model switch creates the scanner object. */
extern "C" int ORV_STDCALL InitializeDriver() {
    orv::LogTrace("InitializeDriver() start");
    if (!Lock("InitializeDriver")) {
        InterlockedExchange(&g_Shared.AttachCount, 0);
        return 0;
    }
    const int result = Guarded("InitializeDriver", [] {
        // A repeated call starts over with a new object. The pointer is cleared before the
        // creation, so that an exception there cannot leave it pointing at the deleted scanner.
        delete g_scanner;
        g_scanner = nullptr;
        const int32_t error = CreateScannerObject(kModelIndex, g_scanner);
        // The number kept here outlives the failed call: the status entries look at the last error
        // before they look for a scanner, so they can report it although no object exists.
        if (error != 0) SetLastDriverError(error);
        return error == 0 ? 1 : 0;
    });
    Unlock("InitializeDriver");
    orv::LogTrace("InitializeDriver() end %d", result);
    return result;
}

KESTREL_LOCKED(InitializeScanner, (), ())
KESTREL_UNLOCKED(ResetScanner, (uint32_t value), (value))
KESTREL_LOCKED(GetScannerAbility, (orv::LldScannerAbilityOld * record), (record))
KESTREL_LOCKED(GetScannerAbilityEx, (orv::LldScannerAbility * record), (record))

extern "C" int ORV_STDCALL SetScanParameter(LldScanParameter* record) {
    if (!g_scanner) return 0;
    // During a batch the call reports success without reading the record or taking the lock; the
    // pages that follow keep the parameters already set.
    if (BatchActive()) return 1;
    return Locked("SetScanParameter", [&](CGenericScanner& scanner) { return scanner.SetScanParameter(record); });
}

extern "C" int ORV_STDCALL GetADFStatus(uint8_t* status) {
    if (!g_scanner) return 0;
    // During a batch the answer is a fixed 1, and no command goes to the unit for it.
    if (BatchActive()) {
        *status = 1;
        return 1;
    }
    return Locked("GetADFStatus", [&](CGenericScanner& scanner) { return scanner.GetADFStatus(status); });
}

/* StartScan: takes the lock and keeps it, failed or not, until StopScan. */
extern "C" int ORV_STDCALL StartScan() {
    if (!g_scanner) return 0;
    // A later page of a running batch needs no new start. The lock is still the one taken for the
    // first page, since StopScan keeps it between pages.
    if (BatchActive()) return 1;
    InterlockedExchange(&g_scanStarted, 1);
    // A second start on the thread that keeps the lock takes it no second
    // time: one StopScan must give it back.
    if (!ThisThreadHoldsTheScanLock()) {
        if (!Lock("StartScan")) return 0;
        // Recorded only once the lock is held, so a start that failed to get it leaves no owner
        // behind.
        InterlockedExchange(&g_scanLockThread, LONG(GetCurrentThreadId()));
    }
    InterlockedExchange(&g_Shared.ScanInProgress, 1);
    // A failed start takes back only the progress flag. The caller must still call StopScan, or
    // the mutex stays held and locked calls from elsewhere cannot get in.
    if (Guarded("StartScan", [] { return g_scanner->StartScan(); })) return 1;
    InterlockedExchange(&g_Shared.ScanInProgress, 0);
    return 0;
}

extern "C" int ORV_STDCALL ReadScan(uint32_t first, uint8_t* buffer, uint32_t count) {
    // No lock is taken here, as StartScan already keeps it for the whole scan. The flag refuses
    // reads made before the first StartScan of the process.
    if (!g_scanner || !g_scanStarted) return 0;
    return Guarded("ReadScan", [&] { return g_scanner->ReadScan(first, buffer, count); });
}

extern "C" int ORV_STDCALL ReadScanEx(void* record) {
    if (!g_scanner || !g_scanStarted) return 0;
    return Guarded("ReadScanEx", [&] { return g_scanner->ReadScanEx(record); });
}

/* StopScan: ends a page of a batch, or the scan, releasing the lock StartScan kept. */
extern "C" int ORV_STDCALL StopScan() {
    if (!g_scanner) return 0;
    // Ending a page can also end the batch, so BatchActive is asked a second time afterwards. If
    // the batch goes on and was not cancelled, the call returns with the lock and the scan kept
    // for the next page. Otherwise, or when EndBatchPage threw, control falls through to the full
    // stop below.
    if (BatchActive()) {
        const int ended = Guarded("StopScan", [] {
            g_scanner->EndBatchPage();
            return 1;
        });
        if (ended && BatchActive() && !g_scanner->IsCancelled()) return 1;
    }
    const int result = Guarded("StopScan", [] { return g_scanner->StopScan(); });
    // The lock goes back only after the scanner has stopped, and whatever StopScan answered, so a
    // failed stop does not keep others out.
    ReleaseScanLock("StopScan");
    return result;
}

KESTREL_LOCKED(GetPinStatus, (uint8_t * status), (status))

extern "C" int ORV_STDCALL SetGammaTable(const uint8_t* table, uint32_t channel, uint32_t size) {
    if (!g_scanner) return 0;
    if (BatchActive()) return 1;
    return Locked("SetGammaTable", [&](CGenericScanner& scanner) {
        // Only the low byte names the channel: 0x103 arrives as 3.
        return scanner.SetGammaTable(table, channel & 0xFF, size);
    });
}

KESTREL_LOCKED(DoCalibration, (uint32_t a, uint32_t b, uint32_t c), (a, b, c))
KESTREL_LOCKED(SetSpeedMode, (uint32_t flag), (flag))

/* TerminateDriver: the object's own end stops a running scan; the lock that scan kept is given back. */
extern "C" int ORV_STDCALL TerminateDriver() {
    if (g_scanner) {
        // Guarded, so that an exception in the scanner's own ending does not skip the deletion and
        // the release of the lock that follow.
        Guarded("TerminateDriver", [] { return g_scanner->TerminateDriver(); });
        delete g_scanner;
    }
    g_scanner = nullptr;
    // Needed when the caller ends the driver without StopScan. A thread that keeps no scan lock
    // skips this, as it has nothing to give back.
    if (ThisThreadHoldsTheScanLock()) ReleaseScanLock("TerminateDriver");
    return 1;
}

// Each entry needs a member of the same name reachable through CGenericScanner. Some, such as
// ReadFlashRAMData, are not declared there and come from CScannerDevice.
KESTREL_LOCKED(ReadFlashRAMData, (uint8_t * buffer, uint32_t size, uint32_t mode), (buffer, size, mode))
KESTREL_LOCKED(ReadFlashRAMInfo, (void* record), (record))
KESTREL_LOCKED(WriteFlashRAMData, (const uint8_t* data, uint32_t size, uint32_t mode), (data, size, mode))
KESTREL_LOCKED(ReadNVMData, (orv::NvmData * record), (record))
KESTREL_LOCKED(GetBackImageInfo, (orv::BackImageInfo * record), (record))
KESTREL_LOCKED(GetColorMatrix, (void* matrix), (matrix))
KESTREL_LOCKED(GetBackImage, (uint8_t * buffer, uint32_t size), (buffer, size))
KESTREL_LOCKED(GetLCD_String, (void* text, uint8_t* length), (text, length))
KESTREL_LOCKED(SetLCD_String, (void* text, uint32_t size), (text, size))
KESTREL_LOCKED(GetPaperSize, (uint16_t * size), (size))

/* GetScannerStatus: the API's last error wins over the device's status; 2000 reads 150. */
extern "C" int ORV_STDCALL GetScannerStatus(uint8_t* ppAddress, uint8_t* ppType, uint8_t* scanMode,
                                            uint8_t* errorCode) {
    const int32_t last = LastDriverError();
    // The result is a single byte. A lock timeout is mapped on its own because 2000 cut to its low
    // byte would read 208; another error keeps its low byte, so 250 stays 250. On this path only
    // errorCode is written, and the address, type and scan mode keep the caller's values.
    if (last != 0) {
        *errorCode = static_cast<uint8_t>(last == kErrLockTimeout ? kErrLockTimeoutReported : last & 0xFF);
        return 1;
    }
    if (!g_scanner) return 0;
    // Runs without the mutex, so the status can be asked while a scan keeps the lock.
    return Guarded("GetScannerStatus",
                   [&] { return g_scanner->GetScannerStatus(ppAddress, ppType, scanMode, errorCode); });
}

KESTREL_LOCKED(WriteNVMData, (const orv::NvmData* record), (record))
KESTREL_LOCKED(DetectOtherAccessories, (uint8_t * buffer, uint32_t size), (buffer, size))
KESTREL_LOCKED(SetColorMatrix, (void* matrix), (matrix))
KESTREL_LOCKED(LampOn, (), ())
KESTREL_LOCKED(LampOff, (), ())
KESTREL_LOCKED(FlatbedTransLightSwitch, (uint32_t on), (on))

extern "C" int ORV_STDCALL GetScannerStatusEx(uint8_t* ppAddress, uint8_t* ppType, uint8_t* scanMode,
                                              int32_t* errorCode) {
    const int32_t last = LastDriverError();
    // The output has 32 bits here, so the number is passed on whole, a lock timeout included. The
    // other outputs are again left unwritten.
    if (last != 0) {
        *errorCode = last;
        return 1;
    }
    if (!g_scanner) return 0;
    return Guarded("GetScannerStatusEx",
                   [&] { return g_scanner->GetScannerStatusEx(ppAddress, ppType, scanMode, errorCode); });
}

// SetPowerOffTime passes on only the low 16 bits, so 65537 arrives as 1, while SetPowerSaveTime
// hands over the full value.
KESTREL_LOCKED(SetPowerSaveTime, (uint32_t time), (time))
KESTREL_LOCKED(SetPowerOffTime, (uint32_t time), (time & 0xFFFF))
KESTREL_LOCKED(SendAsicRegister, (uint32_t a, uint32_t b), (a, b))
KESTREL_LOCKED(ResetPushButton, (), ())
KESTREL_LOCKED(ReadPushButton, (orv::ButtonStatus * status), (status))
KESTREL_LOCKED(CheckPushButton, (void* record), (record))
KESTREL_LOCKED(InitialButton, (orv::ButtonInfo * info), (info))
KESTREL_LOCKED(TuneScanLength, (uint32_t a, uint32_t b, uint32_t c), (a, b, c))
KESTREL_LOCKED(SwitchStrip, (uint32_t value), (value))
KESTREL_UNLOCKED(GetEOPStatus, (), ())
KESTREL_LOCKED(SetPrintPortMode, (uint32_t mode), (mode))
KESTREL_LOCKED(SendRawDataControl, (const uint8_t* block), (block))
KESTREL_LOCKED(InitializeNVM, (const orv::NvmData* record), (record))
KESTREL_LOCKED(TestNVM, (), ())
KESTREL_LOCKED(ShadingCalibration, (uint32_t value), (value))
KESTREL_LOCKED(GetLightStatus, (uint8_t * status), (status))
KESTREL_LOCKED(TruncateScanLength, (uint32_t value), (value))
KESTREL_UNLOCKED(GetEOPStatusEx, (void* record), (record))
KESTREL_UNLOCKED(SlowDownScanSpeed, (), ())
KESTREL_UNLOCKED(SetGamma16BitTable, (const uint16_t* table, uint32_t channel, uint32_t size), (table, channel, size))
KESTREL_LOCKED(GetRawDataInfo, (void* record), (record))
KESTREL_LOCKED(DoHousekeeping, (uint32_t value), (value))
KESTREL_LOCKED(SendEdgeData, (const uint16_t* record, uint32_t kind), (record, kind))
KESTREL_UNLOCKED(SetMemberOfStructure, (uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e), (a, b, c, d, e))
KESTREL_LOCKED(ReadLcdInformation, (void* record), (record))
KESTREL_LOCKED(ReadAppList, (void* record), (record))
KESTREL_LOCKED(SendAppList, (void* record), (record))
KESTREL_LOCKED(SendApplistAndCheckSum, (uint32_t length, const uint8_t* data), (length, data))
KESTREL_LOCKED(SendApplistKey, (), ())
KESTREL_LOCKED(DetectFirmwareStatus, (void* record), (record))
KESTREL_LOCKED(DoCancel, (), ())
KESTREL_LOCKED(DownLoadFirmware, (void* record), (record))
KESTREL_UNLOCKED(SpeedUpScanSpeed, (), ())
KESTREL_LOCKED(SetControlPanelParm, (uint32_t a, uint32_t b), (a, b))
KESTREL_LOCKED(GetControlPanelParm, (uint32_t index, uint8_t* value), (index, value))
KESTREL_LOCKED(WriteAsicRegister, (uint32_t a, uint32_t b), (a, b))
KESTREL_LOCKED(ReadAsicRegister, (uint32_t reg, uint8_t* value), (reg, value))
KESTREL_LOCKED(DoPaperFeed, (), ())
KESTREL_LOCKED(SetConvolution, (uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f),
               (a, b, c, d, e, f))
KESTREL_LOCKED(ReadCaliFormat, (void* record), (record))
KESTREL_LOCKED(ReadPRNURaw, (uint8_t * buffer, uint32_t* length), (buffer, length))
KESTREL_LOCKED(SaveFirmDebug, (), ())
KESTREL_LOCKED(SetPosition, (const uint8_t* code), (code))
KESTREL_UNLOCKED(SendRegisterInfoStatus, (const uint8_t* request), (request))
KESTREL_LOCKED(SendPrintableArea, (void* record), (record))
KESTREL_LOCKED(SetSimulatePushButton, (const uint8_t* request), (request))
KESTREL_LOCKED(SendButtonID, (uint32_t value), (value))
KESTREL_LOCKED(GetLCDText, (void* record), (record))
KESTREL_LOCKED(GetBackgroundRaster, (uint8_t * buffer, uint32_t length), (buffer, length))

/* Entry point: count the process in and open (or create) the API mutex. */
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            // Opened before the guarded step, so that a failure to make the mutex can be logged.
            orv::OpenInfoLog(instance);
            InterlockedIncrement(&g_Shared.AttachCount);
            g_apiMutex = nullptr;
            // A result of 0 makes Windows refuse to load the library. It then calls this function
            // with DLL_PROCESS_DETACH, which takes back the count added above; deleting the still
            // null mutex pointer does nothing.
            return Guarded("DllMain", [] {
                g_apiMutex = new CApiMutex(kApiMutexName);
                return TRUE;
            });
        case DLL_PROCESS_DETACH:
            // Undoes the attach in reverse, with the log closed last. Stopping a scan and deleting
            // the scanner belong to TerminateDriver, which a caller must use before unloading the
            // library.
            InterlockedDecrement(&g_Shared.AttachCount);
            delete g_apiMutex;
            g_apiMutex = nullptr;
            orv::CloseInfoLog();
            return TRUE;
        default:
            return TRUE;
    }
}
