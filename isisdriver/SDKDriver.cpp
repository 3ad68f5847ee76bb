// SDK_DRIVERC: construction, destruction, the three life-cycle steps with the
// loading of the ISIS core, and the STI device questions.
#include "SDKDriver.h"

#include <cstring>
#include <new>

#include "BaseDriverCallBack.h"
#include "CoreChoiceCache.h"
#include "DriverModuleUse.h"
#include "InfoLog.h"
#include "ModuleInstance.h"
#include "OrvSDKDriverC.h"
#include "SourceName.h"
#include "orv/IsisErrors.h"

namespace orv::pxn {

using namespace isis;

namespace {
// Taking the pointer by reference lets it be nulled after the release, so a repeated call does
// nothing and later null tests see that the interface is gone.
template <typename T>
void ReleaseAndClear(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

// Whatever the core's HRESULT, the driver reports a missing interface.
int IsisCodeFromCoreHresult(HRESULT) { return kBadArgument; }

// The Japanese texts are the system's own; the log receives them as UTF-8
// bytes (the source's encoding), as it receives every text.
void LogClassMissing(HRESULT hr) {
    LogError("magpie.dllからクラスが取得できませんでした。0x%x %s %d", static_cast<unsigned>(hr), ORV_SOURCE_FILE, __LINE__);
}

// One of the core's interfaces into *slot, releasing the earlier one; 0 or
// the ISIS code of a missing interface (logged).
template <typename T>
int QueryCore(IISISCore* core, REFIID iid, T** slot) {
    // The earlier interface goes first, so after a failure the slot is null and does not still
    // hold the old one.
    ReleaseAndClear(*slot);
    const HRESULT hr = core->QueryInterface(iid, reinterpret_cast<void**>(slot));
    // A success code with a null pointer counts as a missing interface too, so callers may use the
    // slot whenever kOk comes back.
    if (SUCCEEDED(hr) && *slot) return kOk;
    *slot = nullptr;
    LogClassMissing(hr);
    return IsisCodeFromCoreHresult(hr);
}
}  // namespace

SDK_DRIVERC::SDK_DRIVERC() {
    AcquireDriverModuleUse();  // the module's log, opened by the first driver object
    LogInfo("Loaded");
    LogTrace("SDK_DRIVERC::SDK_DRIVERC() start");
    m_bCancelRequested = 0;
    m_bStopRequested = 0;
    m_bBatch = 0;
    m_dwDialogState[0] = m_dwDialogState[1] = 0;
    m_PixProfileLib.load();  // without it the profile calls answer their defaults
    LogTrace("SDK_DRIVERC::SDK_DRIVERC() end");
}

SDK_DRIVERC::~SDK_DRIVERC() {
    LogTrace("SDK_DRIVERC::~SDK_DRIVERC() start");
    // All four core interfaces are released before the library is unloaded, because their code
    // lives in magpie.dll and a Release after the unload would call into unmapped memory.
    ReleaseAndClear(m_isis);
    ReleaseAndClear(m_tagHook);
    ReleaseAndClear(m_scan);
    ReleaseAndClear(m_uiHook);
    if (m_ScanCtrlDll) {
        const int32_t hr = m_ScanCtrlDll->unload();
        if (hr < 0) LogError("m_ScanCtrlDll->unload error 0x%x", static_cast<unsigned>(hr));
        m_ScanCtrlDll.reset();
    }
    const int32_t hr = m_PixProfileLib.unload();
    if (hr < 0) LogError("m_PixProfileLib.unload() error 0x%x", static_cast<unsigned>(hr));
    LogTrace("SDK_DRIVERC::~SDK_DRIVERC() end");
    LogInfo("Unloaded");
    ReleaseDriverModuleUse();  // closed by the last one
    // The core received this pointer in NewDriver, so it must stay valid until the core's
    // interfaces have been released above.
    delete m_callBack;  // after the log is closed
    m_callBack = nullptr;
}

// Loads the library, creates the core and fetches its scan interface, in that order, since each
// step needs the one before. It returns an ISIS code and does not throw; NewDriver logs that code
// and goes on.
int SDK_DRIVERC::create_isis_core() {
    LogTrace("SDK_DRIVERC::create_isis_core() start");
    m_ScanCtrlDll.reset(new (std::nothrow) CScanCtrlDll());
    if (!m_ScanCtrlDll) {
        LogTrace("memory error %s %d", ORV_SOURCE_FILE, __LINE__);
        return kOutOfMemory;
    }
    int32_t hr = m_ScanCtrlDll->load();
    if (hr < 0) {
        m_ScanCtrlDll.reset();
        LogError("magpie.dllが見つかりません。0x%x %s %d", static_cast<unsigned>(hr), ORV_SOURCE_FILE, __LINE__);
        return kBadArgument;
    }
    IISISCore* core = nullptr;
    hr = m_ScanCtrlDll->create(&core);
    if (FAILED(hr)) {
        // No core came out of the library, so the holder is dropped here and the destructor finds
        // nothing to unload.
        m_ScanCtrlDll.reset();
        LogClassMissing(hr);
        return IsisCodeFromCoreHresult(hr);
    }
    ReleaseAndClear(m_isis);
    m_isis = core;
    // The create call can succeed and still leave the pointer null; this is reported as out of
    // memory.
    if (!m_isis) {
        LogError("error out of memory %s %d", ORV_SOURCE_FILE, __LINE__);
        return kOutOfMemory;
    }
    // When this query fails m_isis stays set. NewDriver then still goes through the core, while
    // the scan steps find m_scan null and treat the core as missing.
    const int rc = QueryCore(m_isis, IID_IOrvScanCtrlEx, &m_scan);
    if (rc != kOk) return rc;
    LogTrace("SDK_DRIVERC::create_isis_core() end");
    return kOk;
}

// Does not throw the core's error codes: a failed core is logged, and the kit's own start-up runs
// instead. The failure reaches the kit later, when StartDriver finds m_isis null and throws
// kEmptyEntry.
void SDK_DRIVERC::NewDriver() {
    LogTrace("SDK_DRIVERC::NewDriver() start");
    const int rc = create_isis_core();
    if (rc != kOk) LogError("create_isis_core error %d", rc);
    delete m_callBack;
    // The call-back object must exist before the core's NewDriver, which takes it as its way back
    // into the kit.
    m_callBack = new (std::nothrow) COrvSDKDriverC(this);
    if (!m_callBack) LogError("memory error %s %d", ORV_SOURCE_FILE, __LINE__);
    if (m_isis) {
        // The invoker lives on the stack, so it is valid for this one call; StartDriver and
        // EndDriver each make their own.
        CBaseDriverCallBack invoker(this);
        const int result = m_isis->NewDriver(m_callBack, &invoker);
        if (result != kOk) {
            invoker.NewDriver();  // the kit's own start-up runs once in any case
            LogError("m_isis->NewDriver() error %d", result);
        }
    } else {
        LogTrace("m_isis is NULL in SDK_DRIVERC::NewDriver()");
        LogTrace("SDKBaseClassC::NewDriver() start");
        SDKBaseClassC::NewDriver();
        LogTrace("SDKBaseClassC::NewDriver() end");
    }
    LogTrace("SDK_DRIVERC::NewDriver() end");
}

// Unlike NewDriver and EndDriver, this step throws the ISIS code of a failure. The two hook
// interfaces are fetched only after the core has started.
void SDK_DRIVERC::StartDriver() {
    LogTrace("SDK_DRIVERC::StartDriver() start");
    if (!m_isis) throw static_cast<int>(kEmptyEntry);
    CBaseDriverCallBack invoker(this);
    const int rc = m_isis->StartDriver(&invoker);
    if (rc != kOk) {
        LogError("m_isis->StartDriver() error %d", rc);
        throw rc;
    }
    // The braced list is filled before the loop looks at a result, so the tag hook is queried even
    // when the UI hook failed. The first failure in list order is the one thrown.
    for (int hook : {QueryCore(m_isis, IID_IOrvUIHook, &m_uiHook), QueryCore(m_isis, IID_IOrvTagHook, &m_tagHook)})
        if (hook != kOk) throw hook;
    LogTrace("SDK_DRIVERC::StartDriver() end");
}

void SDK_DRIVERC::EndDriver() {
    LogTrace("SDK_DRIVERC::EndDriver() start");
    LogTrace("ScanAheadClearInternal() start");
    // The scan-ahead state is cleared before the core or the kit ends the driver, whichever branch
    // follows.
    ScanAheadClearInternal();
    LogTrace("ScanAheadClearInternal() end");
    if (m_isis) {
        CBaseDriverCallBack invoker(this);
        const int rc = m_isis->EndDriver(&invoker);
        // A failure at the end is only logged, so closing the driver goes on. The kit's EndDriver
        // is called directly only in the branch without a core.
        if (rc != kOk) LogError("m_isis->EndDriver() error %d", rc);
    } else {
        LogTrace("m_isis is NULL in SDK_DRIVERC::EndDriver()");
        LogTrace("SDKBaseClassC::EndDriver() start");
        SDKBaseClassC::EndDriver();
        LogTrace("SDKBaseClassC::EndDriver() end");
    }
    LogTrace("SDK_DRIVERC::EndDriver() end");
}

BYTE SDK_DRIVERC::MatchSTI(const char* stiName) {
    if (!m_isis) {
        LogTrace("m_isis is NULL in MatchSTI()");
        return FALSE;
    }
    return m_isis->MatchSTI(stiName) ? TRUE : FALSE;
}

// Once the kit has listed its devices, the first name is brought in line with the core before the
// kit counts. A failure to get the scanner information is logged and leaves info null, which makes
// change return at once, so the kit's count is still the answer.
int SDK_DRIVERC::CountStiDevices() {
    if (m_bStiListed) {
        IOrvScannerInformation* info = nullptr;
        if (!m_isis) {
            LogError("error %d %s %d", kEmptyEntry, ORV_SOURCE_FILE, __LINE__);
        } else {
            const int rc = m_isis->GetScannerInformationObject(&info);
            if (rc != kOk) {
                LogError("error %d %s %d", rc, ORV_SOURCE_FILE, __LINE__);
                info = nullptr;
            }
        }
        ScsiIoTypeSTI2::change(this, info);
        // Released only after change has copied the name and key out of the object.
        if (info) info->Release();
    }
    return SDKDriverBaseC::CountStiDevices();
}

BYTE SDK_DRIVERC::IsFlatbedProfile() { return m_isis && m_isis->IsFlatbedProfile() ? TRUE : FALSE; }

void SDK_DRIVERC::ResetSideLists() { m_driverTags.ResetSideLists(); }

// Rewrites entry 0 only when the list holds exactly one entry, that entry has a name, and the name
// differs from the core's. With two or more entries the list is left as it is, because nothing
// here tells which one belongs to the core's scanner.
void ScsiIoTypeSTI2::change(kit::SDKDevC* device, IOrvScannerInformation* info) {
    LogTrace("ScsiIoTypeSTI2::change() start");
    if (!info) {
        LogTrace("ScsiIoTypeSTI2::change() end(1)");
        return;
    }
    if (device->STIDeviceNames.size() > 1) {
        LogTrace("ScsiIoTypeSTI2::change() end(2)");
        return;
    }
    if (device->STIDeviceNames.empty()) {
        LogTrace("ScsiIoTypeSTI2::change() end(4)");
        return;
    }
    kit::STIDeviceNameC& first = device->STIDeviceNames[0];
    if (!first.szName[0]) {
        LogTrace("ScsiIoTypeSTI2::change() end(5)");
        return;
    }
    const char* stiName = info->GetStiDeviceName();
    // A null name from the core skips the comparison but not the rest: the old name is then kept,
    // while the device key may still be replaced.
    if (stiName && std::strcmp(first.szName, stiName) == 0) {
        LogTrace("ScsiIoTypeSTI2::change() end(6)");
        return;
    }
    LogTrace("change STIDeviceNames[0] start");
    if (stiName && *stiName) lstrcpynA(first.szName, stiName, sizeof first.szName);
    const wchar_t* key = info->GetDeviceKey();
    // The limit counts characters, not bytes, so the size of the wide buffer is divided by that of
    // one element. lstrcpyn cuts a longer key and ends it with a null.
    if (key && *key) lstrcpynW(first.szDeviceKey, key, sizeof first.szDeviceKey / sizeof first.szDeviceKey[0]);
    LogTrace("change end");
    LogTrace("ScsiIoTypeSTI2::change() end");
}

// Finds the longest side in the core's page list, by width when across is true and by length
// otherwise. It returns false without touching inches when there is no tag hook, no list or no
// usable entry.
bool SDK_DRIVERC::LargestAreaInch(bool across, kit::Rational* inches) {
    if (!m_tagHook || !inches) return false;
    HeldRef<IEnumPageSize> list;
    if (m_tagHook->GetPageSizeList(&list.p) != 0 || !list.p) return false;
    bool found = false;
    const int count = list.p->GetCount();
    for (int i = 0; i < count; ++i) {
        // a side is packed as denominator << 16 | numerator (inches)
        const uint32_t packed = static_cast<uint32_t>(across ? list.p->GetWidth(i) : list.p->GetLength(i));
        // For example 0x00020011 is 17 over 2, or 8.5 inches. The 64-bit type keeps the products
        // below from overflowing, as two 16-bit values can multiply to more than an int32_t holds.
        const int64_t n = packed & 0xFFFFu, d = packed >> 16;
        // A side with a zero part is no usable length, and a zero denominator would upset the
        // comparison, so the entry is skipped.
        if (n == 0 || d == 0) continue;
        // Fractions are compared by cross-multiplying, without rounding: with 17/2 held, 11/1
        // gives 11 * 2 = 22 against 17 * 1 = 17 and replaces it. The test of found comes first, so
        // the caller's initial value is not read.
        if (!found || n * inches->denominator > static_cast<int64_t>(inches->numerator) * d) {
            *inches = kit::Rational{static_cast<int32_t>(n), static_cast<int32_t>(d)};
            found = true;
        }
    }
    return found;
}

}  // namespace orv::pxn
