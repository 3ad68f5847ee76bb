/*
 * Passes glassbed, scan and device change calls on to an object that the loaded library creates.
 * Init creates that object and asks it for its scan interface, and the forwarding methods then use
 * whichever of the two pointers they need. Arrival and Remove follow the device as it comes and
 * goes, while UnInit also gives up the scanner information and so ends the wrapper's use.
 */
#include "FlatbedControl.h"

#include "ComRefs.h"
#include "CoreErrors.h"
#include "InfoLog.h"
#include "orv/HResultMap.h"
#include "orv/IsisErrors.h"
#include "SourceName.h"

namespace orv::core {

CFlatbedControl::CFlatbedControl(IOrvScannerInformation* scannerInformation)
    : m_scannerInformation(scannerInformation), m_library(std::make_unique<CGlassbedDll>()) {
    // The raw pointer is kept, so it needs its own reference; UnInit or the destructor gives it
    // back.
    if (m_scannerInformation) m_scannerInformation->AddRef();
    int32_t hr = m_library->load();
    // A constructor has no result to return, so a failed load is logged and the wrapper exists all
    // the same.
    if (hr < 0) LogError("error 0x%x %s %d", static_cast<unsigned>(hr), ORV_SOURCE_NAME, __LINE__);
}

// The body runs before the members are destroyed, so the interfaces are released while m_library
// still exists.
CFlatbedControl::~CFlatbedControl() {
    ReleaseAndClear(m_scan);
    ReleaseAndClear(m_flatbed);
    ReleaseAndClear(m_scannerInformation);
}

HRESULT STDMETHODCALLTYPE CFlatbedControl::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // IUnknown is answered with the IOrvGlassbed pointer, so that two queries for it compare equal
    // as COM identity requires. Each other interface needs its own cast, because the bases lie at
    // different addresses in the object.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOrvGlassbed)) {
        *out = static_cast<IOrvGlassbed*>(this);
    } else if (IsEqualIID(iid, IID_IOrvScanCtrl)) {
        *out = static_cast<IOrvScanCtrl*>(this);
    } else if (IsEqualIID(iid, IID_IOrvDeviceChange)) {
        *out = static_cast<IOrvDeviceChange*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE CFlatbedControl::AddRef() { return InterlockedIncrement(&m_ref); }

ULONG STDMETHODCALLTYPE CFlatbedControl::Release() {
    LONG left = InterlockedDecrement(&m_ref);
    if (left == 0) delete this;
    // The count comes from the local copy, because the object may already be deleted.
    return left;
}

int STDMETHODCALLTYPE CFlatbedControl::Init(IUnknown* driverAdapter) {
    // A scanner without a flatbed is a success, not an error: nothing is created and m_flatbed
    // stays as it was.
    if (m_scannerInformation == nullptr || !m_scannerInformation->IsFlatbedPresent()) return 0;
    ReleaseAndClear(m_flatbed);
    HRESULT hr = m_library->CreateGlassbed(&m_flatbed);
    if (FAILED(hr)) {
        m_flatbed = nullptr;
        LogError("m_GlassbedDll->CreateGlassbed error 0x%x", static_cast<unsigned>(hr));
        return IsisErrorFromHresultCore(hr);
    }
    int result = m_flatbed->Init(driverAdapter);
    if (result != 0) {
        LogError("m_flatbed->Init error %d", result);
        // Callers get a negative code for each failure. A result of -5 passes unchanged, while a
        // result of 5 becomes kFlatbedInitFailed.
        return result < 0 ? result : kFlatbedInitFailed;
    }
    ReleaseAndClear(m_scan);
    // This is a second reference to the same object, so m_scan has to be released apart from
    // m_flatbed.
    hr = m_flatbed->QueryInterface(IID_IOrvScanCtrl, reinterpret_cast<void**>(&m_scan));
    if (FAILED(hr)) {
        m_scan = nullptr;
        LogError("error 0x%x %s %d", static_cast<unsigned>(hr), ORV_SOURCE_NAME, __LINE__);
        return IsisErrorFromHresultCore(hr);
    }
    return 0;
}

void STDMETHODCALLTYPE CFlatbedControl::UnInit() {
    if (m_flatbed) m_flatbed->UnInit();
    ReleaseAndClear(m_flatbed);
    ReleaseAndClear(m_scan);
    // Without the scanner information a later Init returns 0 at its first test, so neither Init
    // nor Arrival opens the flatbed again after this call.
    ReleaseAndClear(m_scannerInformation);
}

int STDMETHODCALLTYPE CFlatbedControl::DrvSend(WORD msg, LONG p1, LONG p2) {
    // Here and in the scan methods below, kOutOfMemory tells the caller that there is no object to
    // forward to; no allocation has been tried.
    return m_flatbed ? m_flatbed->DrvSend(msg, p1, p2) : isis::kOutOfMemory;
}

void STDMETHODCALLTYPE CFlatbedControl::GetInfo(ORVDEVICEINFO* info) {
    if (m_flatbed) m_flatbed->GetInfo(info);
}

int STDMETHODCALLTYPE CFlatbedControl::ScanPageLoaded(int flags, UINT32* result) {
    return m_scan ? m_scan->ScanPageLoaded(flags, result) : isis::kOutOfMemory;
}
int STDMETHODCALLTYPE CFlatbedControl::ScanCancel(int flags) {
    return m_scan ? m_scan->ScanCancel(flags) : isis::kOutOfMemory;
}
int STDMETHODCALLTYPE CFlatbedControl::ScanBatchStart(int flags) {
    return m_scan ? m_scan->ScanBatchStart(flags) : isis::kOutOfMemory;
}
int STDMETHODCALLTYPE CFlatbedControl::ScanForwardTags(int flags) {
    return m_scan ? m_scan->ScanForwardTags(flags) : isis::kOutOfMemory;
}
int STDMETHODCALLTYPE CFlatbedControl::ScanPageStart(int flags) {
    return m_scan ? m_scan->ScanPageStart(flags) : isis::kOutOfMemory;
}
int STDMETHODCALLTYPE CFlatbedControl::ScanReadData(IOrvDataStream* stream, int flags) {
    return m_scan ? m_scan->ScanReadData(stream, flags) : isis::kOutOfMemory;
}
int STDMETHODCALLTYPE CFlatbedControl::ScanPageFinish(int flags) {
    return m_scan ? m_scan->ScanPageFinish(flags) : isis::kOutOfMemory;
}
int STDMETHODCALLTYPE CFlatbedControl::ScanBatchFinish(int flags) {
    return m_scan ? m_scan->ScanBatchFinish(flags) : isis::kOutOfMemory;
}

int STDMETHODCALLTYPE CFlatbedControl::Arrival(IUnknown* driverAdapter) {
    // A repeated arrival while the object is held succeeds without a second Init, which would
    // replace the object in use.
    if (m_flatbed) return 0;
    int result = Init(driverAdapter);
    if (result != 0) LogError("error %d %s %d", result, ORV_SOURCE_NAME, __LINE__);
    return result;
}

// Unlike UnInit, this keeps the scanner information, so a later Arrival can run Init and create
// the flatbed object again.
int STDMETHODCALLTYPE CFlatbedControl::Remove() {
    LogTrace("CFlatbedControl::Remove() start");
    if (m_flatbed) m_flatbed->UnInit();
    ReleaseAndClear(m_flatbed);
    LogTrace("CFlatbedControl::Remove() end");
    return 0;
}

}  // namespace orv::core
