// A JPEG-compressed page: get_data() is the stream, get_data_size() its size.
#pragma once

#include "orv/OrvImage.h"

namespace orv {

// Presents a JPEG stream through the IOrvImage2 interface, with is_compressed() answering 1 so
// that a caller does not take the bytes for plain lines. The page layout is given to the
// constructor, while set_stream and set_samples supply the stream and the sample format. By
// default there is no stream, and its size is 0.
class CJpegImg final : public IOrvImage2 {
public:
    CJpegImg(int32_t width, int32_t length, int32_t sync, int32_t xres, int32_t yres);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // The object keeps ownership, so a pointer taken here must not be used after a later
    // set_stream.
    uint8_t* STDMETHODCALLTYPE get_data() override { return m_stream; }
    int32_t STDMETHODCALLTYPE get_width() override { return m_width; }
    int32_t STDMETHODCALLTYPE get_length() override { return m_length; }
    int32_t STDMETHODCALLTYPE get_sync() override { return m_sync; }
    int32_t STDMETHODCALLTYPE get_xres() override { return m_xres; }
    int32_t STDMETHODCALLTYPE get_yres() override { return m_yres; }
    int32_t STDMETHODCALLTYPE get_spp() override { return m_spp; }
    int32_t STDMETHODCALLTYPE get_bps() override { return m_bps; }
    // With the defaults this is 3 * 8 = 24; after set_samples(1, 8) it is 8.
    int32_t STDMETHODCALLTYPE get_bpp() override { return m_spp * m_bps; }
    int32_t STDMETHODCALLTYPE is_plane_sequential() override { return 0; }
    int32_t STDMETHODCALLTYPE get_reserved() override { return 0; }
    int32_t STDMETHODCALLTYPE is_compressed() override { return 1; }
    int32_t STDMETHODCALLTYPE get_data_size() override { return m_size; }

    // Takes over a stream allocated with malloc; any earlier stream is freed.
    void set_stream(uint8_t* stream, int32_t size);
    void set_samples(int32_t spp, int32_t bps) {
        m_spp = spp;
        m_bps = bps;
    }

private:
    ~CJpegImg();

    // Starts at 1 because the creator already holds a reference and owes one Release().
    LONG m_refs = 1;
    int32_t m_width;
    int32_t m_length;
    int32_t m_sync;
    int32_t m_xres;
    int32_t m_yres;
    int32_t m_bps = 8;
    int32_t m_spp = 3;
    int32_t m_compressed = 1;
    int32_t m_size = 0;
    uint8_t* m_stream = nullptr;
};

}  // namespace orv
