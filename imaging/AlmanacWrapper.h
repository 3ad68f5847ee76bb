// A scan information in front of another one that answers a few questions
// its own way: the depth of the window, the binarisation mode, and (when not
// 0) the resolutions. Everything else is the inner object's answer.
#pragma once

#include "orv/OrvAlmanac.h"

namespace orv {

class CAlmanacWrapper final : public IOrvAlmanac {
public:
    // The inner object is not reference-counted: it outlives the wrapper.
    // mode: 1 dither, 2 and 3 the text-enhancing binarisers, else fixed.
    CAlmanacWrapper(IOrvAlmanac* inner, int32_t mode, int32_t spp, int32_t bps, int32_t bpp)
        : m_inner(inner), m_mode(mode), m_spp(spp), m_bps(bps), m_bpp(bpp) {}

    void set_resolutions(int32_t xres, int32_t yres) {
        m_xres = xres;
        m_yres = yres;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    int STDMETHODCALLTYPE Init(IOrvSDKDriverC*) override;
    int STDMETHODCALLTYPE Uninit() override;
    int STDMETHODCALLTYPE select_window(int32_t n) override { return m_inner->select_window(n); }
    int32_t STDMETHODCALLTYPE get_xres(int32_t side) override { return m_xres ? m_xres : m_inner->get_xres(side); }
    int32_t STDMETHODCALLTYPE get_yres(int32_t side) override { return m_yres ? m_yres : m_inner->get_yres(side); }
    int32_t STDMETHODCALLTYPE get_left(int32_t side, uint8_t mud) override { return m_inner->get_left(side, mud); }
    int32_t STDMETHODCALLTYPE get_top(int32_t side, uint8_t mud) override { return m_inner->get_top(side, mud); }
    int32_t STDMETHODCALLTYPE get_width(int32_t side, uint8_t mud) override { return m_inner->get_width(side, mud); }
    int32_t STDMETHODCALLTYPE get_length(int32_t side, uint8_t mud) override {
        return m_inner->get_length(side, mud);
    }
    int32_t STDMETHODCALLTYPE get_spp(int32_t side) override { return side == ALMANAC_APP ? m_spp : m_inner->get_spp(side); }
    int32_t STDMETHODCALLTYPE get_bps(int32_t side) override { return side == ALMANAC_APP ? m_bps : m_inner->get_bps(side); }
    int32_t STDMETHODCALLTYPE get_bpp(int32_t side) override { return side == ALMANAC_APP ? m_bpp : m_inner->get_bpp(side); }
    int32_t STDMETHODCALLTYPE get_brightness(int32_t side) override { return m_inner->get_brightness(side); }
    int32_t STDMETHODCALLTYPE get_contrast(int32_t side) override { return m_inner->get_contrast(side); }
    int32_t STDMETHODCALLTYPE get_unit() override { return m_inner->get_unit(); }
    int32_t STDMETHODCALLTYPE get_value(int32_t side, int32_t key) override;
    const uint8_t* STDMETHODCALLTYPE get_string(int32_t side, int32_t key) override {
        return m_inner->get_string(side, key);
    }

private:
    ~CAlmanacWrapper() = default;

    LONG m_refs = 1;
    IOrvAlmanac* m_inner;
    int32_t m_mode;
    int32_t m_spp;
    int32_t m_bps;
    int32_t m_bpp;
    int32_t m_xres = 0;
    int32_t m_yres = 0;
};

}  // namespace orv
