// Between image objects and the image descriptor that orvip.dll takes.
#pragma once

#include "Img.h"
#include "orv/OrvIpApi.h"

namespace orv {

// The descriptor of an image; for a null image a descriptor of zeros with size 52.
IPImageDesc DescribeImage(IOrvImage* image);
// A new image with its own buffer laid out as the descriptor says (width,
// length, sync, resolutions, colour layout, bits per pixel = samples x bits
// per sample); null when it cannot be made.
CImg* ImageForDescriptor(const IPImageDesc& desc);
// A new image over the same pixels, not holding the source.
CImg* ViewOfImage(IOrvImage* image);

}  // namespace orv
