// The WIA driver object: the flatbed unit for the WIA hosting program, one
// page at a time on the caller's thread, processed in process by Retouch.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "AlmanacDll.h"
#include "FlatbedScanSettings.h"
#include "FlatbedScanner.h"
#include "RetouchDll.h"
#include "orv/WiaFlatbed.h"

namespace glassbed {

// IUnknown of both WIA objects: answers IUnknown only; the last Release deletes.
template <typename Base>
class CWiaUnknown : public Base {
public:
    virtual ~CWiaUnknown() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown)) return E_NOINTERFACE;
        *out = static_cast<IUnknown*>(this);
        this->AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&m_refs);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

private:
    LONG m_refs = 1;
};

// The highest resolution a WIA window asks for.
constexpr int32_t kWiaMaxDpi = 1200;

// A scan record whose window lies on the glass (lengths in 1/1200 inch,
// checked in 64 bits) at a resolution of 1 to kWiaMaxDpi: nothing else
// reaches the adapter's pixel arithmetic.
bool RecordOnGlass(const orv::ORVWIASCANPARAM& record, int32_t maxWidth, int32_t maxLength);

// The default record of a new driver object: the whole glass at 300 dpi, 8 bits.
orv::ORVWIASCANPARAM DefaultWiaScanParam(int32_t width, int32_t height);

// The page settings of a scan record, lengths in 1/1200 inch.
FlatbedScanSettings SettingsOfRecord(int32_t width, int32_t height, int32_t left, int32_t top, int32_t xdpi,
                                     int32_t ydpi, int32_t bpp, int32_t back);

// A page image of the settings' size; null when it cannot be made.
orv::IOrvImage* NewPageImage(const FlatbedScanSettings& settings);

class CFlatbedDriverForWIA : public CWiaUnknown<orv::IOrvFlatbedDriverEx> {
public:
    CFlatbedDriverForWIA();
    ~CFlatbedDriverForWIA() override;

    HRESULT STDMETHODCALLTYPE Init(const char* portName) override;
    void STDMETHODCALLTYPE Uninit() override;
    void STDMETHODCALLTYPE get_scannerinfo(orv::ORVWIASCANNERINFO* info) override;
    HRESULT STDMETHODCALLTYPE set_scanparam(orv::ORVWIASCANPARAM* param) override;
    HRESULT STDMETHODCALLTYPE scan(orv::IOrvImage** out) override;

private:
    BOOL IsFeederConnected();
    BOOL Lock(const char* scannerName);
    void Unlock();
    // The page from the unit into `image`; E_FAIL with the scan ended on failure.
    HRESULT ScanPage(const FlatbedScanSettings& settings, orv::IOrvImage* image);
    HRESULT Process(orv::IOrvAlmanac* scanInformation, orv::IOrvImage* page, orv::IOrvImage** out);

    orv::ORVWIASCANPARAM m_param;
    std::unique_ptr<CFlatbedScanner> m_pflatbed;
    std::unique_ptr<CAlmanacDll> m_sidll;
    std::unique_ptr<COrvRetouchDll> m_ipdll;
    HANDLE m_hMutex = nullptr;
    std::vector<int32_t> m_dpiList;  // ends with 0; built once
};

class CFlatbedDriverForWIASimulator : public CWiaUnknown<orv::IOrvFlatbedDriverEx> {
public:
    CFlatbedDriverForWIASimulator();

    HRESULT STDMETHODCALLTYPE Init(const char*) override { return S_OK; }
    void STDMETHODCALLTYPE Uninit() override {}
    void STDMETHODCALLTYPE get_scannerinfo(orv::ORVWIASCANNERINFO* info) override;
    HRESULT STDMETHODCALLTYPE set_scanparam(orv::ORVWIASCANPARAM* param) override;
    HRESULT STDMETHODCALLTYPE scan(orv::IOrvImage** out) override;

private:
    orv::ORVWIASCANPARAM m_param;
};

// Calibration and the scan's start; E_FAIL (logged, a started scan ended) when either fails.
HRESULT CalibrateAndStart(CFlatbedScanner& device);

// The page into `image` (turned by 180 degrees or top-down), then the scan's
// end; E_FAIL (logged, the scan ended) when either fails.
HRESULT ReadAndEnd(CFlatbedScanner& device, orv::IOrvImage* image, bool turned);

// Bytes 60 on of the long form of the scanner information, with the glass's size.
void FillScannerInfoTail(orv::ORVWIASCANNERINFO* info, int32_t maxWidth, int32_t maxLength);

}  // namespace glassbed
