// orvip's pixel work that runs many pixels at a time (BinFilter's notches
// and specks, EraseDot, BinalizeRectEx's three modes) against the same
// rules written one pixel at a time.
//
// Input: a kind byte (even: a 1-bit page, odd: a gray page), width - 1 (one
// byte, then one more byte adds 256 times its low bit), length - 1 (one
// byte, up to 64 lines), a byte for the speck level (1 to 6) or the slice,
// two bytes for mode 8's window (half size 1 to 40, contrast 1 to 256), then
// the page's lines (padding included: it must not count). Properties: every
// pixel of each result is the reference's, and the bits past the width and
// the padding are 0.
#include <string>

#include "PixelReference.h"
#include "FuzzInput.h"
#include "IpEntries.h"

namespace {

using namespace orv;

IPImageDesc Describe(int32_t width, int32_t length, std::vector<uint8_t>& bytes) {
    IPImageDesc d{};
    d.size = ip::kImageDescSize;
    d.width = width;
    d.length = length;
    d.bps = 1;
    d.spp = 1;
    d.sync = (width + 31) / 32 * 4;
    d.data_size = d.sync * length;
    d.xres = d.yres = 300;
    bytes.resize(static_cast<size_t>(d.data_size));
    d.data = bytes.data();
    return d;
}

bool Bit(const IPImageDesc& d, int32_t x, int32_t y) {
    return (d.data[static_cast<size_t>(y) * d.sync + x / 8] >> (7 - x % 8)) & 1;
}

void CheckSame(const ipref::BitPage& expected, const IPImageDesc& got) {
    for (int32_t y = 0; y < expected.length; ++y) {
        for (int32_t x = 0; x < expected.width; ++x) FUZZ_CHECK(Bit(got, x, y) == expected.at(x, y));
        for (int32_t x = expected.width; x < got.sync * 8; ++x) FUZZ_CHECK(!Bit(got, x, y));
    }
}

void CheckBinarisers(orvfuzz::FuzzInput& input) {
    const int32_t width = 1 + input.U8() + 256 * (input.U8() & 1);
    const int32_t length = 1 + input.U8() % 64;
    const int32_t slice = input.U8();
    const int32_t half = 1 + input.U8() % 40;
    const int32_t contrast = 1 + input.U8();
    std::vector<uint8_t> sourceBytes, destBytes;
    IPImageDesc source = Describe(width, length, sourceBytes);
    source.bps = 8;
    source.sync = (width + 3) / 4 * 4;
    source.data_size = source.sync * length;
    sourceBytes = input.Bytes(static_cast<size_t>(source.data_size));
    source.data = sourceBytes.data();
    std::vector<uint8_t> gray;
    for (int32_t y = 0; y < length; ++y)
        for (int32_t x = 0; x < width; ++x) gray.push_back(sourceBytes[static_cast<size_t>(y) * source.sync + x]);
    IPImageDesc dest = Describe(width, length, destBytes);

    BinalizeParams fixed{ip::kBinalizeSize, ip::kBinalizeFixed, slice, 0, {0, 0}};
    std::fill(destBytes.begin(), destBytes.end(), 0xFF);
    FUZZ_CHECK(ipcore::BinalizeRectEx(&dest, &source, &fixed) == ip::kOk);
    CheckSame(ipref::Threshold(gray, width, length, slice), dest);

    BinalizeParams dither{ip::kBinalizeSize, ip::kBinalizeDither, slice, 0, {0, 0}};
    std::fill(destBytes.begin(), destBytes.end(), 0xFF);
    FUZZ_CHECK(ipcore::BinalizeRectEx(&dest, &source, &dither) == ip::kOk);
    CheckSame(ipref::Diffusion(gray, width, length, slice), dest);

    BinalizeParams text{ip::kBinalizeSize, ip::kBinalizeText, slice, 0, {half, contrast}};
    std::fill(destBytes.begin(), destBytes.end(), 0xFF);
    FUZZ_CHECK(ipcore::BinalizeRectEx(&dest, &source, &text) == ip::kOk);
    CheckSame(ipref::Text(gray, width, length, slice, half, contrast), dest);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::FuzzInput input(data, size);
    if (input.U8() & 1) {
        CheckBinarisers(input);
        return 0;
    }
    const int32_t width = 1 + input.U8() + 256 * (input.U8() & 1);
    const int32_t length = 1 + input.U8() % 64;
    const int32_t level = 1 + input.U8() % 6;
    std::vector<uint8_t> sourceBytes, destBytes;
    const IPImageDesc source = Describe(width, length, sourceBytes);
    const std::vector<uint8_t> page = input.Bytes(sourceBytes.size());
    sourceBytes.assign(page.begin(), page.end());
    ipref::BitPage p{width, length, {}};
    for (int32_t y = 0; y < length; ++y)
        for (int32_t x = 0; x < width; ++x) p.black.push_back(Bit(source, x, y) ? 1 : 0);

    IPImageDesc dest = Describe(width, length, destBytes);
    const BinFilterParams notch{ip::kBinFilterSize, ip::kBinFilterNotch, {}};
    std::fill(destBytes.begin(), destBytes.end(), 0xFF);
    FUZZ_CHECK(ipcore::BinFilter(&dest, &source, &notch) == ip::kOk);
    CheckSame(ipref::Notches(p), dest);

    const BinFilterParams kindle{ip::kBinFilterSize, ip::kBinFilterKindle + level, {}};
    std::fill(destBytes.begin(), destBytes.end(), 0xFF);
    FUZZ_CHECK(ipcore::BinFilter(&dest, &source, &kindle) == ip::kOk);
    CheckSame(ipref::Specks(p, level), dest);

    const EraseDotParams dot{ip::kEraseDotSize, 1, 0};
    std::fill(destBytes.begin(), destBytes.end(), 0xFF);
    FUZZ_CHECK(ipcore::EraseDot(&dest, &source, &dot) == 1);
    CheckSame(ipref::Dots(p), dest);
    return 0;
}
