/*
 * Caches what the detection found out about the scanner in one record and hands out its texts
 * under m_lock. On a device change Refresh detects again, replaces the record, has the driver
 * module open STI anew and lets Change tell the core and the driver which document place applies.
 * m_monitorLock guards the monitor pointer and m_driverLock the interfaces borrowed from the
 * driver module. Refresh enters m_driverLock while it holds m_lock, so a call run through
 * WithDriver must not wait for m_lock.
 */
#include "ScannerInformation.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <new>

#include "CriticalSectionLock.h"
#include "CoreInterfaces.h"
#include "InfoLog.h"
#include "ScannerDetection.h"
#include "ScannerNames.h"
#include "StiCtrl.h"
#include "orv/HResultMap.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"
#include "orv/OrvPxnDriver.h"
#include "SourceName.h"

namespace orv::core {

namespace {

int g_simulation = 0;
std::string g_feederDriverName;

constexpr int kTranslateBytes = 256;  // the driver module's text service buffer
// Told to the windows titled with the old full name when the device changed.
constexpr UINT kNameChangedMessage = WM_APP + 1;
// SetDocumentPlace's argument and the matching tag 2177 value.
constexpr int kPlaceAutomatic = 0;
constexpr int kPlaceFeeder = 3;
constexpr LONG kTagPlaceAutomatic = 0;
constexpr LONG kTagPlaceFeeder = 2;

}  // namespace

int SimulationValue() { return g_simulation; }
// The reference leads to the process-wide string: a caller that needs the name past the next
// SetSimulation has to copy it.
const std::string& SimulatedFeederDriverName() { return g_feederDriverName; }
void SetSimulation(int value, const std::string& feederDriverName) {
    g_simulation = value;
    // Keeps at most 127 bytes; a shorter or empty name is taken whole.
    g_feederDriverName = feederDriverName.substr(0, 127);
}

// Until Fill runs every text is empty, so no flatbed and no feeder are reported. The count starts
// at 1, which is the creator's reference.
COrvScannerInformation::COrvScannerInformation() {
    memset(&m_info, 0, sizeof(m_info));
    m_info.size = kScannerInfoSize;
    InitializeCriticalSection(&m_lock);
    InitializeCriticalSection(&m_monitorLock);
    InitializeCriticalSection(&m_driverLock);
}

COrvScannerInformation::~COrvScannerInformation() {
    // Must come before the locks are deleted, since it enters two of them.
    StopSti();
    DeleteCriticalSection(&m_driverLock);
    DeleteCriticalSection(&m_monitorLock);
    DeleteCriticalSection(&m_lock);
}

HRESULT STDMETHODCALLTYPE COrvScannerInformation::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOrvScannerInformation)) return E_NOINTERFACE;
    *out = static_cast<IOrvScannerInformation*>(this);
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE COrvScannerInformation::AddRef() { return InterlockedIncrement(&m_ref); }

ULONG STDMETHODCALLTYPE COrvScannerInformation::Release() {
    // The count goes into a local because the object may be deleted before the return.
    LONG left = InterlockedDecrement(&m_ref);
    if (left == 0) Destroy();
    return left;
}

void STDMETHODCALLTYPE COrvScannerInformation::Destroy() { delete this; }

using CLockScope = CriticalSectionLock;

// The pointer leads into the record, not to a copy, and the lock ends with the call: a later
// Refresh replaces the text behind it. The other getters that return a pointer work the same way.
const char* STDMETHODCALLTYPE COrvScannerInformation::GetFullName() {
    CLockScope scope(m_lock);
    return m_info.full_name;
}

char* STDMETHODCALLTYPE COrvScannerInformation::CopyName(char* buffer, int length) {
    if (buffer == nullptr || length <= 0) return buffer;
    CLockScope scope(m_lock);
    // Cuts a long name and still terminates it: a length of 8 leaves room for 7 characters.
    snprintf(buffer, length, "%s", m_info.name_with_flatbed);
    return buffer;
}

const char* STDMETHODCALLTYPE COrvScannerInformation::GetFeederDriverName() {
    CLockScope scope(m_lock);
    return m_info.feeder_driver_name;
}

std::string COrvScannerInformation::NameOnNone() {
    CLockScope scope(m_lock);
    return std::string(m_info.name_on_none, strnlen(m_info.name_on_none, sizeof m_info.name_on_none));
}

const char* STDMETHODCALLTYPE COrvScannerInformation::GetFeederScannerName() {
    CLockScope scope(m_lock);
    return m_info.feeder_scanner_name;
}

const char* STDMETHODCALLTYPE COrvScannerInformation::GetFlatbedName() {
    CLockScope scope(m_lock);
    return m_info.flatbed_sti_name;
}

const char* STDMETHODCALLTYPE COrvScannerInformation::GetStiDeviceName() {
    CLockScope scope(m_lock);
    return m_info.flatbed_sti_name;
}

const wchar_t* STDMETHODCALLTYPE COrvScannerInformation::GetDeviceKey() {
    CLockScope scope(m_lock);
    return m_info.device_key;
}

// There is no separate flag: an empty name is what says that no flatbed was found, and Change
// decides by the same test.
BOOL STDMETHODCALLTYPE COrvScannerInformation::IsFlatbedPresent() {
    CLockScope scope(m_lock);
    return m_info.flatbed_sti_name[0] != '\0';
}

BOOL STDMETHODCALLTYPE COrvScannerInformation::IsFeederConnected() {
    CLockScope scope(m_lock);
    return m_info.feeder_usb_name[0] != '\0';
}

std::string COrvScannerInformation::FeederUsbName() {
    CLockScope scope(m_lock);
    return m_info.feeder_usb_name;
}

int COrvScannerInformation::Fill(bool simulated) {
    ORVSCANNERINFO info;
    memset(&info, 0, sizeof(info));
    info.size = kScannerInfoSize;
    info.simulation = simulated ? 1 : 0;
    // Detects into a local record without the lock, so readers are not held up meanwhile. The
    // result is stored even on failure, together with the error code returned.
    const HRESULT hr = GetScannerInformationRecord(&info);
    CLockScope scope(m_lock);
    m_info = info;
    if (FAILED(hr)) {
        LogError("GetScannerInformation error 0x%x", static_cast<unsigned>(hr));
        return IsisErrorFromHresultCore(hr);
    }
    return 0;
}

int COrvScannerInformation::InitLive() { return Fill(false); }

int COrvScannerInformation::InitSimulated() { return Fill(true); }

// Both pointers change under one lock, so WithDriver never pairs one driver's STI interface with
// another's core.
void COrvScannerInformation::Attach(IOrvPxnSti* sti, IISIS* owner) {
    CLockScope scope(m_driverLock);
    m_sti = sti;
    m_owner = owner;
}

// The pointer is not counted here. The monitor adds its reference while inside its own owner lock,
// which uninit also takes, so StopSti cannot finish between the two.
IISIS* COrvScannerInformation::Owner() {
    CLockScope scope(m_driverLock);
    return m_owner;
}

int COrvScannerInformation::StartSti(IOrvPxnSti* sti, IISIS* owner) {
    StopSti();
    // Attached before the monitor runs: a change that found no core would be dropped.
    Attach(sti, owner);
    CStiCtrl* monitor = new (std::nothrow) CStiCtrl();
    if (monitor == nullptr) return isis::kOutOfMemory;
    {
        CLockScope scope(m_monitorLock);
        m_monitor = monitor;
    }
    // When this fails the monitor stays in m_monitor, and the next StopSti or the destructor frees
    // it.
    int result = monitor->Init(this);
    if (result != 0) LogError("error %d %s %d", result, ORV_SOURCE_NAME, __LINE__);
    return result;
}

void COrvScannerInformation::Refresh() {
    CLockScope scope(m_lock);
    // Kept because the window search at the end needs the title from before the record is
    // replaced.
    const ORVSCANNERINFO old = m_info;
    ORVSCANNERINFO fresh;
    memset(&fresh, 0, sizeof(fresh));
    fresh.size = kScannerInfoSize;
    const HRESULT hr = GetScannerInformationRecord(&fresh);
    if (FAILED(hr)) {
        LogError("error 0x%x %s %d", static_cast<unsigned>(hr), "OrvScannerInformation", __LINE__);
        // A failed detection leaves a blank record with only the message as full name. Its empty
        // feeder name leads to the disconnected branch below, so it is stored like any other
        // result.
        memset(&fresh, 0, sizeof(fresh));
        fresh.size = kScannerInfoSize;
        PutText(fresh.full_name, sizeof(fresh.full_name), TranslateNotConnected());
    }

    // Decides whether the new record counts as a change. No feeder now, or another device key,
    // always does. With equal keys it depends on the old feeder name: if that was empty the feeder
    // has just come back, otherwise the method returns and STI is left alone. Two empty keys are
    // equal too, so a feeder without a flatbed that stays connected ends here.
    if (fresh.feeder_usb_name[0] == '\0') {
        LogTrace("Feeder is disconnected.");
    } else {
        const bool connected = fresh.device_key[0] != L'\0';
        if (wcscmp(fresh.device_key, m_info.device_key) != 0) {
            LogTrace("Flatbed is %s.", connected ? "connected" : "disconnected");
            LogTrace("Feeder Name is %s", fresh.feeder_scanner_name);
        } else if (m_info.feeder_usb_name[0] != '\0') {
            return;  // nothing has changed
        } else {
            LogTrace("Flatbed is %s(1).", connected ? "connected" : "disconnected");
            LogTrace("Feeder Name is %s(1)", fresh.feeder_scanner_name);
        }
    }
    // Stored before the calls below because Change reads the flatbed name from m_info. Change
    // enters m_lock again, which a critical section allows on the same thread.
    m_info = fresh;

    WithDriver([](IOrvPxnSti* sti, IISIS*) { sti->InitSTI(nullptr); });
    Change();
    // The driver's own windows carry its old name; they rebuild themselves on
    // this message. A window without a title is none of them.
    if (old.full_name[0] != '\0') {
        HWND window = FindWindowA(nullptr, old.full_name);
        // Posted rather than sent: this thread still holds m_lock, and a window thread waiting in
        // a getter could not answer.
        if (window) PostMessageA(window, kNameChangedMessage, 0, 0);
    }
}

void COrvScannerInformation::Change() {
    CLockScope scope(m_lock);
    const bool flatbed = m_info.flatbed_sti_name[0] != '\0';
    WithDriver([flatbed](IOrvPxnSti* sti, IISIS* owner) {
        // The core and the driver number the feeder differently: without a flatbed the core gets 3
        // and the tag 2, with one both get 0.
        if (owner) owner->SetDocumentPlace(flatbed ? kPlaceAutomatic : kPlaceFeeder);
        IOrvPxnDriver* driver = nullptr;
        if (SUCCEEDED(sti->QueryInterface(IID_IOrvPxnDriver, reinterpret_cast<void**>(&driver))) && driver) {
            driver->DrvSend(isis::PIX_TAG_SET_LONG, isis::TAG_DOCUMENT_PLACE,
                            flatbed ? kTagPlaceAutomatic : kTagPlaceFeeder);
            driver->Release();
        }
    });
}

std::string COrvScannerInformation::TranslateNotConnected() {
    char text[kTranslateBytes] = {};
    PutText(text, sizeof(text), "Feeder is not connected");
    // Copied before the service is asked, so the English text remains when no driver is attached,
    // the interface is missing or no translation comes back.
    std::string out = text;
    WithDriver([&](IOrvPxnSti* sti, IISIS*) {
        IOrvPxnServices* services = nullptr;
        if (FAILED(sti->QueryInterface(IID_IOrvPxnServices, reinterpret_cast<void**>(&services))) || !services) return;
        const char* translated = services->TranslateText(text, sizeof(text));
        if (translated) out.assign(translated, strnlen(translated, sizeof(text)));
        services->Release();
    });
    return out;
}

void COrvScannerInformation::SetScanning(bool scanning) {
    // The monitor's change takes this record's lock inside its own: the
    // monitor is told outside it. It lives until StopSti, which no batch overlaps.
    CStiCtrl* monitor = nullptr;
    {
        CLockScope scope(m_monitorLock);
        monitor = m_monitor;
    }
    if (monitor) monitor->SetScanning(scanning);
}

// A change holds the lock of the record while it works in the devices, for
// as long as the unit takes: the monitor is stopped outside that lock.
bool COrvScannerInformation::StopSti() {
    // First of all: a change that outlives the stop calls nothing more in the
    // driver module, which may free its objects once its driver has ended.
    Attach(nullptr, nullptr);
    CStiCtrl* monitor = nullptr;
    {
        CLockScope scope(m_monitorLock);
        monitor = m_monitor;
        // Taken out under the lock, so a second call, such as the destructor's, finds no monitor
        // and returns true.
        m_monitor = nullptr;
    }
    bool ended = true;
    if (monitor) {
        ended = monitor->uninit();
        // Deleting is right only once the thread has ended. Otherwise HandOver drops the owner's
        // share, and whichever of owner and thread lets go last deletes the monitor.
        if (ended) delete monitor;
        else monitor->HandOver();
    }
    return ended;
}

}  // namespace orv::core
