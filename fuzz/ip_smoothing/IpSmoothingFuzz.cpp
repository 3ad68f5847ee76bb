// ColorSaturation's background smoothing against its rule written pixel by
// pixel with the library's rounding.
//
// Input: a byte whose bit 0 picks 3 samples per pixel (else 1) and bit 1 a
// gently shaded page (the form the library moves in runs), width - 1 and
// length - 1 (up to 96 and 64), the tolerance, the four points (x and y as
// signed bytes, so some lie outside the page); for a shaded page its base,
// its change across (signed, sixteenths of a level) and down (signed
// levels); then the page's samples (on a shaded page each byte is a little
// noise, or from 240 on a mark). Property: every sample of the result is
// the rule's, and no byte past a line's samples changes.
#include <algorithm>
#include <vector>

#include "FuzzInput.h"
#include "IpEntries.h"
#include "PixelReference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orv;
    orvfuzz::FuzzInput input(data, size);
    const uint8_t kind = input.U8();
    const int32_t spp = (kind & 1) ? 3 : 1;
    const bool shaded = (kind & 2) != 0;
    const int32_t width = 1 + input.U8() % 96, length = 1 + input.U8() % 64;
    const int32_t tolerance = input.U8();
    int32_t px[4], py[4];
    for (int i = 0; i < 4; ++i) {
        px[i] = static_cast<int8_t>(input.U8());
        py[i] = static_cast<int8_t>(input.U8());
    }
    const int32_t base = input.U8();
    const double across = static_cast<int8_t>(input.U8()) / 16.0, down = static_cast<int8_t>(input.U8());
    std::vector<uint8_t> samples = input.Bytes(static_cast<size_t>(width) * length * spp);
    if (shaded)
        for (size_t i = 0; i < samples.size(); ++i) {
            const int32_t x = static_cast<int32_t>(i / spp % width), y = static_cast<int32_t>(i / spp / width);
            const int32_t shade = base + static_cast<int32_t>(across * x / width + down * y / length);
            const int32_t v = samples[i] >= 240 ? (samples[i] - 240) * 17 : shade + samples[i] % 5 - 2;
            samples[i] = static_cast<uint8_t>(std::clamp(v, 0, 255));
        }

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
