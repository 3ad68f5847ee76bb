// An IOrvImage2 that stands for a whole page held elsewhere (a list of images,
// a spool file, a list of bands): the properties of the page's first image and
// the sum of the lines; it has no data of its own.
#pragma once

#include <windows.h>

#include <cstdint>

#include "orv/OrvImage.h"

namespace glassbed {

struct PageProperties {
    int32_t width = 0;
    int32_t sync = 0;
    int32_t xres = 0;
    int32_t yres = 0;
    int32_t spp = 0;
    int32_t bps = 0;
    int32_t bpp = 0;
    int32_t plane_sequential = 0;
    int32_t reserved = 0;
    int32_t compressed = 0;  // through IOrvImage2; 0 without it
    int32_t data_size = 0;
};

// The properties of `image`; all 0 for a null image.
PageProperties CaptureProperties(orv::IOrvImage* image);

// Whether the image says it holds a compressed stream (IOrvImage2), and its size.
bool CompressedSize(orv::IOrvImage* image, int32_t* size);

// The bytes of one image as it hands them out: the stream size when it is
// compressed, else line bytes x lines.
// Sizes are handed out as 32-bit counts: a larger (or negative) size is -1, logged.
int32_t DeliverableSize(int64_t size);
// The bytes of the image as handed out; -1 when more than a 32-bit count.
int32_t ImageByteCount(orv::IOrvImage* image);

// Reference counted from 1; QueryInterface answers IUnknown, IOrvImage and
// IOrvImage2 with the object itself.
template <typename Interface>
class CPageImageFacade : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&m_refs); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&m_refs);
        if (left == 0) delete this;
        return left;
    }

    uint8_t* STDMETHODCALLTYPE get_data() override { return nullptr; }
    int32_t STDMETHODCALLTYPE get_width() override { return m_props.width; }
    int32_t STDMETHODCALLTYPE get_length() override { return m_total_lines; }
    int32_t STDMETHODCALLTYPE get_sync() override { return m_props.sync; }
    int32_t STDMETHODCALLTYPE get_xres() override { return m_props.xres; }
    int32_t STDMETHODCALLTYPE get_yres() override { return m_props.yres; }
    int32_t STDMETHODCALLTYPE get_spp() override { return m_props.spp; }
    int32_t STDMETHODCALLTYPE get_bps() override { return m_props.bps; }
    int32_t STDMETHODCALLTYPE get_bpp() override { return m_props.bpp; }
    int32_t STDMETHODCALLTYPE is_plane_sequential() override { return m_props.plane_sequential; }
    int32_t STDMETHODCALLTYPE get_reserved() override { return m_props.reserved; }
    int32_t STDMETHODCALLTYPE is_compressed() override { return m_props.compressed; }
    int32_t STDMETHODCALLTYPE get_data_size() override { return m_props.data_size; }

protected:
    CPageImageFacade() = default;
    virtual ~CPageImageFacade() = default;

    PageProperties m_props;
    int32_t m_total_lines = 0;

private:
    volatile LONG m_refs = 1;
};

}  // namespace glassbed
