// Time per A4 page at 300 dpi (2480 x 3508) of the orvip.dll entries that
// binarise, filter 1-bit pages, reduce moire and detect the resolution, each
// on the kind of page its step hands it: gray for the binarisers and the
// detection, the 1-bit result for the filters, gray and colour for the moire
// converter (300 to 200 dpi, whole page and in bands of 100 mm). The page is
// a seeded text-like page: lines of dark glyph blocks on light paper with
// noise. The fastest of BENCH_REPEAT runs (default 5) counts. Beside each
// entry, the peer operations of the open libraries on the same page in the
// same run, one thread; the program exits non-zero when an entry is slower
// than its fastest peer or above 40 ms (1-bit, gray) or 100 ms (colour).
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <leptonica/allheaders.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "BenchTiming.h"
#include "IpEntries.h"

namespace {

// Times are this thread's processor time (benchtools::FastestMs): the
// figures stay those of the work while other programs share the machine's
// cores (the peers run one thread here too).
using namespace orv;
using benchtools::FastestMs;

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

// A peer's 1-bit page: Leptonica keeps 32-bit words, pixel 0 in the top bit
// of each, in the machine's own byte order.
PIX* LeptonicaBits(const Page& page) {
    PIX* pix = pixCreate(page.desc.width, page.desc.length, 1);
    l_uint32* data = pixGetData(pix);
    const int wpl = pixGetWpl(pix);
    for (int32_t y = 0; y < page.desc.length; ++y)
        std::memcpy(data + static_cast<size_t>(y) * wpl, page.bytes.data() + static_cast<size_t>(y) * page.desc.sync,
                    static_cast<size_t>(std::min<int32_t>(page.desc.sync, wpl * 4)));
    pixEndianByteSwap(pix);
    return pix;
}

PIX* LeptonicaGray(const Page& page) {
    PIX* pix = pixCreate(page.desc.width, page.desc.length, 8);
    for (int32_t y = 0; y < page.desc.length; ++y)
        for (int32_t x = 0; x < page.desc.width; ++x)
            pixSetPixel(pix, x, y, page.bytes[static_cast<size_t>(y) * page.desc.sync + x]);
    return pix;
}

// OpenCV's pages: 8 bits a sample, 1-bit pages as 255 (black) and 0.
cv::Mat CvPage(const Page& page) {
    if (page.desc.bps == 8)
        return cv::Mat(page.desc.length, page.desc.width, page.desc.spp == 3 ? CV_8UC3 : CV_8UC1,
                       const_cast<uint8_t*>(page.bytes.data()), static_cast<size_t>(page.desc.sync))
            .clone();
    cv::Mat m(page.desc.length, page.desc.width, CV_8UC1);
    for (int32_t y = 0; y < page.desc.length; ++y)
        for (int32_t x = 0; x < page.desc.width; ++x)
            m.at<uint8_t>(y, x) = (page.bytes[static_cast<size_t>(y) * page.desc.sync + x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
    return m;
}

// unpaper, one process on a PBM file with only its noise filter on: the
// processor time of the page's run less that of a blank 16 x 16 page (start-up, reading, writing
// a small file). Negative when unpaper is not there.
double UnpaperNoiseFilter(const Page& page, int repeat) {
    const std::string dir = "/tmp/orv-bench-unpaper-" + std::to_string(getpid());
    if (std::system(("mkdir -p " + dir).c_str()) != 0) return -1;
    auto writePbm = [](const std::string& path, const Page& p) {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return false;
        std::fprintf(f, "P4\n%d %d\n", p.desc.width, p.desc.length);
        const size_t bytes = (static_cast<size_t>(p.desc.width) + 7) / 8;
        for (int32_t y = 0; y < p.desc.length; ++y)
            std::fwrite(p.bytes.data() + static_cast<size_t>(y) * p.desc.sync, 1, bytes, f);
        return std::fclose(f) == 0;
    };
    Page blank(16, 16, 1, 1);
    if (!writePbm(dir + "/page.pbm", page) || !writePbm(dir + "/blank.pbm", blank)) return -1;
    const std::string options =
        " --overwrite --quiet --no-blackfilter --no-grayfilter --no-blurfilter --no-mask-scan --no-mask-center"
        " --no-deskew --no-wipe --no-border --no-border-scan --no-border-align ";
    // The processor time of the finished child (user and system).
    auto childMs = [] {
        rusage u{};
        getrusage(RUSAGE_CHILDREN, &u);
        return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    };
    auto run = [&](const std::string& name) {
        const std::string command =
            "unpaper" + options + dir + "/" + name + ".pbm " + dir + "/out-" + name + ".pbm >/dev/null 2>&1";
        return FastestMs(
            repeat, [&] {
                if (std::system(command.c_str()) != 0) throw std::runtime_error("unpaper failed");
            },
            childMs);
    };
    double ms = -1;
    try {
        ms = run("page") - run("blank");
    } catch (const std::exception&) {
    }
    std::system(("rm -rf " + dir).c_str());
    return ms;
}

// Ours beside each peer operation: the goal is ours no slower than the
// fastest of them and within the page's bound. A peer whose name carries
// kDoesLess does less than the entry's rules (it is shown, not a goal).
constexpr const char* kDoesLess = "(does less:";
struct Entry {
    const char* entry;
    const char* page;
    const char* work;
    double ours;
    double bound;  // ms
    int32_t result;
    std::vector<std::pair<std::string, double>> peers;
};

bool Report(const Entry& e) {
    double fastest = 1e30;
    for (const auto& peer : e.peers)
        if (peer.second > 0 && peer.first.find(kDoesLess) == std::string::npos) fastest = std::min(fastest, peer.second);
    const bool met = e.ours <= e.bound && e.ours <= fastest;
    bool first = true;
    for (const auto& peer : e.peers) {
        const std::string ratio = peer.second > 0 ? std::to_string(e.ours / peer.second).substr(0, 4) : "-";
        const std::string peerTime = peer.second > 0 ? std::to_string(peer.second).substr(0, 6) + " ms" : "not run";
        std::printf("| %s | %s | %s | %.2f ms | %s | %s | %s | %s |\n", first ? e.entry : "", first ? e.page : "",
                    first ? e.work : "", e.ours, peer.first.c_str(), peerTime.c_str(), ratio.c_str(),
                    first ? (met ? "met" : "MISSED") : "");
        first = false;
    }
    if (e.peers.empty())
        std::printf("| %s | %s | %s | %.2f ms | | | | %s |\n", e.entry, e.page, e.work, e.ours, met ? "met" : "MISSED");
    return met;
}

}  // namespace

int main() {
    const int repeat = benchtools::Repeat();
    cv::setNumThreads(0);
    Page gray = TextPage(1);
    Page colour = TextPage(3);
    Page bits(kWidth, kLength, 1, 1);
    Page filtered(kWidth, kLength, 1, 1);
    constexpr double kOneBitOrGray = 40, kColour = 100;

    std::vector<Entry> entries;
    int32_t result = 0;
    const cv::Mat cvGray = CvPage(gray);
    PIX* leptGray = LeptonicaGray(gray);
    for (int32_t mode : {ip::kBinalizeFixed, ip::kBinalizeDither, ip::kBinalizeText}) {
        BinalizeParams params{ip::kBinalizeSize, mode, 128, 3, {0, 0}};
        ipcore::CreateBinalizeHandle(&params);
        const double ms = FastestMs(repeat, [&] { result = ipcore::BinalizeRectEx(&bits.desc, &gray.desc, &params); });
        ipcore::ReleaseBinalizeHandle(&params);
        Entry e{"BinalizeRectEx", "gray", "", ms, kOneBitOrGray, result, {}};
        cv::Mat out;
        if (mode == ip::kBinalizeFixed) {
            e.work = "mode 0, threshold";
            e.peers.push_back({"OpenCV threshold", FastestMs(repeat, [&] {
                                   cv::threshold(cvGray, out, 127, 255, cv::THRESH_BINARY_INV);
                               })});
        } else if (mode == ip::kBinalizeDither) {
            e.work = "mode 1, error diffusion";
            e.peers.push_back({"Leptonica pixDitherToBinary", FastestMs(repeat, [&] {
                                   PIX* d = pixDitherToBinary(leptGray);
                                   pixDestroy(&d);
                               })});
        } else {
            e.work = "mode 8, text against background";
            e.peers.push_back({"OpenCV adaptiveThreshold (mean, 31 x 31)", FastestMs(repeat, [&] {
                                   cv::adaptiveThreshold(cvGray, out, 255, cv::ADAPTIVE_THRESH_MEAN_C,
                                                         cv::THRESH_BINARY_INV, 31, 19);
                               })});
            e.peers.push_back({"Leptonica pixOtsuAdaptiveThreshold (32 x 32 tiles)", FastestMs(repeat, [&] {
                                   PIX* th = nullptr;
                                   PIX* d = nullptr;
                                   pixOtsuAdaptiveThreshold(leptGray, 32, 32, 0, 0, 0.1f, &th, &d);
                                   pixDestroy(&th);
                                   pixDestroy(&d);
                               })});
        }
        entries.push_back(e);
    }
    pixDestroy(&leptGray);

    BinalizeParams fixed{ip::kBinalizeSize, ip::kBinalizeFixed, 128, 128, {0, 0}};
    ipcore::BinalizeRectEx(&bits.desc, &gray.desc, &fixed);
    PIX* leptBits = LeptonicaBits(bits);
    const cv::Mat cvBits = CvPage(bits);
    {
        const BinFilterParams notch{ip::kBinFilterSize, ip::kBinFilterNotch, {}};
        const double ms = FastestMs(repeat, [&] { result = ipcore::BinFilter(&filtered.desc, &bits.desc, &notch); });
        Entry e{"BinFilter", "1-bit", "notches and bumps", ms, kOneBitOrGray, result, {}};
        const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3));
        cv::Mat out;
        e.peers.push_back({"OpenCV morphologyEx open 3 x 3", FastestMs(repeat, [&] {
                               cv::morphologyEx(cvBits, out, cv::MORPH_OPEN, kernel);
                           })});
        e.peers.push_back({"OpenCV morphologyEx close 3 x 3", FastestMs(repeat, [&] {
                               cv::morphologyEx(cvBits, out, cv::MORPH_CLOSE, kernel);
                           })});
        e.peers.push_back({"Leptonica pixOpenBrick 3 x 3", FastestMs(repeat, [&] {
                               PIX* d = pixOpenBrick(nullptr, leptBits, 3, 3);
                               pixDestroy(&d);
                           })});
        e.peers.push_back({"Leptonica pixCloseBrick 3 x 3", FastestMs(repeat, [&] {
                               PIX* d = pixCloseBrick(nullptr, leptBits, 3, 3);
                               pixDestroy(&d);
                           })});
        entries.push_back(e);
    }
    // The speck peers: finding the blobs and their boxes, and taking away
    // those that fit in the square (6 x 6, the largest level).
    std::vector<std::pair<std::string, double>> speckPeers;
    speckPeers.push_back({"Leptonica pixConnCompBB (8-connected)", FastestMs(repeat, [&] {
                              BOXA* boxes = pixConnCompBB(leptBits, 8);
                              boxaDestroy(&boxes);
                          })});
    speckPeers.push_back({"Leptonica pixSelectBySize 6 x 6 + pixSubtract", FastestMs(repeat, [&] {
                              l_int32 changed = 0;
                              PIX* small = pixSelectBySize(leptBits, 6, 6, 8, L_SELECT_IF_BOTH, L_SELECT_IF_LTE,
                                                           &changed);
                              PIX* d = pixSubtract(nullptr, leptBits, small);
                              pixDestroy(&small);
                              pixDestroy(&d);
                          })});
    speckPeers.push_back({"OpenCV connectedComponentsWithStats (8-connected)", FastestMs(repeat, [&] {
                              cv::Mat labels, stats, centroids;
                              cv::connectedComponentsWithStats(cvBits, labels, stats, centroids, 8, CV_32S);
                          })});
    speckPeers.push_back({"unpaper --noisefilter (one process)", UnpaperNoiseFilter(bits, repeat)});
    for (int32_t level : {1, 6}) {
        const BinFilterParams kindle{ip::kBinFilterSize, ip::kBinFilterKindle + level, {}};
        const double ms = FastestMs(repeat, [&] { result = ipcore::BinFilter(&filtered.desc, &bits.desc, &kindle); });
        entries.push_back({"BinFilter", "1-bit", level == 1 ? "specks, level 1" : "specks, level 6", ms, kOneBitOrGray,
                           result, speckPeers});
    }
    {
        const EraseDotParams dot{ip::kEraseDotSize, 1, 0};
        const double ms = FastestMs(repeat, [&] { result = ipcore::EraseDot(&filtered.desc, &bits.desc, &dot); });
        entries.push_back({"EraseDot", "1-bit", "dots and pinholes", ms, kOneBitOrGray, result, speckPeers});
    }
    pixDestroy(&leptBits);

    const int32_t dw = kWidth * 2 / 3, dl = kLength * 2 / 3;
    for (Page* page : {&gray, &colour}) {
        const int32_t spp = page->desc.spp;
        const char* kind = spp == 3 ? "colour" : "gray";
        const double bound = spp == 3 ? kColour : kOneBitOrGray;
        Page dest(dw, dl, 8, spp);
        ReduceMoireInfo info{};
        info.size = ip::kReduceMoireSize;
        info.command = ip::kMoireWholePage;
        const double whole = FastestMs(repeat, [&] { result = ipcore::ReduceMoire(&dest.desc, &page->desc, &info); });
        std::vector<std::pair<std::string, double>> peers;
        const cv::Mat cvPage = CvPage(*page);
        cv::Mat out, blurred;
        peers.push_back({"OpenCV resize INTER_AREA", FastestMs(repeat, [&] {
                             cv::resize(cvPage, out, cv::Size(dw, dl), 0, 0, cv::INTER_AREA);
                         })});
        peers.push_back({"OpenCV GaussianBlur 3 x 3 + resize INTER_LINEAR (does less: 2 x 2 samples a pixel, not the "
                         "area it covers)", FastestMs(repeat, [&] {
                             cv::GaussianBlur(cvPage, blurred, cv::Size(3, 3), 0);
                             cv::resize(blurred, out, cv::Size(dw, dl), 0, 0, cv::INTER_LINEAR);
                         })});
        PIX* leptPage = nullptr;
        if (spp == 1) {
            leptPage = LeptonicaGray(*page);
        } else {
            leptPage = pixCreate(kWidth, kLength, 32);
            for (int32_t y = 0; y < kLength; ++y)
                for (int32_t x = 0; x < kWidth; ++x) {
                    const uint8_t* p = page->bytes.data() + static_cast<size_t>(y) * page->desc.sync + 3 * x;
                    pixSetRGBPixel(leptPage, x, y, p[0], p[1], p[2]);
                }
        }
        peers.push_back({"Leptonica pixScaleAreaMap 2/3", FastestMs(repeat, [&] {
                             PIX* d = pixScaleAreaMap(leptPage, 2.0f / 3, 2.0f / 3);
                             pixDestroy(&d);
                         })});
        pixDestroy(&leptPage);
        entries.push_back({"ReduceMoire", kind, "whole page, 300 to 200 dpi", whole, bound, result, peers});
        // Bands of 1181 lines (100 mm), as the band list cuts them.
        const double banded = FastestMs(repeat, [&] {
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
        entries.push_back({"ReduceMoire", kind, "bands of 100 mm, 300 to 200 dpi", banded, bound, result, peers});
    }
    {
        DetectResolutionParams params{};
        params.size = ip::kDetectResolutionSize;
        const double ms = FastestMs(repeat, [&] { result = ipcore::DetectResolution(&gray.desc, &params); });
        static std::string work;
        work = "text height: " + std::to_string(params.detected) + " dpi";
        entries.push_back({"DetectResolution", "gray", work.c_str(), ms, kOneBitOrGray, result, {}});
    }

    benchtools::TableHead({"entry", "page", "work", "ours", "peer operation, same page", "peer", "ours / peer", "goal"});
    bool allMet = true;
    for (const Entry& e : entries) allMet = Report(e) && allMet;
    return allMet ? 0 : 1;
}
