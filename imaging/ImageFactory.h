// Making page images: with an own buffer, over the caller's pixels, or over
// another image's pixels.
#pragma once

#include "Img.h"

namespace orv {

// A new image with its own buffer (a copy of info.data when given), or null for
// an unsupported bpp, a size that does not fit, or no memory.
CImg* create_image(const ImageInfo& info);
// A new image over info.data, which the caller keeps alive; null when data is
// null, sync is not positive or the bpp is unsupported.
CImg* create_image_on_buffer(const ImageInfo& info);
// The same over pixels that belong to `source` (laid out anew by info), holding
// a reference to it; null as above or when source is null.
CImg* create_image_holding(IOrvImage* source, const ImageInfo& info);
// A new image over another image's pixels (24 bits always interleaved). The
// view holds a reference to its source; the alias does not.
CImg* create_image_view(IOrvImage* image);
CImg* create_image_alias(IOrvImage* image);
CImg* create_view(IOrvImage* image, bool holdSource);

}  // namespace orv
