// orvip.dll's page clean-up entries on A4 pages at 300 dpi (2480 x 3508),
// natively: edge emphasis (whole page and in bands of 100 lines), gamma,
// show-through erasing, background smoothing, border removal (outline and
// mask) and ambient light cancelling, each on the kind of page its step gets.
// The pages are made before the clock starts (paper with a light shade,
// print blocks and a dark border); each entry runs BENCH_REPEAT times
// (default 5) on a fresh copy and the fastest run counts. The page of an
// entry's last run, on each path timed, is compared with the entry's plain
// rule (PixelReference.h). Beside edge emphasis, background smoothing and
// gamma, the open library's operation of the same kind on the same page in
// the same run, one thread (OpenCV filter2D 3 x 3, a cvtColor round trip
// through HSV, LUT); the program exits non-zero when an entry's output on
// either path differs from its rule, or it is slower than its peer or above
// 40 ms (gray) or 100 ms (colour), timed on the vector path orvip.dll takes
// on this processor (the host's widest is shown beside it). The peers'
// outputs are kept from run to run, as ours.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "BenchTiming.h"
#include "IpEntries.h"
#include "PixelReference.h"

using namespace orv;

namespace {

// Times are this thread's processor time (benchtools): the figures stay
// those of the work while other programs share the machine's cores (the
// peers run one thread here too).

constexpr int32_t kWidth = 2480;
constexpr int32_t kLength = 3508;
constexpr int32_t kBand = 100;

struct Page {
    IPImageDesc desc{};
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> held;  // the line the band protocol hands out last
};

// The page's samples without padding, as the plain rules take them.
std::vector<uint8_t> Samples(const Page& page) {
    const IPImageDesc& d = page.desc;
    std::vector<uint8_t> samples;
    for (int32_t y = 0; y < d.length; ++y) {
        const uint8_t* line = page.pixels.data() + static_cast<size_t>(y) * d.sync;
        samples.insert(samples.end(), line, line + d.width * d.spp);
    }
    return samples;
}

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

// The fastest of the runs, each on a fresh copy of the page (made outside
// the clock), on the vector path given; `page` is the last run's.
double Fastest(const Page& original, const std::function<int32_t(Page&)>& work, orv::vectors::Level path, Page& page) {
    int32_t result = 0;
    const double ms = benchtools::OnPath(path, [&] {
        return benchtools::FastestPreparedMs(
            benchtools::Repeat(),
            [&] {
                page = original;
                page.desc.data = page.pixels.data();
            },
            [&] { result = work(page); });
    });
    if (result != 0) {
        std::fprintf(stderr, "an entry failed: %d\n", result);
        std::exit(1);
    }
    return ms;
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
    std::vector<uint8_t>& last = page.held;
    last.assign(static_cast<size_t>(page.desc.sync), 0);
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

// The banded page's lines in the order they were given: each band's lines
// (the first band's but its last) are those of the page one line earlier
// from the second band on, the held line is the page's last.
std::vector<uint8_t> GivenInOrder(const Page& page) {
    const IPImageDesc& d = page.desc;
    const size_t bytes = static_cast<size_t>(d.width) * d.spp;
    std::vector<uint8_t> given;
    for (int32_t first = 0; first < kLength; first += kBand) {
        const int32_t lines = std::min(kBand, kLength - first) - (first == 0 ? 1 : 0);
        for (int32_t y = first; y < first + lines; ++y) {
            const uint8_t* line = page.pixels.data() + static_cast<size_t>(y) * d.sync;
            given.insert(given.end(), line, line + bytes);
        }
    }
    given.insert(given.end(), page.held.begin(), page.held.begin() + static_cast<std::ptrdiff_t>(bytes));
    return given;
}

// A rising gamma (about 1 / 2.2) for each channel.
const uint8_t* GammaTable() {
    static uint8_t table[256];
    for (int v = 0; v < 256; ++v) table[v] = static_cast<uint8_t>(255.0 * std::pow(v / 255.0, 1 / 2.2) + 0.5);
    return table;
}

int32_t Gamma(Page& page) {
    GammaParams p{};
    p.size = ip::kGammaSize;
    p.tables[0] = p.tables[1] = p.tables[2] = GammaTable();
    return ipcore::GammaFuncEx(&page.desc, &page.desc, &p);
}

cv::Mat CvPage(const Page& page) {
    return cv::Mat(page.desc.length, page.desc.width, page.desc.spp == 3 ? CV_8UC3 : CV_8UC1,
                   const_cast<uint8_t*>(page.pixels.data()), static_cast<size_t>(page.desc.sync))
        .clone();
}

// The fastest of the runs of a peer operation.
double FastestPeer(const std::function<void()>& work) { return benchtools::FastestMs(benchtools::Repeat(), work); }

int32_t Erase(Page& page) {
    EraseBackPageParams params{ip::kEraseBackPageSize, 2};
    return ipcore::EraseBackPage(&page.desc, &page.desc, &params);
}

// As the clean-up step calls it: the points on the paper's edges, 18.
SmoothingParams SmoothingRecord() {
    SmoothingParams p{};
    p.size = ip::kSmoothingSize;
    p.value4 = 4;
    p.value12 = -1;
    p.value16 = 18;
    p.left_x = 45, p.left_y = 1500;
    p.top_x = 2400, p.top_y = 35;
    p.bottom_x = 60, p.bottom_y = 3450;
    p.right_x = 2420, p.right_y = 3000;
    return p;
}

int32_t Smooth(Page& page) {
    SmoothingParams p = SmoothingRecord();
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
    // The back side as the lamp step gets it: 150 dpi gray, 100 lines, the
    // room's light brightest in its middle.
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
                static_cast<uint8_t>(40 - 60 * std::abs(x - back.desc.width / 2) / back.desc.width);
    back.desc.data = back.pixels.data();

    cv::setNumThreads(0);
    const cv::Mat cvGray = CvPage(gray);
    const cv::Mat cvColour = CvPage(colour);
    // Edge emphasis's own kernel at level 3: p + 3 (9p - sum of the 3 x 3) / 16.
    cv::Mat kernel(3, 3, CV_32F, cv::Scalar(-3.0f / 16));
    kernel.at<float>(1, 1) = 1 + 3.0f * 8 / 16;
    cv::Mat lut(1, 256, CV_8U);
    std::memcpy(lut.data, GammaTable(), 256);
    // The peers' outputs are kept from run to run, as ours are.
    cv::Mat out, hsvPage, bgrPage;
    auto filter = [&](const cv::Mat& page) {
        return FastestPeer([&] { cv::filter2D(page, out, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE); });
    };
    const double filterGray = filter(cvGray), filterColour = filter(cvColour);
    const double hsv = FastestPeer([&] {
        cv::cvtColor(cvColour, hsvPage, cv::COLOR_BGR2HSV);
        cv::cvtColor(hsvPage, bgrPage, cv::COLOR_HSV2BGR);
    });
    auto lutOf = [&](const cv::Mat& page) { return FastestPeer([&] { cv::LUT(page, lut, out); }); };
    const double lutGray = lutOf(cvGray), lutColour = lutOf(cvColour);

    // Each entry's plain rule: the page's samples after the entry, from
    // the page before it.
    using Rule = std::function<std::vector<uint8_t>(const Page&)>;
    auto edges = [](const Page& p) {
        return ipref::Edges(Samples(p), p.desc.width, p.desc.length, p.desc.spp, 3);
    };
    auto gammaRule = [](const Page& p) {
        std::vector<uint8_t> samples = Samples(p);
        const uint8_t* table = GammaTable();
        for (uint8_t& s : samples) s = table[s];
        return samples;
    };
    auto eraseRule = [](const Page& p) {
        std::vector<uint8_t> samples = Samples(p);
        ipref::ShowThrough(samples, 2);
        return samples;
    };
    auto smoothingRule = [](const Page& p) {
        std::vector<uint8_t> samples = Samples(p);
        const SmoothingParams r = SmoothingRecord();
        const int32_t px[4] = {r.left_x, r.top_x, r.bottom_x, r.right_x};
        const int32_t py[4] = {r.left_y, r.top_y, r.bottom_y, r.right_y};
        ipref::EvenBackground(samples, p.desc.width, p.desc.length, p.desc.spp, px, py, r.value16);
        return samples;
    };
    auto outlineRule = [](const Page& p) {
        std::vector<uint8_t> samples = Samples(p);
        ipref::Outline(samples, p.desc.width, p.desc.length, p.desc.spp, 128, 1000, 1000, 800);
        return samples;
    };
    auto lampRule = [&back](const Page& p) {
        std::vector<uint8_t> samples = Samples(p);
        ipref::AmbientLight(samples, p.desc.width, p.desc.length, p.desc.spp, Samples(back), back.desc.width,
                            back.desc.length, back.desc.spp);
        return samples;
    };

    struct Row {
        const char* entry;
        const char* page;
        const Page* source;
        std::function<int32_t(Page&)> work;
        Rule rule;
        const char* peer;
        double peerMs;
        // The samples the entry gave, in page order (by default the page's).
        std::function<std::vector<uint8_t>(const Page&)> given = Samples;
    };
    const Row rows[] = {
        {"EdgeFuncEx (level 3)", "gray", &gray, [](Page& p) { return EdgeWhole(p, 1); }, edges,
         "OpenCV filter2D 3 x 3", filterGray},
        {"EdgeFuncEx (level 3 + 0x200)", "colour", &colour, [](Page& p) { return EdgeWhole(p, 3); }, edges,
         "OpenCV filter2D 3 x 3", filterColour},
        {"EdgeFuncStartEx/ContEx/FinishEx, bands of 100", "colour", &colour, EdgeBands, edges,
         "OpenCV filter2D 3 x 3", filterColour, GivenInOrder},
        {"GammaFuncEx", "gray", &gray, Gamma, gammaRule, "OpenCV LUT", lutGray},
        {"GammaFuncEx", "colour", &colour, Gamma, gammaRule, "OpenCV LUT", lutColour},
        {"EraseBackPage (level 2)", "colour", &colour, Erase, eraseRule, "", 0},
        {"ColorSaturation", "colour", &colour, Smooth, smoothingRule, "OpenCV cvtColor BGR to HSV and back", hsv},
        {"DetectOutline + ImageMask + ReleaseOutline", "gray", &gray, RemoveBorder, outlineRule, "", 0},
        {"DetectSlantAndSizeEx (mode 5)", "colour", &colour, [&back](Page& p) { return Lamp(p, back.desc); },
         lampRule, "", 0},
    };
    std::printf("orvip_cleanup: page clean-up entries, A4 300 dpi (%d x %d), processor time, fastest of %d runs; "
                "%s\n\n",
                kWidth, kLength, benchtools::Repeat(), benchtools::PathsNote().c_str());
    const std::string dllColumn = std::string("time, DLL's path (") + orv::vectors::Name(benchtools::DllPath()) + ")";
    const std::string widestColumn = std::string("host's widest (") + orv::vectors::Name(benchtools::WidestPath()) + ")";
    benchtools::TableHead({"entry", "page", "output", dllColumn.c_str(), "MB/s", widestColumn.c_str(),
                           "peer operation, same page", "peer", "ours / peer", "goal"});
    bool allMet = true;
    for (const Row& row : rows) {
        const std::vector<uint8_t> expected = row.rule(*row.source);
        // The output of the last timed run on a path, against the rule.
        std::string output = "as its rule";
        auto check = [&](const Page& done, orv::vectors::Level path) {
            const std::vector<uint8_t> given = row.given(done);
            if (given == expected) return true;
            if (output != "as its rule") return false;  // the first path that differs is named
            size_t differ = given.size() == expected.size() ? 0 : std::max(given.size(), expected.size());
            for (size_t i = 0; i < std::min(given.size(), expected.size()); ++i) differ += given[i] != expected[i];
            output = std::string("DIFFERS from its rule in ") + std::to_string(differ) + " samples on " +
                     orv::vectors::Name(path);
            return false;
        };
        Page done;
        const double ms = Fastest(*row.source, row.work, benchtools::DllPath(), done);
        bool same = check(done, benchtools::DllPath());
        double wide = ms;
        if (benchtools::WidestPath() != benchtools::DllPath()) {
            wide = Fastest(*row.source, row.work, benchtools::WidestPath(), done);
            same = check(done, benchtools::WidestPath()) && same;
        }
        const double mb = static_cast<double>(row.source->desc.data_size) / 1e6;
        const double bound = row.source->desc.spp == 3 ? 100 : 40;
        const bool met = same && ms <= bound && (row.peerMs <= 0 || ms <= row.peerMs);
        allMet = allMet && met;
        if (row.peerMs > 0)
            std::printf("| %s | %s | %s | %.2f ms | %.0f | %.2f ms | %s | %.2f ms | %.2f | %s |\n", row.entry, row.page,
                        output.c_str(), ms, mb / (ms / 1000.0), wide, row.peer, row.peerMs, ms / row.peerMs,
                        met ? "met" : "MISSED");
        else
            std::printf("| %s | %s | %s | %.2f ms | %.0f | %.2f ms | | | | %s |\n", row.entry, row.page, output.c_str(),
                        ms, mb / (ms / 1000.0), wide, met ? "met" : "MISSED");
    }
    return allMet ? 0 : 1;
}
