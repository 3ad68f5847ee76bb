/*
 * Joins the driver, the feeder, the flatbed and the scanner information behind one COM object that
 * serves driver calls, common information and a clipboard of shared objects. The constructor asks
 * the driver for its STI side; Init must follow, because it fetches the driver's services and
 * builds the clipboard with the panel control in it. SetDevices supplies the feeder for
 * DrvSendFeeder, while general and flatbed messages both go to the driver. Names handed out as
 * plain pointers live in buffers kept per thread, whose maps are guarded by m_nameLock.
 */
#include "SDKDriverC.h"

#include <cstring>
#include <new>

#include "CriticalSectionLock.h"
#include "InfoLog.h"
#include "OrvClipBoard.h"
#include "PanelScanCtrl.h"
#include "ProcessProbes.h"
#include "ScannerDetection.h"
#include "ScannerInformation.h"
#include "orv/EntryGuard.h"
#include "orv/HResultMap.h"
#include "orv/IsisErrors.h"
#include "SourceName.h"

namespace orv::core {

namespace {
constexpr int kSimulationOffForCommonInformation = 2;  // setscan.ini "Simulation" = 2
}  // namespace

// The scanner information is counted here and given back in ReleaseDevices; no AddRef is made on
// the driver.
CSDKDriverC::CSDKDriverC(IOrvPxnDriver* driver, IOrvScannerInformation* scannerInformation)
    : m_driver(driver), m_scannerInformation(scannerInformation) {
    InitializeCriticalSection(&m_nameLock);
    if (m_scannerInformation) m_scannerInformation->AddRef();
    if (m_driver) {
        HRESULT hr = m_driver->QueryInterface(IID_IOrvPxnSti, reinterpret_cast<void**>(&m_sti));
        // Not fatal: without the STI side only the scanner name outside WOW64 stays empty.
        if (FAILED(hr)) {
            m_sti = nullptr;
            LogError("error 0x%x %s %d", static_cast<unsigned>(hr), ORV_SOURCE_NAME, __LINE__);
        }
    }
}

CSDKDriverC::~CSDKDriverC() {
    ReleaseDevices();
    // The panel control holds its pointer to this object uncounted, so the two do not keep each
    // other alive; the clipboard goes while this object's members still exist.
    if (m_clipboard) m_clipboard->Release();
    DeleteCriticalSection(&m_nameLock);
}

HRESULT STDMETHODCALLTYPE CSDKDriverC::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // IUnknown must give the same pointer at every query, so it is tied to the IOrvSDKDriverC2
    // base; each other interface needs its own cast because its base lies elsewhere in the object.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOrvSDKDriverC) || IsEqualIID(iid, IID_IOrvSDKDriverC2)) {
        *out = static_cast<IOrvSDKDriverC2*>(this);
    } else if (IsEqualIID(iid, IID_IOrvCommonInformation)) {
        *out = static_cast<IOrvCommonInformation*>(this);
    } else if (IsEqualIID(iid, IID_IOrvClipBoard)) {
        *out = static_cast<IOrvClipBoard*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE CSDKDriverC::AddRef() { return InterlockedIncrement(&m_ref); }

ULONG STDMETHODCALLTYPE CSDKDriverC::Release() {
    // The count is returned from a local, since no member may be read after the delete.
    LONG left = InterlockedDecrement(&m_ref);
    if (left == 0) delete this;
    return left;
}

// May be called again: the services are kept, while the clipboard and the panel control are
// replaced by new ones. If the panel cannot be made, the new clipboard stays in place without it.
int CSDKDriverC::Init() {
    if (m_scannerInformation == nullptr || m_driver == nullptr) {
        LogError("not enough memory %s %d", ORV_SOURCE_NAME, __LINE__);
        return isis::kOutOfMemory;
    }
    // Asked for only once, so that a second Init does not take another reference.
    if (m_services == nullptr) {
        HRESULT hr = m_driver->QueryInterface(IID_IOrvPxnServices, reinterpret_cast<void**>(&m_services));
        if (FAILED(hr)) {
            m_services = nullptr;
            LogError("error 0x%x %s %d", static_cast<unsigned>(hr), ORV_SOURCE_NAME, __LINE__);
            return IsisErrorFromHresultCore(hr);
        }
    }
    // Made before the old one is released, so that a lack of memory leaves the previous clipboard
    // in use.
    COrvClipBoard* clipboard = new (std::nothrow) COrvClipBoard();
    if (clipboard == nullptr) return isis::kOutOfMemory;
    if (m_clipboard) m_clipboard->Release();
    m_clipboard = clipboard;

    CPanelScanCtrl* panel = new (std::nothrow) CPanelScanCtrl(this);
    if (panel == nullptr) return isis::kOutOfMemory;
    int result = m_clipboard->set_to_clipboad(CLP_ID_PANELCTRL, static_cast<IOrvPanelScanCtrl*>(panel));
    // Gives back the creator's reference (the count starts at 1). It is done whatever the result,
    // so a panel the clipboard did not take is freed here.
    panel->Release();
    return result;
}

void CSDKDriverC::SetDevices(IOrvHopper* feeder, IOrvGlassbed* flatbed) {
    // The new devices are counted before the old ones are released: passing the same device again
    // could otherwise destroy it between the two steps. Null is allowed and just lets the old
    // device go.
    if (feeder) feeder->AddRef();
    if (flatbed) flatbed->AddRef();
    if (m_feeder) m_feeder->Release();
    if (m_flatbed) m_flatbed->Release();
    m_feeder = feeder;
    m_flatbed = flatbed;
}

// Can run more than once, as the pointers are cleared. Afterwards the names from the scanner
// information read as empty and the feeder as not connected.
void CSDKDriverC::ReleaseDevices() {
    SetDevices(nullptr, nullptr);
    if (m_scannerInformation) m_scannerInformation->Release();
    m_scannerInformation = nullptr;
}

// --- IOrvSDKDriverC2 ------------------------------------------------------

int STDMETHODCALLTYPE CSDKDriverC::PutBuffer(WORD tag, WORD kind, void* value) {
    return m_driver->PutBuffer(tag, kind, value);
}

// The driver pointer is used untested here and in the other forwarders to it, so they need an
// object built with a driver; Init refuses one without.
int STDMETHODCALLTYPE CSDKDriverC::DrvSend(WORD msg, LONG p1, LONG p2) { return m_driver->DrvSend(msg, p1, p2); }

int STDMETHODCALLTYPE CSDKDriverC::DrvSendFeeder(WORD msg, LONG p1, LONG p2) {
    // A missing feeder is reported with the out-of-memory code, as Init does for a missing driver.
    if (m_feeder == nullptr) return isis::kOutOfMemory;
    return m_feeder->DrvSend(msg, p1, p2);
}

// The flatbed's settings live in the kit's tag store.
int STDMETHODCALLTYPE CSDKDriverC::DrvSendFlatbed(WORD msg, LONG p1, LONG p2) { return m_driver->DrvSend(msg, p1, p2); }

BOOL STDMETHODCALLTYPE CSDKDriverC::IsCancelRequested() { return m_driver->IsCancelRequested() ? TRUE : FALSE; }

BOOL STDMETHODCALLTYPE CSDKDriverC::IsStopRequested() { return m_driver->IsStopRequested() ? TRUE : FALSE; }

BOOL STDMETHODCALLTYPE CSDKDriverC::IsBatchActive() { return m_driver->IsBatchActive() ? TRUE : FALSE; }

// --- IOrvCommonInformation -----------------------------------------------

BOOL STDMETHODCALLTYPE CSDKDriverC::IsSimulationMode() {
    // Tested first, so a value of 2 gives FALSE whatever the driver's services say.
    if (SimulationValue() == kSimulationOffForCommonInformation) return FALSE;
    return m_services && m_services->IsSimulationMode() ? TRUE : FALSE;
}

// Until Init has the services, this and the next four methods answer neutrally: null, the caller's
// default, 0, 0 and the caller's own buffer unchanged.
const char* STDMETHODCALLTYPE CSDKDriverC::GetDriverProfileName(char* buffer, int size) {
    return m_services ? m_services->GetDriverProfileName(buffer, size) : nullptr;
}

int STDMETHODCALLTYPE CSDKDriverC::GetDriverProfileInt(const char* key, int def) {
    return m_services ? m_services->GetDriverProfileInt(key, def) : def;
}

int STDMETHODCALLTYPE CSDKDriverC::GetDriverProfileString(const char* key, const char* def, char* buffer, int size) {
    return m_services ? m_services->GetDriverProfileString(key, def, buffer, size) : 0;
}

int STDMETHODCALLTYPE CSDKDriverC::WriteDriverProfileString(const char* key, const char* value) {
    return m_services ? m_services->WriteDriverProfileString(key, value) : 0;
}

char* STDMETHODCALLTYPE CSDKDriverC::TranslateText(char* buffer, int size) {
    return m_services ? m_services->TranslateText(buffer, size) : buffer;
}

// Does not return null: an unknown number or a missing source gives the empty string. The caller
// does not own the text.
const char* STDMETHODCALLTYPE CSDKDriverC::GetInformationString(int n) {
    static const char kEmpty[] = "";
    const char* text = nullptr;
    switch (n) {
    case ORV_INFO_STI_DEVICE_NAME:
        return GetScannerName();
    case ORV_INFO_FEEDER_DRIVER_NAME:
        if (m_scannerInformation) text = m_scannerInformation->GetFeederDriverName();
        break;
    case ORV_INFO_FEEDER_SCANNER_NAME:
        if (m_scannerInformation) text = m_scannerInformation->GetFeederScannerName();
        break;
    case ORV_INFO_HELP_FILE_NAME:
        if (m_services) text = m_services->GetHelpFileName();
        break;
    case ORV_INFO_NAME_WITH_FLATBED: {
        if (m_scannerInformation) {
            // name_with_flatbed copied under the cache's lock into this
            // thread's buffer.
            if (auto* buffer = ThreadBuffer(m_namesWithFlatbed))
                text = m_scannerInformation->CopyName(buffer->data(), static_cast<int>(buffer->size()));
        }
        break;
    }
    case ORV_INFO_FULL_NAME:
        if (m_scannerInformation) text = m_scannerInformation->GetFullName();
        break;
    default:
        break;
    }
    return text ? text : kEmpty;
}

// 0 stands both for an unknown number and for a source that is not there.
LONG STDMETHODCALLTYPE CSDKDriverC::GetInformationLong(int n) {
    switch (n) {
    case ORV_INFO_HELP_MODULE:
        return m_services ? static_cast<LONG>(reinterpret_cast<LONG_PTR>(m_services->GetHelpModule())) : 0;
    case ORV_INFO_LANGUAGE_ID:
        return m_services ? m_services->GetLanguageId() : 0;
    case ORV_INFO_FEEDER_CONNECTED:
        return m_scannerInformation && m_scannerInformation->IsFeederConnected() ? 1 : 0;
    default:
        return 0;
    }
}

// This thread's buffer in `buffers`; null when there is no memory for it
// (the lock is left either way: the map is shared by every thread).
template <typename Map>
typename Map::mapped_type* CSDKDriverC::ThreadBuffer(Map& buffers) {
    return orv::Guarded<typename Map::mapped_type*>(nullptr, nullptr, [&] {
        const orv::CriticalSectionLock lock(m_nameLock);
        // The first call of a thread adds its entry. The pointer is used after the lock is left,
        // so Map must keep its elements in place when other threads add theirs, as std::map does.
        return &buffers[GetCurrentThreadId()];
    });
}

const char* CSDKDriverC::GetScannerName() {
    static const char kEmpty[] = "";
    LogTrace("GetScannerName() start");
    auto* name = ThreadBuffer(m_scannerNames);
    if (!name) {
        LogError("GetScannerName() no memory");
        return kEmpty;
    }
    auto& buffer = *name;
    // Clears the name of an earlier call, so that a query that writes nothing yields an empty
    // name.
    buffer.fill('\0');
    if (RunsUnderWow64()) {
        // The driver module's STI device is not reachable across WOW64: ask STI.
        GetDeviceName(buffer.data());
    } else if (m_sti) {
        m_sti->SendCustom(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(buffer.data())), kStiDeviceNameBytes, kStiEscapeDeviceName, 0, 0);
        // Ends the text inside the buffer even if the reply filled it without a terminator.
        buffer.back() = '\0';
    }
    LogTrace("GetScannerName() end %s", buffer.data());
    // Valid until the same thread asks again, which overwrites it; other threads have their own
    // buffers.
    return buffer.data();
}

// --- IOrvClipBoard -------------------------------------------------------

int STDMETHODCALLTYPE CSDKDriverC::get_from_clipboad(int id, IUnknown** out) {
    if (m_clipboard == nullptr) {
        // Cleared so that the caller does not go on with a stale pointer; before Init a read finds
        // an empty entry, while a write below fails with the out-of-memory code.
        if (out) *out = nullptr;
        return isis::kEmptyEntry;
    }
    return m_clipboard->get_from_clipboad(id, out);
}

int STDMETHODCALLTYPE CSDKDriverC::set_to_clipboad(int id, IUnknown* value) {
    if (m_clipboard == nullptr) return isis::kOutOfMemory;
    return m_clipboard->set_to_clipboad(id, value);
}

}  // namespace orv::core
