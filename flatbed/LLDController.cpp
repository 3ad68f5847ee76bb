/*
 * Runs one flatbed scan from start to end inside a single call. Init opens the unit, set_scanparam
 * copies a parameter record, and scan turns that record into settings, sends them, calibrates,
 * reads the front and ends that pass before a back pass begins. Init has to come before scan. The
 * record outlives Uninit, so a reopened unit scans with the last one stored.
 */
#include "LLDController.h"

#include <new>

#include "ComRef.h"
#include "InfoLog.h"
#include "orv/EntryGuard.h"

using orv::LogTrace;

namespace glassbed {

namespace {

constexpr int32_t kBackDpi = 150;  // the back pass: 150 dpi colour

}  // namespace

// These values stand until set_scanparam replaces the whole record, so a scan straight after Init
// has settings to work with.
CLLDController::CLLDController() : m_param{32, 10224, 16800, 0, 0, 300, 300, 8} {}

CLLDController::~CLLDController() { Uninit(); }

HRESULT CLLDController::Init(const char* portName) {
    return orv::Guarded<HRESULT>(E_OUTOFMEMORY, E_FAIL, [&]() -> HRESULT {
        // The old unit is ended first because CLLDCtrl's destructor gives back its share of the
        // driver without terminating it.
        if (m_pflatbed && m_pflatbed->lldctrl()) m_pflatbed->lldctrl()->Uninit();
        m_pflatbed.reset(new (std::nothrow) CFlatbedScanner());
        if (!m_pflatbed) return E_OUTOFMEMORY;
        return m_pflatbed->Init(portName, FALSE) != 0 ? E_FAIL : S_OK;
    });
}

HRESULT CLLDController::Uninit() {
    return orv::Guarded<HRESULT>(E_OUTOFMEMORY, E_FAIL, [&]() -> HRESULT {
        if (m_pflatbed && m_pflatbed->lldctrl()) m_pflatbed->lldctrl()->Uninit();
        m_pflatbed.reset();
        return S_OK;
    });
}

HRESULT CLLDController::set_scanparam(orv::ORVLLDSCANPARAM* param) {
    return orv::Guarded<HRESULT>(E_OUTOFMEMORY, E_FAIL, [&]() -> HRESULT {
        if (param == nullptr) return E_INVALIDARG;
        m_param = *param;
        return S_OK;
    });
}

HRESULT CLLDController::ScanBack(const FlatbedScanSettings& front, orv::IOrvImage** outBack) {
    FlatbedScanSettings back = SettingsOfRecord(front.width, front.length, front.left, front.top, kBackDpi, kBackDpi,
                                                24, 1);
    ComRef<orv::IOrvImage> image(NewPageImage(back));
    if (!image) return E_OUTOFMEMORY;
    if (m_pflatbed->tell_scanner() != 0) return E_FAIL;
    const int started = m_pflatbed->scan_start();
    // A failed start skips the read but not scan_end: StartScanEx marks the unit as scanning
    // whatever it answers, so the stop is still due.
    const int read = started == 0 ? m_pflatbed->read(image.get()) : -1;
    const int ended = m_pflatbed->scan_end();
    if (started != 0 || read != 0 || ended != 0) return E_FAIL;
    *outBack = image.release();
    return S_OK;
}

HRESULT CLLDController::scan(orv::IOrvImage** out, orv::IOrvImage** outBack) {
    return orv::Guarded<HRESULT>(E_OUTOFMEMORY, E_FAIL, [&]() -> HRESULT {
        LogTrace("CLLDController::scan2() start");
        if (out) *out = nullptr;
        if (outBack) *outBack = nullptr;
        if (!m_pflatbed) return E_OUTOFMEMORY;
        const orv::ORVLLDSCANPARAM& r = m_param;
        const FlatbedScanSettings settings =
            SettingsOfRecord(r.width, r.height, r.left, r.top, r.xdpi, r.ydpi, r.bpp, outBack ? 1 : 0);
        if (m_pflatbed->set_scanparam(&settings) != 0) return E_FAIL;
        const int told = m_pflatbed->tell_scanner();
        if (told != 0) return told;
        if (CalibrateAndStart(*m_pflatbed) < 0) return E_FAIL;
        // The image is made after the unit has started, so a failure here, or a resolution of zero
        // or less, must end the scan before returning.
        ComRef<orv::IOrvImage> front(settings.xres > 0 && settings.yres > 0 ? NewPageImage(settings) : nullptr);
        if (!front) {
            m_pflatbed->scan_end();
            return E_OUTOFMEMORY;
        }
        if (ReadAndEnd(*m_pflatbed, front.get(), true) < 0) return E_FAIL;
        if (outBack) {
            // When the back fails, the front is dropped with its ComRef and *out stays null: the
            // caller gets both images or neither.
            const HRESULT hr = ScanBack(settings, outBack);
            if (hr < 0) return hr;
        }
        if (out) *out = front.release();
        LogTrace("CLLDController::scan2() end");
        return S_OK;
    });
}

}  // namespace glassbed
