// ReduceMoire's fast resampling against its rule written one destination
// sample at a time, for the whole page and for the same page in bands.
//
// Input: samples per pixel (odd: 3, even: 1), source width - 1 and length - 1
// (up to 64 and 48), destination width - 1 and length - 1 (up to 96 and 64,
// so pages grow as well as shrink), band lengths - 1 (one byte each, up to
// 16, as many as the page needs), then the page's samples. Properties: both
// results equal the rule's, sample for sample; the bands hand out the whole
// destination page and hold nothing after its end.
#include <algorithm>
#include <vector>

#include "FuzzInput.h"
#include "IpEntries.h"
#include "PixelReference.h"

namespace {

using namespace orv;

struct Plane {
    std::vector<uint8_t> bytes;
    IPImageDesc desc{};
    Plane(int32_t width, int32_t length, int32_t spp) {
        desc.size = ip::kImageDescSize;
        desc.width = width;
        desc.length = length;
        desc.bps = 8;
        desc.spp = spp;
        desc.sync = (width * spp + 3) / 4 * 4;
        desc.data_size = desc.sync * length;
        desc.xres = desc.yres = 300;
        bytes.assign(static_cast<size_t>(desc.data_size), 0xA5);  // padding that must not count
        desc.data = bytes.data();
    }
    std::vector<uint8_t> Samples(int32_t lines) const {
        std::vector<uint8_t> out;
        for (int32_t y = 0; y < lines; ++y) {
            const uint8_t* line = bytes.data() + static_cast<size_t>(y) * desc.sync;
            out.insert(out.end(), line, line + desc.width * desc.spp);
        }
        return out;
    }
};

ReduceMoireInfo Info(int32_t command, const Plane& source, const Plane& dest) {
    ReduceMoireInfo info{};
    info.size = ip::kReduceMoireSize;
    info.command = command;
    info.dest_xres = info.dest_yres = 200;
    info.source_xres = info.source_yres = 300;
    info.dest_width = dest.desc.width;
    info.dest_length = dest.desc.length;
    info.source_width = source.desc.width;
    info.source_length = source.desc.length;
    return info;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::FuzzInput input(data, size);
    const int32_t spp = (input.U8() & 1) ? 3 : 1;
    const int32_t sw = 1 + input.U8() % 64, sl = 1 + input.U8() % 48;
    const int32_t dw = 1 + input.U8() % 96, dl = 1 + input.U8() % 64;
    std::vector<int32_t> bands;
    for (int32_t lines = 0; lines < sl;) {
        bands.push_back(std::min(1 + input.U8() % 16, sl - lines));
        lines += bands.back();
    }
    Plane source(sw, sl, spp);
    for (int32_t y = 0; y < sl; ++y) {
        const std::vector<uint8_t> line = input.Bytes(static_cast<size_t>(sw) * spp);
        std::copy(line.begin(), line.end(), source.bytes.begin() + static_cast<size_t>(y) * source.desc.sync);
    }
    const std::vector<uint8_t> expected = ipref::Moire(source.Samples(sl), sw, sl, spp, dw, dl);

    Plane whole(dw, dl, spp);
    ReduceMoireInfo info = Info(ip::kMoireWholePage, source, whole);
    FUZZ_CHECK(ipcore::ReduceMoire(&whole.desc, &source.desc, &info) == ip::kOk);
    FUZZ_CHECK(whole.Samples(dl) == expected);

    ReduceMoireInfo banded = Info(ip::kMoireSetUp, source, whole);
    FUZZ_CHECK(ipcore::ReduceMoire(nullptr, nullptr, &banded) == ip::kOk);
    std::vector<uint8_t> got;
    int32_t first = 0;
    for (size_t i = 0; i < bands.size(); ++i) {
        Plane band(sw, bands[i], spp);
        for (int32_t y = 0; y < bands[i]; ++y)
            std::copy_n(source.bytes.begin() + static_cast<size_t>(first + y) * source.desc.sync, source.desc.sync,
                        band.bytes.begin() + static_cast<size_t>(y) * band.desc.sync);
        Plane out(dw, dl + 2, spp);
        banded.command = i == 0 ? ip::kMoireFirstBand : ip::kMoireLaterBand;
        FUZZ_CHECK(ipcore::ReduceMoire(&out.desc, &band.desc, &banded) == ip::kOk);
        const std::vector<uint8_t> lines = out.Samples(out.desc.length);
        got.insert(got.end(), lines.begin(), lines.end());
        first += bands[i];
    }
    Plane out(dw, dl + 2, spp);
    IPImageDesc none{};
    none.size = ip::kImageDescSize;
    banded.command = ip::kMoireEndOfPage;
    FUZZ_CHECK(ipcore::ReduceMoire(&out.desc, &none, &banded) == ip::kOk);
    const std::vector<uint8_t> lines = out.Samples(out.desc.length);
    got.insert(got.end(), lines.begin(), lines.end());
    FUZZ_CHECK(banded.held_lines == 0);
    FUZZ_CHECK(got == expected);
    banded.command = ip::kMoireRelease;
    FUZZ_CHECK(ipcore::ReduceMoire(nullptr, nullptr, &banded) == ip::kOk);
    return 0;
}
