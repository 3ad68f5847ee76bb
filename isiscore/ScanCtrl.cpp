/*
 * Hands each scan call to one current target, m_target, and returns its answer unchanged. The
 * constructor collects the possible targets, the two devices' own scan interfaces and the
 * automatic router, and SelectTarget switches between them. The target is a borrowed pointer to
 * one of these counted members. The reference counting shared with the automatic router is here
 * too.
 */
#include "ScanCtrl.h"

#include <new>

#include "ComRefs.h"
#include "InfoLog.h"
#include "ScanCtrlAutomatic.h"
#include "orv/IsisErrors.h"
#include "SourceName.h"

namespace orv::core {

namespace {
constexpr int kPlaceFlatbed = 2;  // place arguments of SetDocumentPlace
constexpr int kPlaceFeeder = 3;
}  // namespace

// The caller owns the returned reference. A null device is a normal case and gives null without a
// log entry; only a refused interface is logged.
IOrvScanCtrl* QueryScanCtrl(IUnknown* device, const char* member) {
    if (device == nullptr) return nullptr;
    IOrvScanCtrl* scan = nullptr;
    HRESULT hr = device->QueryInterface(IID_IOrvScanCtrl, reinterpret_cast<void**>(&scan));
    if (FAILED(hr)) {
        LogError("%s->QueryInterface() 0x%x %s %d", member, static_cast<unsigned>(hr), ORV_SOURCE_NAME, __LINE__);
        return nullptr;
    }
    return scan;
}

CScanCtrl::CScanCtrl(IOrvHopper* feeder, IOrvGlassbed* flatbed, IOrvSDKDriverC2* adapter)
    : m_feeder(AddRefed(feeder)), m_flatbed(AddRefed(flatbed)), m_adapter(AddRefed(adapter)) {
    m_feederScan = QueryScanCtrl(m_feeder, "m_feeder");
    m_flatbedScan = QueryScanCtrl(m_flatbed, "m_flatbed");
    // If the allocation fails, m_target stays null and the scan calls answer kBadArgument until
    // SelectTarget picks a device that has a scan interface.
    m_automatic = new (std::nothrow) CScanCtrlAutomatic(m_feeder, m_flatbed, m_adapter);
    m_target = m_automatic;
}

CScanCtrl::~CScanCtrl() {
    // The borrowed pointer goes first, then the scan interfaces, and the devices they were queried
    // from last.
    m_target = nullptr;
    ReleaseAndClear(m_flatbedScan);
    ReleaseAndClear(m_feederScan);
    ReleaseAndClear(m_automatic);
    ReleaseAndClear(m_adapter);
    ReleaseAndClear(m_flatbed);
    ReleaseAndClear(m_feeder);
}

HRESULT STDMETHODCALLTYPE CRefCountedScanCtrl::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOrvScanCtrl)) return E_NOINTERFACE;
    *out = static_cast<IOrvScanCtrl*>(this);
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE CRefCountedScanCtrl::AddRef() { return InterlockedIncrement(&m_ref); }

ULONG STDMETHODCALLTYPE CRefCountedScanCtrl::Release() {
    LONG left = InterlockedDecrement(&m_ref);
    // The virtual destructor lets this shared Release destroy either derived class.
    if (left == 0) delete this;
    return left;
}

// Place 2 or 3 is taken literally: if that device has no scan interface the target becomes null,
// with no fallback to the router. Place 1, for example, selects the router.
void CScanCtrl::SelectTarget(int place) {
    if (place == kPlaceFlatbed) {
        m_target = m_flatbedScan;
    } else if (place == kPlaceFeeder) {
        m_target = m_feederScan;
    } else {
        m_target = m_automatic;
    }
}

// A target whose device offered no scan interface answers "missing interface".
int STDMETHODCALLTYPE CScanCtrl::ScanPageLoaded(int flags, UINT32* result) {
    return m_target ? m_target->ScanPageLoaded(flags, result) : isis::kBadArgument;
}
int STDMETHODCALLTYPE CScanCtrl::ScanCancel(int flags) {
    return m_target ? m_target->ScanCancel(flags) : isis::kBadArgument;
}
int STDMETHODCALLTYPE CScanCtrl::ScanBatchStart(int flags) {
    return m_target ? m_target->ScanBatchStart(flags) : isis::kBadArgument;
}
int STDMETHODCALLTYPE CScanCtrl::ScanForwardTags(int flags) {
    return m_target ? m_target->ScanForwardTags(flags) : isis::kBadArgument;
}
int STDMETHODCALLTYPE CScanCtrl::ScanPageStart(int flags) {
    return m_target ? m_target->ScanPageStart(flags) : isis::kBadArgument;
}
int STDMETHODCALLTYPE CScanCtrl::ScanReadData(IOrvDataStream* stream, int flags) {
    return m_target ? m_target->ScanReadData(stream, flags) : isis::kBadArgument;
}
int STDMETHODCALLTYPE CScanCtrl::ScanPageFinish(int flags) {
    return m_target ? m_target->ScanPageFinish(flags) : isis::kBadArgument;
}
int STDMETHODCALLTYPE CScanCtrl::ScanBatchFinish(int flags) {
    return m_target ? m_target->ScanBatchFinish(flags) : isis::kBadArgument;
}

}  // namespace orv::core
