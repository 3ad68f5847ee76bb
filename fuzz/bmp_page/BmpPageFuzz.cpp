// A page from an image file, as the simulated unit reads it (plt470sim
// --page FILE, UnitConfig::page): an uncompressed 24- or 32-bit BMP.
//
// Input: the file. Properties: a file the reader takes is a BMP of that kind
// whose rows all lie inside the file; every pixel of the page (sampled at
// its corners and middle, up to 1200 dpi) is the one its row and column hold
// in the file, bottom-up or top-down as the header says; positions off the
// page show the lid; a file it refuses gets a reason.
#include <string>

#include "BmpPage.h"
#include "FuzzInput.h"
#include "TestPage.h"

namespace {

uint32_t Le32(const std::vector<uint8_t>& d, size_t at) {
    return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const plt470sim::Bytes file(data, data + size);
    std::string error;
    const auto page = plt470sim::BmpPage::decode(file, error);
    if (!page) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(size >= 54 && file[0] == 'B' && file[1] == 'M');
    const int64_t width = int32_t(Le32(file, 18));
    const int64_t height = int32_t(Le32(file, 22));
    const unsigned bits = file[28] | file[29] << 8;
    FUZZ_CHECK(bits == 24 || bits == 32);
    FUZZ_CHECK(width > 0 && page->width() == width && page->height() == (height < 0 ? -height : height));
    const uint64_t stride = (uint64_t(width) * bits / 8 + 3) / 4 * 4;
    const uint64_t offset = Le32(file, 10);
    FUZZ_CHECK(offset + stride * page->height() <= size);
    FUZZ_CHECK(page->dpi() > 0);

    FUZZ_CHECK(page->at(plt470sim::Side::Front, -1, 0) == plt470sim::TestPage::kLid);
    // Positions are in 1/1200 inch on the glass: pixel (x, y) begins at x *
    // 1200 / dpi, rounded up. Above 1200 dpi a position spans several pixels.
    if (page->dpi() > 1200) return 0;
    const auto at = [&](int64_t x, int64_t y) {
        const int64_t ux = (x * 1200 + page->dpi() - 1) / page->dpi();
        const int64_t uy = (y * 1200 + page->dpi() - 1) / page->dpi();
        return page->at(plt470sim::Side::Front, int32_t(ux), int32_t(uy));
    };
    const int64_t h = page->height();
    for (int64_t y : {int64_t(0), h / 2, h - 1})
        for (int64_t x : {int64_t(0), width / 2, width - 1}) {
            if ((x * 1200 + page->dpi() - 1) / page->dpi() > INT32_MAX) continue;
            if ((y * 1200 + page->dpi() - 1) / page->dpi() > INT32_MAX) continue;
            const int64_t row = height < 0 ? y : h - 1 - y;
            const uint8_t* p = &file[offset + stride * row + x * (bits / 8)];
            const plt470sim::Rgb expected{p[2], p[1], p[0]};
            FUZZ_CHECK(at(x, y) == expected);
        }
    return 0;
}
