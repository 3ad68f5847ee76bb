/*
 * Translates between page images and the library's descriptor. DescribeImage borrows the image's
 * pixel pointer, so the descriptor is good only while that image keeps its buffer.
 */
#include "ImageDescriptor.h"

#include "ImageFactory.h"

namespace orv {

namespace {

ImageInfo InfoFor(const IPImageDesc& desc) {
    // The data field stays null, so create_image allocates without copying pixels.
    ImageInfo info;
    info.width = desc.width;
    info.length = desc.length;
    info.sync = desc.sync;
    info.xres = desc.xres;
    info.yres = desc.yres;
    // Three samples of 8 bits give 24; a product other than 1, 8 or 24 makes create_image return
    // null.
    info.bpp = desc.spp * desc.bps;
    info.color_layout = desc.color_layout;
    return info;
}

}  // namespace

IPImageDesc DescribeImage(IOrvImage* image) {
    IPImageDesc desc = {};
    desc.size = ip::kImageDescSize;
    if (!image) return desc;
    desc.data = image->get_data();
    desc.width = image->get_width();
    desc.length = image->get_length();
    desc.sync = image->get_sync();
    desc.data_size = static_cast<int32_t>(static_cast<int64_t>(desc.sync) * desc.length);
    desc.bps = image->get_bps();
    desc.spp = image->get_spp();
    desc.xres = image->get_xres();
    desc.yres = image->get_yres();
    return desc;
}

CImg* ImageForDescriptor(const IPImageDesc& desc) { return create_image(InfoFor(desc)); }

CImg* ViewOfImage(IOrvImage* image) { return create_image_alias(image); }

}  // namespace orv
