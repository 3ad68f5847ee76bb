/*
 * Tests image descriptors by their own fields alone; the pixels are never read. The checks build
 * on one another: the pair check runs the single-image check on dest and then on source, and the
 * same-image check adds equal width and length, so the code returned belongs to the first test
 * that fails.
 */
#include "IpArguments.h"

#include <cstdint>

namespace orv::ipcore {

namespace {

bool FormatMatches(const IPImageDesc& image, Format format) {
    const bool binary = image.bps == 1 && image.spp == 1;
    const bool gray = image.bps == 8 && image.spp == 1;
    const bool colour = image.bps == 8 && image.spp == 3;
    switch (format) {
    case Format::Any: return binary || gray || colour;
    case Format::Binary: return binary;
    case Format::Gray: return gray;
    case Format::Colour: return colour;
    case Format::GrayOrColour: return gray || colour;
    }
    return false;
}

}  // namespace

int32_t CheckImage(const IPImageDesc* image, Format format, Pixels pixels) {
    if (image == nullptr) return ip::kErrNullArgument;
    if (image->size != ip::kImageDescSize) return ip::kErrRecordSize;
    if (image->width <= 0 || image->length <= 0) return ip::kErrGeometry;
    if (!FormatMatches(*image, format)) return ip::kErrPixelFormat;
    // Rounds the bits of a line up to whole bytes, in 64 bits so that a huge width cannot
    // overflow: 10 samples of 1 bit give (10 + 7) / 8 = 2 bytes.
    const int64_t lineBytes = (int64_t{image->width} * image->bps * image->spp + 7) / 8;
    if (image->sync < lineBytes) return ip::kErrSync;
    // Padding counts, on the last line too: a sync of 4 with 3 lines needs a data_size of 12.
    const int64_t bytes = int64_t{image->sync} * image->length;
    if (bytes > INT32_MAX || bytes != image->data_size) return ip::kErrDataSize;
    if (pixels == Pixels::Required && image->data == nullptr) return ip::kErrNullArgument;
    return ip::kOk;
}

bool IsEmptyImage(const IPImageDesc* image) {
    // A null pointer is not the empty image.
    return image != nullptr && image->size == ip::kImageDescSize && image->data == nullptr &&
           image->reserved8 == 0 && image->reserved12 == 0 && image->width == 0 && image->length == 0 &&
           image->sync == 0 && image->data_size == 0 && image->bps == 0 && image->spp == 0 &&
           image->color_layout == 0 && image->xres == 0 && image->yres == 0;
}

int32_t CheckImagePair(const IPImageDesc* dest, const IPImageDesc* source, Format format) {
    if (int32_t r = CheckImage(dest, format); r != ip::kOk) return r;
    if (int32_t r = CheckImage(source, format); r != ip::kOk) return r;
    // Under Any or GrayOrColour each image can pass alone and still differ from the other, such as
    // 8 x 1 against 8 x 3.
    if (dest->bps != source->bps || dest->spp != source->spp) return ip::kErrPixelFormat;
    return ip::kOk;
}

int32_t CheckSameImage(const IPImageDesc* dest, const IPImageDesc* source, Format format) {
    if (int32_t r = CheckImagePair(dest, source, format); r != ip::kOk) return r;
    if (dest->width != source->width || dest->length != source->length) return ip::kErrGeometry;
    return ip::kOk;
}

}  // namespace orv::ipcore
