// The size rules of the image factories (orv::pixels::DefaultSync,
// ImageBytes, LayoutFits: create_image, create_image_on_buffer and the views
// ask them with the image record's numbers), and the pixel operations on
// every layout they let through.
//
// Input: the depth, width, length and bytes per line as 32-bit numbers, a
// region and a threshold. Properties: a layout fits exactly when its numbers
// are not negative, a line of sync bytes holds the kind's pixels and sync x
// length stays within a signed 32-bit size; on a layout that fits (held to
// 16 KiB, so that one input stays fast) every pixel operation of the kind
// keeps to the buffer of exactly sync x length bytes, which AddressSanitizer
// watches, and reads back what it wrote.
#include <memory>

#include "FuzzInput.h"
#include "PixelOps.h"

namespace {

using orv::pixels::Raster;
namespace px = orv::pixels;

constexpr int64_t kMaxSize = 2147483647;
constexpr uint32_t kWorkLimit = 16 * 1024;

int64_t LineBytes(int32_t bpp, int64_t width) { return bpp == 1 ? (width + 7) / 8 : width * (bpp / 8); }

struct Buffer {
    std::unique_ptr<uint8_t[]> bytes;
    Raster raster;
};

Buffer Make(int32_t bpp, int32_t width, int32_t length, int32_t sync, uint8_t fill) {
    Buffer b;
    const size_t size = size_t(sync) * size_t(length);
    b.bytes = std::make_unique<uint8_t[]>(size ? size : 1);
    std::memset(b.bytes.get(), fill, size ? size : 1);
    b.raster = Raster{b.bytes.get(), width, length, sync};
    return b;
}

void Work(orvfuzz::FuzzInput& in, int32_t bpp, int32_t width, int32_t length, int32_t sync) {
    Buffer image = Make(bpp, width, length, sync, in.U8());
    const Raster& r = image.raster;
    const int32_t threshold = in.U8();
    const int32_t right = width - 1, bottom = length - 1;
    if (width > 0 && length > 0) {
        for (auto [x, y] : {std::pair{0, 0}, std::pair{right, 0}, std::pair{0, bottom}, std::pair{right, bottom}}) {
            const uint32_t v = in.U32() & 0xFFFFFF;
            if (bpp == 1) {
                px::SetBit(r, x, y, v & 1);
                FUZZ_CHECK(px::GetBit(r, x, y) == (v & 1));
            } else if (bpp == 8) {
                px::SetGray(r, x, y, v);
                FUZZ_CHECK(px::GetGray(r, x, y) == (v & 0xFF));
            } else {
                px::SetColor(r, x, y, v);
                FUZZ_CHECK(px::GetColor(r, x, y) == v);
                px::SetPlanar(r, x, y, v);
                FUZZ_CHECK(px::GetPlanar(r, x, y) == v);
            }
        }
    }
    // Outside the image nothing is read or written.
    FUZZ_CHECK(px::GetBit(r, width, 0) == 0 && px::GetGray(r, 0, length) == 0 && px::GetColor(r, -1, 0) == 0);
    px::SetGray(r, width, length, 1);

    px::Invert(r);
    int32_t scratch[4] = {}, points[8] = {};
    if (bpp == 1)
        px::ContentArea(width, length, scratch, points, [&](int32_t x, int32_t y) { return px::IsDarkBit(r, x, y); });
    else if (bpp == 8)
        px::ContentArea(width, length, scratch, points,
                        [&](int32_t x, int32_t y) { return px::IsDarkGray(r, x, y, threshold); });
    else
        px::ContentArea(width, length, scratch, points,
                        [&](int32_t x, int32_t y) { return px::IsDarkColor(r, x, y, threshold); });

    // The conversions into an image of the same size with the target kind's own layout.
    auto converted = [&](int32_t targetBpp) {
        int32_t targetSync = 0;
        uint32_t bytes = 0;
        if (!px::DefaultSync(targetBpp, width, &targetSync) || !px::ImageBytes(targetSync, length, &bytes) ||
            bytes > kWorkLimit)
            return Buffer{};
        return Make(targetBpp, width, length, targetSync, 0);
    };
    if (bpp == 8) {
        if (Buffer b = converted(1); b.bytes) px::GrayToBinary(r, b.raster, threshold);
        if (Buffer c = converted(24); c.bytes) px::GrayToColor(r, c.raster);
    }
    if (bpp == 24) {
        if (Buffer b = converted(1); b.bytes) px::ColorToBinary(r, b.raster, threshold);
        if (Buffer g = converted(8); g.bytes) px::ColorToGray(r, g.raster);
        if (Buffer c = converted(24); c.bytes) px::PlanarToColor(r, c.raster);
    }

    // A region inside the image, cut out and cut in place.
    if (width > 0 && length > 0) {
        const int32_t x = int32_t(in.U32() % uint32_t(width)), y = int32_t(in.U32() % uint32_t(length));
        const int32_t w = 1 + int32_t(in.U32() % uint32_t(width - x)), h = 1 + int32_t(in.U32() % uint32_t(length - y));
        int32_t cutSync = 0;
        uint32_t cutBytes = 0;
        if (px::DefaultSync(bpp, w, &cutSync) && px::ImageBytes(cutSync, h, &cutBytes) && cutBytes <= kWorkLimit) {
            Buffer cut = Make(bpp, w, h, cutSync, 0);
            if (bpp == 1)
                px::CropBits(r, cut.raster, x, y);
            else
                px::CropBytes(r, cut.raster, x, y, bpp / 8);
            FUZZ_CHECK(px::AppendLines(r, in.U16() % (length + 1), cut.raster) >= 0);
        }
        Raster trimmed = r;
        const bool compact = in.Bit();
        if (bpp == 1)
            px::TrimBits(trimmed, x, y, w, h, compact);
        else
            px::TrimBytes(trimmed, x, y, w, h, bpp / 8, compact);
        if (bpp == 1) px::PackLines(trimmed, 1 + in.U8());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::FuzzInput in(data, size);
    static const int32_t kDepths[] = {1, 8, 24, 0, 4, 16, 32, -8};
    const int32_t bpp = kDepths[in.U8() % 8];
    const int32_t width = int32_t(in.U32()), length = int32_t(in.U32()), sync = int32_t(in.U32());

    int32_t least = -1;
    const bool kind = bpp == 1 || bpp == 8 || bpp == 24;
    const bool defaultFits = kind && width >= 0 && LineBytes(bpp, width) <= kMaxSize;
    FUZZ_CHECK(px::DefaultSync(bpp, width, &least) == defaultFits);
    if (defaultFits) FUZZ_CHECK(least == LineBytes(bpp, width));
    uint32_t bytes = 0;
    const bool sizeFits = sync >= 0 && length >= 0 && int64_t(sync) * length <= kMaxSize;
    FUZZ_CHECK(px::ImageBytes(sync, length, &bytes) == sizeFits);
    if (sizeFits) FUZZ_CHECK(bytes == uint64_t(int64_t(sync) * length));
    const bool fits = defaultFits && length >= 0 && sync >= LineBytes(bpp, width) && sizeFits;
    FUZZ_CHECK(px::LayoutFits(bpp, width, length, sync) == fits);
    // Layouts of millions of columns and no line (or the reverse) hold no
    // byte, but the operations walk them column by column or line by line:
    // they are left out, as slow rather than unsafe.
    if (fits && bytes <= kWorkLimit && int64_t(width) + length <= 8 * int64_t(kWorkLimit))
        Work(in, bpp, width, length, sync);
    return 0;
}
