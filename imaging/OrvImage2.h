// Another image's pixels presented with a bytes-per-line and depth of its own:
// a colour page converted to gray in place is handed on as an 8-bit image.
#pragma once

#include "orv/OrvImage.h"

namespace orv {

class COrvImage2 final : public IOrvImage {
public:
    // Holds a reference to the wrapped image for its whole life.
    COrvImage2(IOrvImage* wrapped, int32_t sync, int32_t bpp);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    uint8_t* STDMETHODCALLTYPE get_data() override { return m_wrapped->get_data(); }
    int32_t STDMETHODCALLTYPE get_width() override { return m_wrapped->get_width(); }
    int32_t STDMETHODCALLTYPE get_length() override { return m_wrapped->get_length(); }
    int32_t STDMETHODCALLTYPE get_sync() override { return m_sync; }
    int32_t STDMETHODCALLTYPE get_xres() override { return m_wrapped->get_xres(); }
    int32_t STDMETHODCALLTYPE get_yres() override { return m_wrapped->get_yres(); }
    int32_t STDMETHODCALLTYPE get_spp() override { return m_bpp == 24 ? 3 : 1; }
    int32_t STDMETHODCALLTYPE get_bps() override { return m_bpp == 8 || m_bpp == 24 ? 8 : 1; }
    int32_t STDMETHODCALLTYPE get_bpp() override { return m_bpp; }
    int32_t STDMETHODCALLTYPE is_plane_sequential() override { return 0; }
    int32_t STDMETHODCALLTYPE get_reserved() override { return 0; }

private:
    ~COrvImage2();

    LONG m_refs = 1;
    IOrvImage* m_wrapped;
    int32_t m_sync;
    int32_t m_bpp;
};

}  // namespace orv
