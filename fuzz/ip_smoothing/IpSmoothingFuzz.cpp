// ColorSaturation's background smoothing against its rule written pixel by
// pixel with the library's rounding.
//
// Input: samples per pixel (odd: 3, even: 1), width - 1 and length - 1 (up to
// 96 and 64), the tolerance, the four points (x and y as signed bytes, so
// some lie outside the page), then the page's samples. Property: every
// sample of the result is the rule's.
#include <algorithm>
#include <vector>

#include "FuzzInput.h"
#include "IpEntries.h"
#include "PixelReference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orv;
    orvfuzz::FuzzInput input(data, size);
    const int32_t spp = (input.U8() & 1) ? 3 : 1;
    const int32_t width = 1 + input.U8() % 96, length = 1 + input.U8() % 64;
    const int32_t tolerance = input.U8();
    int32_t px[4], py[4];
    for (int i = 0; i < 4; ++i) {
        px[i] = static_cast<int8_t>(input.U8());
        py[i] = static_cast<int8_t>(input.U8());
    }
    std::vector<uint8_t> samples = input.Bytes(static_cast<size_t>(width) * length * spp);

    IPImageDesc page{};
    page.size = ip::kImageDescSize;
    page.width = width;
    page.length = length;
    page.bps = 8;
    page.spp = spp;
    page.sync = (width * spp + 3) / 4 * 4;
    page.data_size = page.sync * length;
    page.xres = page.yres = 300;
    std::vector<uint8_t> bytes(static_cast<size_t>(page.data_size), 0x5A);
    for (int32_t y = 0; y < length; ++y)
        std::copy_n(samples.begin() + static_cast<size_t>(y) * width * spp, width * spp,
                    bytes.begin() + static_cast<size_t>(y) * page.sync);
    page.data = bytes.data();

    SmoothingParams params{};
    params.size = ip::kSmoothingSize;
    params.value4 = 4;
    params.value12 = -1;
    params.value16 = tolerance;
    params.left_x = px[0], params.left_y = py[0];
    params.top_x = px[1], params.top_y = py[1];
    params.bottom_x = px[2], params.bottom_y = py[2];
    params.right_x = px[3], params.right_y = py[3];
    FUZZ_CHECK(ipcore::ColorSaturation(&page, &params) == ip::kOk);

    ipref::EvenBackground(samples, width, length, spp, px, py, tolerance);
    for (int32_t y = 0; y < length; ++y) {
        FUZZ_CHECK(std::equal(samples.begin() + static_cast<size_t>(y) * width * spp,
                              samples.begin() + static_cast<size_t>(y + 1) * width * spp,
                              bytes.begin() + static_cast<size_t>(y) * page.sync));
        for (int32_t i = width * spp; i < page.sync; ++i)
            FUZZ_CHECK(bytes[static_cast<size_t>(y) * page.sync + i] == 0x5A);
    }
    return 0;
}
