// The core's wrapper of the flatbed control object of Glassbed.dll: it holds
// that object only while the scanner information reports a flatbed.
#pragma once

#include <memory>

#include "LibraryHolders.h"
#include "orv/IsisCore.h"

namespace orv::core {

// Lives by its reference count: the private destructor keeps it off the stack and out of a plain
// unique_ptr, so an owner has to end its use with Release.
class CFlatbedControl final : public IOrvGlassbed, public IOrvScanCtrl, public IOrvDeviceChange {
public:
    explicit CFlatbedControl(IOrvScannerInformation* scannerInformation);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IOrvGlassbed
    int STDMETHODCALLTYPE Init(IUnknown* driverAdapter) override;
    void STDMETHODCALLTYPE UnInit() override;
    int STDMETHODCALLTYPE DrvSend(WORD msg, LONG p1, LONG p2) override;
    void STDMETHODCALLTYPE GetInfo(ORVDEVICEINFO* info) override;

    // IOrvScanCtrl
    int STDMETHODCALLTYPE ScanPageLoaded(int flags, UINT32* result) override;
    int STDMETHODCALLTYPE ScanCancel(int flags) override;
    int STDMETHODCALLTYPE ScanBatchStart(int flags) override;
    int STDMETHODCALLTYPE ScanForwardTags(int flags) override;
    int STDMETHODCALLTYPE ScanPageStart(int flags) override;
    int STDMETHODCALLTYPE ScanReadData(IOrvDataStream* stream, int flags) override;
    int STDMETHODCALLTYPE ScanPageFinish(int flags) override;
    int STDMETHODCALLTYPE ScanBatchFinish(int flags) override;

    // IOrvDeviceChange
    int STDMETHODCALLTYPE Arrival(IUnknown* driverAdapter) override;
    int STDMETHODCALLTYPE Remove() override;

    // Lends the pointer without AddRef. A caller that keeps it beyond the wrapper's own life must
    // take a reference.
    IOrvGlassbed* AsGlassbed() { return this; }
    // False before a successful creation, and again after UnInit or Remove.
    bool HasFlatbedObject() const { return m_flatbed != nullptr; }

private:
    ~CFlatbedControl();

    // Starts at 1, so the creator owns the first reference and must not add one for itself.
    volatile LONG m_ref = 1;
    // May be null from the start, and is null after UnInit; Init tests it for that reason.
    IOrvScannerInformation* m_scannerInformation;
    IOrvGlassbed* m_flatbed = nullptr;
    IOrvScanCtrl* m_scan = nullptr;
    std::unique_ptr<CGlassbedDll> m_library;
};

}  // namespace orv::core
