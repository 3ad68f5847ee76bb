// Time per A4 page at 300 dpi (2480 x 3508) of the orvip.dll entries that
// binarise, filter 1-bit pages, reduce moire and detect the resolution, each
// on the kind of page its step hands it: gray for the binarisers and the
// detection, the 1-bit result for the filters, gray and colour for the moire
// converter (300 to 200 dpi, whole page and in bands of 100 mm). The page is
// a seeded text-like page: lines of dark glyph blocks on light paper with
// noise. The fastest of BENCH_REPEAT runs (default 5) counts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "IpEntries.h"

namespace {

using namespace orv;

constexpr int32_t kWidth = 2480;
constexpr int32_t kLength = 3508;
constexpr int32_t kDpi = 300;
constexpr uint32_t kSeed = 470;

struct Page {
    Page(int32_t width, int32_t length, int32_t bps, int32_t spp) {
        desc.size = ip::kImageDescSize;
        desc.width = width;
        desc.length = length;
        desc.bps = bps;
        desc.spp = spp;
        desc.sync = (width * bps * spp + 31) / 32 * 4;
        desc.data_size = desc.sync * length;
        desc.xres = desc.yres = kDpi;
        bytes.assign(static_cast<size_t>(desc.data_size), 0);
        desc.data = bytes.data();
    }
    IPImageDesc desc{};
    std::vector<uint8_t> bytes;
};

// Paper of about 235 with noise; lines of text 30 pixels high (2.5 mm) every
// 60, made of glyph blocks 4 to 20 pixels wide with gaps.
Page TextPage(int32_t spp) {
    Page page(kWidth, kLength, 8, spp);
    std::mt19937 random(kSeed);
    std::uniform_int_distribution<int> noise(-8, 8);
    for (int32_t y = 0; y < kLength; ++y) {
        uint8_t* line = page.bytes.data() + static_cast<size_t>(y) * page.desc.sync;
        for (int32_t i = 0; i < kWidth * spp; ++i) line[i] = static_cast<uint8_t>(235 + noise(random));
    }
    std::uniform_int_distribution<int> glyph(4, 20);
    for (int32_t top = 150; top + 30 < kLength - 150; top += 60) {
        for (int32_t x = 150; x < kWidth - 170;) {
            const int32_t w = glyph(random);
            for (int32_t y = top; y < top + 30; ++y)
                for (int32_t i = x * spp; i < (x + w) * spp; ++i)
                    page.bytes[static_cast<size_t>(y) * page.desc.sync + i] = static_cast<uint8_t>(30 + noise(random));
            x += w + glyph(random) / 2;
        }
    }
    return page;
}

double Fastest(int repeat, const std::function<void()>& work) {
    double best = 1e30;
    for (int i = 0; i < repeat; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void Row(const char* entry, const char* page, const char* work, double ms, int32_t result) {
    std::printf("| %s | %s | %s | %.2f ms | %d |\n", entry, page, work, ms, static_cast<int>(result));
}

}  // namespace

int main() {
    const char* env = std::getenv("BENCH_REPEAT");
    const int repeat = env ? std::max(1, std::atoi(env)) : 5;
    Page gray = TextPage(1);
    Page colour = TextPage(3);
    Page bits(kWidth, kLength, 1, 1);
    Page filtered(kWidth, kLength, 1, 1);

    std::printf("| entry | page | work | time | result |\n|---|---|---|---|---|\n");
    int32_t result = 0;
    for (int32_t mode : {ip::kBinalizeFixed, ip::kBinalizeDither, ip::kBinalizeText}) {
        BinalizeParams params{ip::kBinalizeSize, mode, 128, 3, {0, 0}};
        ipcore::CreateBinalizeHandle(&params);
        const double ms = Fastest(repeat, [&] { result = ipcore::BinalizeRectEx(&bits.desc, &gray.desc, &params); });
        ipcore::ReleaseBinalizeHandle(&params);
        Row("BinalizeRectEx", "gray", mode == 0 ? "mode 0, threshold" : mode == 1 ? "mode 1, error diffusion"
                                                                             : "mode 8, text against background",
            ms, result);
    }
    BinalizeParams fixed{ip::kBinalizeSize, ip::kBinalizeFixed, 128, 128, {0, 0}};
    ipcore::BinalizeRectEx(&bits.desc, &gray.desc, &fixed);
    {
        const BinFilterParams notch{ip::kBinFilterSize, ip::kBinFilterNotch, {}};
        const double ms = Fastest(repeat, [&] { result = ipcore::BinFilter(&filtered.desc, &bits.desc, &notch); });
        Row("BinFilter", "1-bit", "notches and bumps", ms, result);
    }
    for (int32_t level : {1, 6}) {
        const BinFilterParams kindle{ip::kBinFilterSize, ip::kBinFilterKindle + level, {}};
        const double ms = Fastest(repeat, [&] { result = ipcore::BinFilter(&filtered.desc, &bits.desc, &kindle); });
        Row("BinFilter", "1-bit", level == 1 ? "specks, level 1" : "specks, level 6", ms, result);
    }
    {
        const EraseDotParams dot{ip::kEraseDotSize, 1, 0};
        const double ms = Fastest(repeat, [&] { result = ipcore::EraseDot(&filtered.desc, &bits.desc, &dot); });
        Row("EraseDot", "1-bit", "dots and pinholes", ms, result);
    }
    const int32_t dw = kWidth * 2 / 3, dl = kLength * 2 / 3;
    for (Page* page : {&gray, &colour}) {
        const int32_t spp = page->desc.spp;
        const char* kind = spp == 3 ? "colour" : "gray";
        Page dest(dw, dl, 8, spp);
        ReduceMoireInfo info{};
        info.size = ip::kReduceMoireSize;
        info.command = ip::kMoireWholePage;
        const double whole = Fastest(repeat, [&] { result = ipcore::ReduceMoire(&dest.desc, &page->desc, &info); });
        Row("ReduceMoire", kind, "whole page, 300 to 200 dpi", whole, result);
        // Bands of 1181 lines (100 mm), as the band list cuts them.
        const double banded = Fastest(repeat, [&] {
            ReduceMoireInfo b{};
            b.size = ip::kReduceMoireSize;
            b.command = ip::kMoireSetUp;
            b.dest_xres = b.dest_yres = 200;
            b.source_xres = b.source_yres = kDpi;
            b.dest_width = dw;
            b.dest_length = dl;
            b.source_width = kWidth;
            b.source_length = kLength;
            ipcore::ReduceMoire(nullptr, nullptr, &b);
            for (int32_t first = 0; first < kLength; first += 1181) {
                IPImageDesc band = page->desc;
                band.length = std::min(1181, kLength - first);
                band.data = page->desc.data + static_cast<size_t>(first) * page->desc.sync;
                band.data_size = band.sync * band.length;
                IPImageDesc out = dest.desc;
                out.length = band.length * dl / kLength + 5;
                out.data_size = out.sync * out.length;
                b.command = first == 0 ? ip::kMoireFirstBand : ip::kMoireLaterBand;
                result = ipcore::ReduceMoire(&out, &band, &b);
            }
            IPImageDesc none{};
            none.size = ip::kImageDescSize;
            IPImageDesc out = dest.desc;
            out.length = b.held_lines + 10;
            out.data_size = out.sync * out.length;
            b.command = ip::kMoireEndOfPage;
            ipcore::ReduceMoire(&out, &none, &b);
            b.command = ip::kMoireRelease;
            ipcore::ReduceMoire(nullptr, nullptr, &b);
        });
        Row("ReduceMoire", kind, "bands of 100 mm, 300 to 200 dpi", banded, result);
    }
    {
        DetectResolutionParams params{};
        params.size = ip::kDetectResolutionSize;
        const double ms = Fastest(repeat, [&] { result = ipcore::DetectResolution(&gray.desc, &params); });
        Row("DetectResolution", "gray", ("text height: " + std::to_string(params.detected) + " dpi").c_str(), ms,
            result);
    }
    return 0;
}
