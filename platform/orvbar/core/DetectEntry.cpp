/*
 * Checks the caller's blocks, runs the barcode reader and packs what it finds for the caller.
 * DetectBarcodes converts the search area from 1/300 inch to pixels, and the bar positions back
 * again, so callers never deal in pixels. Failures come back as error codes, with the result's
 * pointer left null once the checks have passed. A filled result block must go through
 * ReleaseBarcodes before it can be used again.
 */
#include "DetectEntry.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "BarcodeReader.h"

namespace orvbar {
namespace {

using namespace orv::bar;

constexpr int32_t kMaxResolution = 9600;  // dpi
constexpr uint32_t kImageDescSize = 52;    // as the caller fills it, on any target

int32_t CheckImage(const orv::IPImageDesc* d) {
    if (!d || d->size != kImageDescSize || !d->data) return kErrImage;
    if (d->bps != 1 || d->spp != 1 || d->width <= 0 || d->length <= 0) return kErrImage;
    // A line must hold all its pixels: 1001 pixels need 126 bytes. The sum is done in 64 bits so
    // that a width near the int limit cannot overflow.
    if (d->sync < (static_cast<int64_t>(d->width) + 7) / 8) return kErrImage;
    // ToInch300 divides by the resolution, so zero must not get past here.
    if (d->xres <= 0 || d->yres <= 0 || d->xres > kMaxResolution || d->yres > kMaxResolution)
        return kErrResolution;
    return kOk;
}

// 1/300 inch to pixels, widened outwards, clipped to [0, limit].
int ToPixels(int64_t value, int resolution, bool up, int limit) {
    int64_t pixels = value * resolution;
    // Division truncates towards zero, so negative values are shifted first to round down. At 200
    // dpi, 100 is 66.67 pixels: 66 rounded down for left and top, 67 rounded up for right and
    // bottom.
    const int64_t down = pixels >= 0 ? pixels / 300 : (pixels - 299) / 300;
    pixels = up ? down + (down * 300 != pixels ? 1 : 0) : down;
    return static_cast<int>(std::clamp<int64_t>(pixels, 0, limit));
}

// Fractions are dropped: 101 pixels at 200 dpi give 151, not 151.5.
int32_t ToInch300(int pixels, int resolution) {
    return static_cast<int32_t>(static_cast<int64_t>(pixels) * 300 / resolution);
}

}  // namespace

int32_t DetectBarcodes(DetectParams* params, DetectResult* result) {
    if (!params || !result) return kErrNullBlock;
    if (params->size != kParamsSize) return kErrParamsSize;
    if (result->size != kResultSize) return kErrResultSize;
    // The pointer must be null on entry; overwriting an earlier result would lose its memory.
    if (result->found) return kErrResultInUse;
    if (const int32_t rc = CheckImage(params->image); rc != kOk) return rc;
    if (params->direction != kDirectionUpright && params->direction != kDirectionTurned) return kErrDirection;
    if (params->maximum < 0) return kErrMaximum;
    if (params->type_count < 0 || params->type_count > kMaxTypeEntries || (params->type_count > 0 && !params->types))
        return kErrTypes;
    const bool hasArea = (params->flags & kFlagSearchArea) != 0;
    if (hasArea && (params->right < params->left || params->bottom < params->top)) return kErrSearchArea;
    result->count = 0;

    const orv::IPImageDesc& d = *params->image;
    BitImage image{d.data, d.width, d.length, d.sync, d.xres, d.yres};
    ReadRequest request;
    request.maximum = params->maximum;
    request.turned = params->direction == kDirectionTurned;
    request.area = {0, 0, image.width, image.length};
    if (hasArea) {
        request.area = {ToPixels(params->left, image.xres, false, image.width),
                        ToPixels(params->top, image.yres, false, image.length),
                        ToPixels(params->right, image.xres, true, image.width),
                        ToPixels(params->bottom, image.yres, true, image.length)};
    }
    std::vector<FoundBarcode> found;
    // Both the list of types and the reader can run out of memory; the caller gets a code instead
    // of an exception.
    try {
        for (int32_t i = 0; i < params->type_count; ++i)
            request.types.push_back({params->types[i].type, params->types[i].option_bits});
        found = ReadBarcodes(image, request);
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
    // Finding nothing is a success with count 0 and a null pointer.
    if (found.empty()) return kOk;

    // Entries first, then their texts, in one block.
    size_t bytes = found.size() * sizeof(FoundEntry);
    // One byte more for each text's closing NUL.
    for (const FoundBarcode& f : found) bytes += f.text.size() + 1;
    uint8_t* block = new (std::nothrow) uint8_t[bytes];
    if (!block) return kErrNoMemory;
    auto* entries = reinterpret_cast<FoundEntry*>(block);
    char* texts = reinterpret_cast<char*>(block + found.size() * sizeof(FoundEntry));
    for (size_t i = 0; i < found.size(); ++i) {
        const FoundBarcode& f = found[i];
        std::memcpy(texts, f.text.c_str(), f.text.size() + 1);
        entries[i] = {f.type, texts, ToInch300(f.bars.left, image.xres), ToInch300(f.bars.top, image.yres),
                      ToInch300(f.bars.right, image.xres), ToInch300(f.bars.bottom, image.yres)};
        texts += f.text.size() + 1;
    }
    result->found = entries;
    result->count = static_cast<int32_t>(found.size());
    return kOk;
}

int32_t ReleaseBarcodes(DetectResult* result) {
    if (!result) return kErrNullBlock;
    if (result->size != kResultSize) return kErrResultSize;
    // The entries stand at the front of the block, so this pointer is the one new[] returned, and
    // it is deleted as the byte array it was allocated as.
    delete[] reinterpret_cast<uint8_t*>(result->found);
    // With the pointer null, a second release does nothing and DetectBarcodes accepts the block
    // again.
    result->found = nullptr;
    result->count = 0;
    return kOk;
}

}  // namespace orvbar
