// The in-memory page image: the IOrvImage getters, then the operations that the
// processing steps call on images they know to be of this family.
#pragma once

#include <cstdint>

#include "ImageBuffer.h"
#include "ImageInfo.h"
#include "PixelOps.h"
#include "orv/OrvImage.h"

namespace orv {

class CImg : public IOrvImage {
public:
    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IOrvImage
    uint8_t* STDMETHODCALLTYPE get_data() override { return m_data; }
    int32_t STDMETHODCALLTYPE get_width() override { return m_width; }
    int32_t STDMETHODCALLTYPE get_length() override { return m_length; }
    int32_t STDMETHODCALLTYPE get_sync() override { return m_sync; }
    int32_t STDMETHODCALLTYPE get_xres() override { return m_xres; }
    int32_t STDMETHODCALLTYPE get_yres() override { return m_yres; }
    int32_t STDMETHODCALLTYPE get_spp() override { return m_bpp == 24 ? 3 : 1; }
    int32_t STDMETHODCALLTYPE get_bps() override { return m_bpp == 8 || m_bpp == 24 ? 8 : 1; }
    int32_t STDMETHODCALLTYPE get_bpp() override { return m_bpp; }
    int32_t STDMETHODCALLTYPE is_plane_sequential() override { return 0; }
    int32_t STDMETHODCALLTYPE get_reserved() override { return 0; }

    // Operations beyond the interface, in their slot order (14 on). Results are
    // new images with one reference, or null when they cannot be allocated.
    virtual void destroy() = 0;
    virtual void set_pixel(int32_t x, int32_t y, uint32_t value) = 0;
    virtual uint32_t get_pixel(int32_t x, int32_t y) = 0;
    virtual CImg* to_binary(int32_t threshold) = 0;
    virtual CImg* to_gray() = 0;
    virtual CImg* to_color() = 0;
    virtual int32_t is_dark(int32_t x, int32_t y, int32_t threshold) = 0;
    virtual CImg* equalize_resolution();
    // Always 0; see pixels::ContentArea for the eight points.
    virtual int32_t get_content_area(int32_t* scratch, int32_t* points);
    virtual CImg* crop(int32_t x, int32_t y, int32_t width, int32_t length) = 0;
    virtual void invert();
    virtual void append(CImg* image);
    virtual void trim(int32_t x, int32_t y, int32_t width, int32_t length, int32_t compact);
#ifndef ORV_TOOL_IMAGES  // the tools' build has 27 slots: no pack_lines
    virtual void pack_lines(int32_t alignment);
#endif

    // Keeps the first lines only (0..length), the pixels left where they are.
    void keep_lines(int32_t lines);
    // A compact trim that starts at the exact pixel for every depth (a 1-bit
    // trim takes its left edge in whole bytes; here its bits are shifted).
    void cut(int32_t x, int32_t y, int32_t width, int32_t length);

    // 1 for the line-planar colour kind, else 0 (ImageInfo::color_layout).
    virtual int32_t color_layout() const { return 0; }

    bool owns_buffer() const { return m_ownsBuffer; }
    const ImageBuffer& buffer() const { return m_buffer; }
    int32_t appended_lines() const { return m_appendedLines; }
    IOrvImage* source() const { return m_source; }
    pixels::Raster raster() const { return {m_data, m_width, m_length, m_sync}; }

protected:
    CImg() = default;
    // Frees the own buffer, or releases the source image it shows.
    ~CImg();
    CImg(const CImg&) = delete;
    CImg& operator=(const CImg&) = delete;

    // What create_image needs to make an image like this one.
    ImageInfo describe() const;
    // A copy of this image: same kind, size, sync and pixel bytes.
    CImg* copy() const;
    // An empty image of the given bpp with this one's size and resolutions,
    // interleaved, default sync.
    CImg* blank_like(int32_t bpp, int32_t width, int32_t length) const;
    // Lines of an image already converted to this kind go to the append cursor;
    // the converted image is released.
    void append_converted(CImg* converted);

    friend CImg* create_image(const ImageInfo& info);
    friend CImg* create_image_on_buffer(const ImageInfo& info);
    friend CImg* create_image_holding(IOrvImage* source, const ImageInfo& info);
    friend CImg* create_view(IOrvImage* image, bool holdSource);

    LONG m_refs = 1;
    IOrvImage* m_source = nullptr;
    uint8_t* m_data = nullptr;
    int32_t m_width = 0;
    int32_t m_length = 0;
    int32_t m_sync = 0;
    int32_t m_xres = 0;
    int32_t m_yres = 0;
    int32_t m_bpp = 0;
    bool m_ownsBuffer = false;
    uint8_t* m_appendCursor = nullptr;
    int32_t m_appendedLines = 0;
    ImageBuffer m_buffer;
};

}  // namespace orv
