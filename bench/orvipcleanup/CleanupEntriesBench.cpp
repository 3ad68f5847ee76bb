// orvip.dll's page clean-up entries on A4 pages at 300 dpi (2480 x 3508),
// natively: edge emphasis (whole page and in bands of 100 lines), show-
// through erasing, background smoothing, border removal (outline and mask)
// and lamp-shadow flattening, each on the kind of page its step gets. The
// pages are made before the clock starts (paper with a light shade, print
// blocks and a dark border); each entry runs BENCH_REPEAT times (default 5)
// on a fresh copy and the fastest run counts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "IpEntries.h"

using namespace orv;

namespace {

constexpr int32_t kWidth = 2480;
constexpr int32_t kLength = 3508;
constexpr int32_t kBand = 100;

struct Page {
    IPImageDesc desc{};
    std::vector<uint8_t> pixels;
};

Page MakePage(int32_t spp) {
    Page page;
    IPImageDesc& d = page.desc;
    d.size = ip::kImageDescSize;
    d.width = kWidth;
    d.length = kLength;
    d.bps = 8;
    d.spp = spp;
    d.sync = (kWidth * spp + 3) / 4 * 4;
    d.data_size = d.sync * kLength;
    d.xres = d.yres = 300;
    page.pixels.resize(static_cast<size_t>(d.data_size));
    for (int32_t y = 0; y < kLength; ++y) {
        uint8_t* line = page.pixels.data() + static_cast<size_t>(y) * d.sync;
        for (int32_t x = 0; x < kWidth; ++x) {
            const bool border = x < 40 || x >= kWidth - 50 || y < 30 || y >= kLength - 45;
            const bool print = (y / 40) % 3 == 1 && (x / 25) % 4 != 3 && x > 200 && x < kWidth - 200;
            const int32_t paper = 215 + 20 * x / kWidth;
            const int32_t v = border ? 12 : print ? 30 : paper;
            for (int32_t c = 0; c < spp; ++c) line[x * spp + c] = static_cast<uint8_t>(v + (c == 1 ? 3 : 0));
        }
    }
    d.data = page.pixels.data();
    return page;
}

int Repeats() {
    const char* text = std::getenv("BENCH_REPEAT");
    const int n = text ? std::atoi(text) : 5;
    return n > 0 ? n : 5;
}

// The fastest of the runs, each on a fresh copy of the page.
double Fastest(const Page& original, const std::function<int32_t(Page&)>& work) {
    double best = 1e30;
    for (int i = 0; i < Repeats(); ++i) {
        Page page = original;
        page.desc.data = page.pixels.data();
        const auto start = std::chrono::steady_clock::now();
        const int32_t r = work(page);
        const auto end = std::chrono::steady_clock::now();
        if (r != 0) {
            std::fprintf(stderr, "an entry failed: %d\n", r);
            std::exit(1);
        }
        best = std::min(best, std::chrono::duration<double, std::milli>(end - start).count());
    }
    return best;
}

int32_t EdgeWhole(Page& page, int32_t spp) {
    EdgeParams params{};
    params.size = ip::kEdgeSize;
    params.level = spp == 3 ? ip::kEdgeColourLevel + 3 : 3;
    return ipcore::EdgeFuncEx(&page.desc, &page.desc, &params);
}

// As COrvEdgeBlock runs it: in place band by band, the held line at the end.
int32_t EdgeBands(Page& page) {
    EdgeParams params{};
    params.size = ip::kEdgeSize;
    params.level = ip::kEdgeColourLevel + 3;
    std::vector<uint8_t> last(static_cast<size_t>(page.desc.sync));
    for (int32_t first = 0; first < kLength; first += kBand) {
        IPImageDesc band = page.desc;
        band.data = page.desc.data + static_cast<size_t>(first) * page.desc.sync;
        band.length = std::min(kBand, kLength - first);
        band.data_size = band.sync * band.length;
        IPImageDesc dest = band;
        const int32_t r = first == 0 ? ipcore::EdgeFuncStartEx(&dest, &band, &params)
                                     : ipcore::EdgeFuncContEx(&dest, &band, &params);
        if (r != 0) return r;
    }
    IPImageDesc none{};
    none.size = ip::kImageDescSize;
    IPImageDesc held = page.desc;
    held.data = last.data();
    held.length = 1;
    held.data_size = held.sync;
    return ipcore::EdgeFuncFinishEx(&held, &none, &params);
}

int32_t Erase(Page& page) {
    EraseBackPageParams params{ip::kEraseBackPageSize, 2};
    return ipcore::EraseBackPage(&page.desc, &page.desc, &params);
}

int32_t Smooth(Page& page) {
    SmoothingParams p{};
    p.size = ip::kSmoothingSize;
    p.value4 = 4;
    p.value12 = -1;
    p.value16 = 18;
    p.left_x = 45, p.left_y = 1500;
    p.top_x = 2400, p.top_y = 35;
    p.bottom_x = 60, p.bottom_y = 3450;
    p.right_x = 2420, p.right_y = 3000;
    return ipcore::ColorSaturation(&page.desc, &p);
}

int32_t RemoveBorder(Page& page) {
    OutlineParams p{};
    p.size = ip::kOutlineSize;
    p.value4 = p.value8 = 1000;
    p.black_slice = 128;
    p.value36 = -800;
    if (int32_t r = ipcore::DetectOutline(&page.desc, &p); r != 0) return r;
    if (int32_t r = ipcore::ImageMask(&page.desc, &p); r != 0) return r;
    return ipcore::ReleaseOutline(&p);
}

int32_t Lamp(Page& page, IPImageDesc& back) {
    LampParams p{};
    p.size = ip::kLampSize;
    p.value4 = 12;
    p.mode = ip::kLampDetect;
    p.value76 = p.value80 = -1;
    p.back_width = back.width;
    p.back_length = back.length;
    p.back_xres = back.xres;
    p.back = &back;
    return ipcore::DetectSlantAndSizeEx(&page.desc, &p);
}

}  // namespace

int main() {
    const Page gray = MakePage(1);
    const Page colour = MakePage(3);
    // The back side as the lamp step gets it: 150 dpi gray, 100 lines.
    Page back;
    back.desc = gray.desc;
    back.desc.width = kWidth / 2;
    back.desc.length = 100;
    back.desc.sync = (back.desc.width + 3) / 4 * 4;
    back.desc.data_size = back.desc.sync * back.desc.length;
    back.desc.xres = back.desc.yres = 150;
    back.pixels.assign(static_cast<size_t>(back.desc.data_size), 0);
    for (int32_t y = 0; y < back.desc.length; ++y)
        for (int32_t x = 0; x < back.desc.width; ++x)
            back.pixels[static_cast<size_t>(y) * back.desc.sync + x] =
                static_cast<uint8_t>(250 - 60 * std::abs(x - back.desc.width / 2) / back.desc.width);
    back.desc.data = back.pixels.data();

    struct Row {
        const char* entry;
        const char* page;
        const Page* source;
        std::function<int32_t(Page&)> work;
    };
    const Row rows[] = {
        {"EdgeFuncEx (level 3)", "gray", &gray, [](Page& p) { return EdgeWhole(p, 1); }},
        {"EdgeFuncEx (level 3 + 0x200)", "colour", &colour, [](Page& p) { return EdgeWhole(p, 3); }},
        {"EdgeFuncStartEx/ContEx/FinishEx, bands of 100", "colour", &colour, EdgeBands},
        {"EraseBackPage (level 2)", "colour", &colour, Erase},
        {"ColorSaturation", "colour", &colour, Smooth},
        {"DetectOutline + ImageMask + ReleaseOutline", "gray", &gray, RemoveBorder},
        {"DetectSlantAndSizeEx (mode 5)", "colour", &colour, [&back](Page& p) { return Lamp(p, back.desc); }},
    };
    std::printf("## orvip_cleanup: page clean-up entries, A4 300 dpi (%d x %d)\n\n", kWidth, kLength);
    std::printf("| entry | page | time | MB/s |\n|---|---|---|---|\n");
    for (const Row& row : rows) {
        const double ms = Fastest(*row.source, row.work);
        const double mb = static_cast<double>(row.source->desc.data_size) / 1e6;
        std::printf("| %s | %s | %.2f ms | %.0f |\n", row.entry, row.page, ms, mb / (ms / 1000.0));
    }
    return 0;
}
