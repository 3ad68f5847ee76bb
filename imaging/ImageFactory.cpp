/*
 * Builds page images of the class that fits their bits per pixel and colour layout. create_image
 * allocates a buffer of its own, while the others wrap existing pixels and differ in who must keep
 * those alive. Sizes are checked before an object is made, so a refused layout leaves nothing to
 * clean up.
 */
#include "ImageFactory.h"

#include <cstring>
#include <new>

#include "ImageKinds.h"

namespace orv {

namespace {

// The layout matters only at 24 bits; an unknown depth gives null, as does a lack of memory.
CImg* NewOfKind(int32_t bpp, int32_t colorLayout) {
    switch (bpp) {
    case 1: return new (std::nothrow) CBinaryImg;
    case 8: return new (std::nothrow) CGrayImg;
    case 24:
        if (colorLayout == kColorLayoutPlanar) return new (std::nothrow) CColorImg2;
        return new (std::nothrow) CColorImg;
    default: return nullptr;
    }
}

bool Supported(int32_t bpp) { return bpp == 1 || bpp == 8 || bpp == 24; }

}  // namespace

CImg* create_image(const ImageInfo& info) {
    int32_t sync = info.sync;
    if (!Supported(info.bpp) || info.width < 0) return nullptr;
    // A sync of 0 is replaced by the default for this depth and width before any size is checked.
    if (sync == 0 && !pixels::DefaultSync(info.bpp, info.width, &sync)) return nullptr;
    uint32_t bytes = 0;
    if (!pixels::LayoutFits(info.bpp, info.width, info.length, sync)) return nullptr;
    if (!pixels::ImageBytes(sync, info.length, &bytes)) return nullptr;

    CImg* image = NewOfKind(info.bpp, info.color_layout);
    if (!image) return nullptr;
    image->m_width = info.width;
    image->m_length = info.length;
    image->m_sync = sync;
    image->m_xres = info.xres;
    image->m_yres = info.yres;
    image->m_bpp = info.bpp;
    image->m_data = image->m_buffer.allocate(bytes);
    if (!image->m_data) {
        // No caller has seen the object yet, so it is deleted directly instead of being released.
        image->destroy();
        return nullptr;
    }
    image->m_ownsBuffer = true;
    image->m_appendCursor = image->m_data;
    // Copies the whole block and not line by line, so info.data must use the same sync and hold at
    // least this many bytes.
    if (info.data) std::memcpy(image->m_data, info.data, bytes);
    return image;
}

CImg* create_image_on_buffer(const ImageInfo& info) {
    // Unlike in create_image, a sync of 0 is refused here, because the lines already exist and
    // their spacing must be known.
    if (!info.data || info.sync <= 0 || !Supported(info.bpp)) return nullptr;
    if (!pixels::LayoutFits(info.bpp, info.width, info.length, info.sync)) return nullptr;
    CImg* image = NewOfKind(info.bpp, info.color_layout);
    if (!image) return nullptr;
    image->m_data = info.data;
    image->m_width = info.width;
    image->m_length = info.length;
    image->m_sync = info.sync;
    image->m_xres = info.xres;
    image->m_yres = info.yres;
    image->m_bpp = info.bpp;
    image->m_appendCursor = info.data;
    return image;
}

CImg* create_image_holding(IOrvImage* source, const ImageInfo& info) {
    if (!source) return nullptr;
    CImg* image = create_image_on_buffer(info);
    if (!image) return nullptr;
    // Taken only once the image exists, so a failure leaves the source's reference count as it
    // was.
    source->AddRef();
    image->m_source = source;
    return image;
}

CImg* create_view(IOrvImage* source, bool holdSource) {
    if (!source) return nullptr;
    const int32_t bpp = source->get_bpp();
    if (!pixels::LayoutFits(bpp, source->get_width(), source->get_length(), source->get_sync())) return nullptr;
    // Layout 0 makes a CColorImg even when the source is line-planar. An unsupported depth also
    // ends here, as null.
    CImg* image = NewOfKind(bpp, 0);
    if (!image) return nullptr;
    image->m_data = source->get_data();
    image->m_width = source->get_width();
    image->m_length = source->get_length();
    image->m_sync = source->get_sync();
    image->m_xres = source->get_xres();
    image->m_yres = source->get_yres();
    image->m_bpp = bpp;
    image->m_appendCursor = image->m_data;
    // Without this reference the caller must keep the source alive for as long as the new image is
    // used.
    if (holdSource) {
        source->AddRef();
        image->m_source = source;
    }
    return image;
}

CImg* create_image_view(IOrvImage* image) { return create_view(image, true); }

CImg* create_image_alias(IOrvImage* image) { return create_view(image, false); }

}  // namespace orv
