// Automatic resolution: orvip.dll's DetectResolution names the resolution
// that suits the page's text, and the page is converted to it (doubled for
// 1-bit output) by an index-table converter set up from CSI.
#pragma once

#include "ImageLibraries.h"
#include "StepLibrary.h"
#include "OrvIPModule.h"

namespace orv {

// The scan information as the converter should see it for one page: the
// window's side has the detected resolution R (doubled for 1-bit output) and
// the page's size at R; the scanner's side is the page itself. Lives on the
// stack for one call; its reference count does nothing.
class CSI final : public IOrvAlmanac {
public:
    CSI(IOrvAlmanac* real, IOrvImage* page, const DetectResolutionParams* params)
        : m_real(real), m_page(page), m_params(params) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 0; }
    ULONG STDMETHODCALLTYPE Release() override { return 0; }
    int STDMETHODCALLTYPE Init(IOrvSDKDriverC*) override { return 0; }
    int STDMETHODCALLTYPE Uninit() override { return 0; }
    int STDMETHODCALLTYPE select_window(int32_t n) override { return m_real->select_window(n); }
    int32_t STDMETHODCALLTYPE get_xres(int32_t side) override;
    int32_t STDMETHODCALLTYPE get_yres(int32_t side) override;
    int32_t STDMETHODCALLTYPE get_left(int32_t side, uint8_t mud) override { return m_real->get_left(side, mud); }
    int32_t STDMETHODCALLTYPE get_top(int32_t side, uint8_t mud) override { return m_real->get_top(side, mud); }
    int32_t STDMETHODCALLTYPE get_width(int32_t side, uint8_t mud) override;
    int32_t STDMETHODCALLTYPE get_length(int32_t side, uint8_t mud) override;
    int32_t STDMETHODCALLTYPE get_spp(int32_t side) override { return m_real->get_spp(side); }
    int32_t STDMETHODCALLTYPE get_bps(int32_t side) override { return m_real->get_bps(side); }
    int32_t STDMETHODCALLTYPE get_bpp(int32_t side) override;
    int32_t STDMETHODCALLTYPE get_brightness(int32_t side) override { return m_real->get_brightness(side); }
    int32_t STDMETHODCALLTYPE get_contrast(int32_t side) override { return m_real->get_contrast(side); }
    int32_t STDMETHODCALLTYPE get_unit() override { return m_real->get_unit(); }
    int32_t STDMETHODCALLTYPE get_value(int32_t side, int32_t key) override { return m_real->get_value(side, key); }
    const uint8_t* STDMETHODCALLTYPE get_string(int32_t side, int32_t key) override {
        return m_real->get_string(side, key);
    }

private:
    int32_t detected();
    // The page's extent in 1/1200 inch, or in pixels at the side's resolution.
    int32_t extent(int32_t side, uint8_t mud, int32_t pixels, int32_t res);

    IOrvAlmanac* m_real;
    IOrvImage* m_page;
    const DetectResolutionParams* m_params;
};

class CAutoResolution final : public COrvIPModule {
public:
    CAutoResolution() : COrvIPModule("CAutoResolution") {}

    // -4500 without memory, -4514 when orvip.dll cannot be loaded.
    int Init(IOrvAlmanac* info) override;
    // A failed detection leaves the page as it is.
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

private:
    StepLibrary<COrvIPDll> m_ip;
    IOrvAlmanac* m_info = nullptr;
};

}  // namespace orv
