// CISIS: identity, the plain IISISCore slots and the owner interface IISIS.
#include "ISIS.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "FlatbedControl.h"
#include "HelpCtrl.h"
#include "CoreErrors.h"
#include "CoreModuleUse.h"
#include "InfoLog.h"
#include "PanelScanCtrl.h"
#include "PxnVersionCheck.h"
#include "SDKDriverC.h"
#include "ScanCtrl.h"
#include "ScannerInformation.h"
#include "TagCtrl.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"
#include "SourceName.h"
#include "orv/EntryGuard.h"

namespace orv::core {

namespace {
constexpr int kTranslateChars = 1024;

// The place argument of SetDocumentPlace (2 flatbed, 3 feeder, else
// automatic) as a panel mode (2 flatbed, 1 feeder, 0 automatic).
int PanelModeOfPlace(int place) {
    if (place == 2) return 2;
    if (place == 3) return 1;
    return 0;
}
constexpr int kAreaPaintClearedLine = 103;  // the marker line of the cleared call-back
}

CISIS::CISIS() {
    // Taken before the first log line and given back as the destructor's last step, so the
    // module's shared resources cover the whole life of this object.
    AcquireCoreModuleUse();
    LogInfo("Start Log");
}

CISIS::~CISIS() {
    LogInfo("End Log");
    // Left by an end that a device change outlived; run here, after it.
    if (m_devicesLeft) EndDevices();
    // The order matters: the devices and interfaces go first and m_mutex after them, so the in-use
    // marker is not given up while this instance still holds the unit.
    ReleaseEverything();
    m_mutex.reset();
    DeleteTags();
    // The last object of the module closes its log and frees the help library.
    ReleaseCoreModuleUse();
}

HRESULT STDMETHODCALLTYPE CISIS::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // IUnknown shares the IISISCore pointer, which keeps COM identity comparisons stable. IISIS,
    // the owner interface, is not offered here.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IISISCore)) {
        *out = static_cast<IISISCore*>(this);
    } else if (IsEqualIID(iid, IID_IOrvScanCtrlEx)) {
        *out = static_cast<IOrvScanCtrlEx*>(this);
    } else if (IsEqualIID(iid, IID_IOrvUIHook)) {
        *out = static_cast<IOrvUIHook*>(this);
    } else if (IsEqualIID(iid, IID_IOrvTagHook)) {
        *out = static_cast<IOrvTagHook*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE CISIS::AddRef() { return InterlockedIncrement(&m_ref); }

ULONG STDMETHODCALLTYPE CISIS::Release() {
    LONG left = InterlockedDecrement(&m_ref);
    if (left == 0) delete this;
    // Uses the local copy, since the object may have deleted itself on the line before.
    return left;
}

BOOL STDMETHODCALLTYPE CISIS::MatchSTI(const char* name) {
    return orv::Guarded<BOOL>(FALSE, FALSE, [&]() -> BOOL {
        // Before the scanner information exists there is nothing to compare with, so the answer is
        // no match.
        if (name == nullptr || m_scannerInformation == nullptr) return FALSE;
        LogTrace("[CISIS]CISIS::MatchSTI(%s) start", name);
        bool match = false;
        // One name is compared, not both: with a flatbed present it is the STI device name,
        // otherwise the feeder's USB name. lstrcmpiA ignores case, so "ABC" matches "abc".
        if (m_scannerInformation->IsFlatbedPresent()) {
            match = lstrcmpiA(name, m_scannerInformation->GetStiDeviceName()) == 0;
            if (match) LogTrace("STI Lock with %s", name);
        } else {
            match = lstrcmpiA(name, m_scannerInformation->FeederUsbName().c_str()) == 0;
            if (match) LogTrace("STI Lock with  %s", name);
        }
        LogTrace("[CISIS]CISIS::MatchSTI() end %s", match ? "OK" : "NG");
        return match ? TRUE : FALSE;
    });
}

int STDMETHODCALLTYPE CISIS::ScanReadPanel() {
    LogTrace("[CISIS]CISIS::ScanReadPanel() start");
    LogTrace("[CISIS]CISIS::ScanReadPanel() end");
    return 0;
}

BOOL STDMETHODCALLTYPE CISIS::ScanIsMe(const char* name) {
    // A null name is logged as an empty text, because passing null to %s is undefined. The answer
    // does not depend on the name.
    LogTrace("[CISIS]CISIS::ScanIsMe(%s) start", name ? name : "");
    LogTrace("[CISIS]CISIS::ScanIsMe() end");
    return TRUE;
}

BOOL STDMETHODCALLTYPE CISIS::ScanIsADFAvailable(int value) {
    LogTrace("[CISIS]CISIS::ScanIsADFAvailable(%d) start", value);
    LogTrace("[CISIS]CISIS::ScanIsADFAvailable() end");
    return TRUE;
}

// Creates the scanner information on the first successful call and hands out the same object
// afterwards. The caller receives a reference of its own and must release it.
int STDMETHODCALLTYPE CISIS::GetScannerInformationObject(IOrvScannerInformation** out) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        if (out == nullptr) {
            LogError("ppOut is NULL %s %d", ORV_SOURCE_NAME, __LINE__);
            return kNullOutPointer;
        }
        *out = nullptr;
        if (m_scannerInformation == nullptr) {
            COrvScannerInformation* information = new (std::nothrow) COrvScannerInformation();
            if (information == nullptr) return isis::kOutOfMemory;
            int result = information->InitLive();
            if (result != 0) {
                LogError("p->Init() error %d", result);
                // The failed object is dropped before it reaches m_scannerInformation, so the next
                // call starts afresh with a new one.
                information->Release();
                return result;
            }
            // The reference from construction now belongs to this member; the AddRef below is the
            // caller's.
            m_scannerInformation = information;
        }
        m_scannerInformation->AddRef();
        *out = m_scannerInformation;
        return 0;
    });
}

// --- IISIS ---------------------------------------------------------------

IOrvGlassbed* STDMETHODCALLTYPE CISIS::GetFlatbed() { return m_flatbed ? m_flatbed->AsGlassbed() : nullptr; }

std::string STDMETHODCALLTYPE CISIS::TranslateText(const char* text) {
    char buffer[kTranslateChars] = {};
    // Works on a local copy, as the service takes a writable buffer and its size. Text beyond 1023
    // characters is cut, since the last place holds the terminator.
    snprintf(buffer, sizeof(buffer), "%s", text ? text : "");
    if (m_services) {
        const char* translated = m_services->TranslateText(buffer, sizeof(buffer));
        // The std::string result copies the characters before the buffer goes out of scope, so the
        // service may return a pointer into it. A null answer falls back to the untranslated text.
        if (translated) return translated;
    }
    return buffer;
}

CTagCtrl* STDMETHODCALLTYPE CISIS::GetTag(WORD tag) {
    // Uses find rather than operator[], which would insert a null entry for each unknown number
    // asked for. OnTagMessage takes the nullptr as the sign of an unknown tag.
    auto found = m_tagMap.find(tag);
    return found == m_tagMap.end() ? nullptr : found->second;
}

BOOL STDMETHODCALLTYPE CISIS::IsFlatbedConnected() {
    // Also FALSE while no scanner information has been created, so it does not by itself prove
    // that the scanner lacks a flatbed.
    return m_scannerInformation && m_scannerInformation->IsFlatbedPresent() ? TRUE : FALSE;
}

int STDMETHODCALLTYPE CISIS::Reconnect() {
    LogTrace("CISIS::Reconnect()");
    return 0;
}

namespace {

// Runs Arrival or Remove on one device; false when the device failed.
template <typename Call>
bool OnDeviceChange(IUnknown* device, Call call) {
    // A missing device counts as a failure but is not logged. For the feeder this means that the
    // flatbed's turn is skipped; for the flatbed, which comes last, the callers ignore the result.
    if (device == nullptr) return false;
    IOrvDeviceChange* change = nullptr;
    if (FAILED(device->QueryInterface(IID_IOrvDeviceChange, reinterpret_cast<void**>(&change)))) {
        LogError("error %s %d", ORV_SOURCE_NAME, __LINE__);
        return false;
    }
    int result = call(change);
    // Gives back the reference from QueryInterface before the result is judged, so the failure
    // path does not leak it.
    change->Release();
    if (result != 0) {
        LogError("error %d %s %d", result, ORV_SOURCE_NAME, __LINE__);
        return false;
    }
    return true;
}

}  // namespace

// A change that outlives the driver's end stops between the devices: the
// flatbed is not opened again for a driver that has ended.
void STDMETHODCALLTYPE CISIS::DeviceArrival() {
    IUnknown* adapter = m_adapter ? m_adapter->AsUnknown() : nullptr;
    auto arrival = [adapter](IOrvDeviceChange* change) { return change->Arrival(adapter); };
    if (m_ending) return;
    // The feeder goes first, and the flatbed follows only if the feeder succeeded. m_ending is
    // read again because the driver's end may begin while the feeder's Arrival is still running.
    if (OnDeviceChange(m_feeder, arrival) && !m_ending) OnDeviceChange(GetFlatbed(), arrival);
}

void STDMETHODCALLTYPE CISIS::DeviceRemove() {
    if (m_ending) return;
    // Through the scanner information: the driver module is not called once
    // the driver's end has let go of it.
    if (m_scannerInformation) m_scannerInformation->WithDriver([](IOrvPxnSti* sti, IISIS*) { sti->UninitSTI(); });
    auto remove = [](IOrvDeviceChange* change) { return change->Remove(); };
    // The same order and the same second look at m_ending as on arrival, so a feeder that fails to
    // go leaves the flatbed untouched.
    if (OnDeviceChange(m_feeder, remove) && !m_ending) OnDeviceChange(GetFlatbed(), remove);
}

void CISIS::ReleaseExtendedDialog() {
    if (m_extendedDialogUI) m_extendedDialogUI->Release();
    // Clearing the pointer lets this be called again without a second Release.
    m_extendedDialogUI = nullptr;
}

void CISIS::ClearAreaPaintCallback() {
    LogTrace("ClearAreaPaintCallback(0x%x) start", static_cast<unsigned>(reinterpret_cast<UINT_PTR>(m_driver)));
    IOrvAreaPaint* paint = nullptr;
    // The driver module may not offer this interface, so it is asked for each time; the three
    // nulls take away the call-back and what was set with it.
    if (m_driver && SUCCEEDED(m_driver->QueryInterface(IID_IOrvAreaPaint, reinterpret_cast<void**>(&paint)))) {
        paint->SetPaintCallback(nullptr, nullptr, nullptr);
        paint->Release();
        LogTrace("L:%d", kAreaPaintClearedLine);
        LogTrace("ClearAreaPaintCallback() end");
        return;
    }
    if (IsUnknownPxn()) {
        // This box is modal and has no owner window, so the calling thread waits here until the
        // user closes it.
        MessageBoxA(nullptr, "pxn is modified.", nullptr, MB_OK);
    } else {
        // A driver module of this build that offers no IOrvAreaPaint keeps
        // its call-back: its layout is not reached from here.
        LogTrace("Clear m_lpfnPaint. start");
        LogTrace("Clear m_lpfnPaint. end");
    }
    LogTrace("ClearAreaPaintCallback() end");
}

// Tells three parties about the new place, each one only if it exists. The scan control gets the
// place itself, the panel and the driver module the converted mode: place 3 becomes
// SelectTarget(3), panel mode 1 and a driver message carrying 1.
int STDMETHODCALLTYPE CISIS::SetDocumentPlace(int place) {
    LogTrace("CISIS::SetDocumentPlace(%d)", place);
    if (m_scanCtrl) m_scanCtrl->SelectTarget(place);
    int mode = PanelModeOfPlace(place);
    if (m_panel) static_cast<CPanelScanCtrl*>(m_panel)->SetPanelMode(mode);
    // The driver module builds the choice lists of its side-dependent tags again.
    if (m_driver == nullptr) return isis::kBadArgument;
    // The result is the driver module's alone. Without a driver the caller gets kBadArgument
    // although the scan control and the panel have already switched; ResetAllTags ignores that
    // result.
    return m_driver->DrvSend(isis::PXN_MSG_RESET_SIDE_LISTS, isis::TAG_DOCUMENT_PLACE, mode);
}

}  // namespace orv::core
