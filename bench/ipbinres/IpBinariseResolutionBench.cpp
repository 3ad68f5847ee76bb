// Time per A4 page at 300 dpi (2480 x 3508) of the orvip.dll entries that
// binarise, filter 1-bit pages, reduce moire and detect the resolution, and
// of Retouch's index-table resolution converter (COrvResCon), each on the
// kind of page its step hands it: gray for the binarisers and the
// detection, the 1-bit result for the filters, gray and colour for the
// converters (300 to 200 dpi, whole page and in bands of 100 mm). The page
// is a seeded text-like page: lines of dark glyph blocks on light paper with
// noise; the 1-bit page also has specks, notches, bumps, dots and pinholes
// for the clean-up entries to take. The fastest of BENCH_REPEAT runs
// (default 5) counts, on the vector path orvip.dll takes on this processor
// and on the host's widest; the output of each path's last run is compared
// with the entry's plain rule. Beside each entry, the peer operations of the
// open libraries on the same page in the same run, one thread, each called
// its fast way (outputs kept from run to run, the library's fast variant);
// the program exits non-zero when an entry's output on either path differs
// from its rule, or on the DLL's path it is slower than its fastest peer or
// above 40 ms (1-bit, gray) or 100 ms (colour).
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
#include "OrvResCon.h"
#include "PixelReference.h"
#include "ResConReference.h"

namespace {

// Times are this thread's processor time (benchtools::FastestMs): the
// figures stay those of the work while other programs share the machine's
// cores (the peers run one thread here too).
using namespace orv;
using benchtools::FastestMs;
using orv::COrvResCon;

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

// The page's samples without padding, as the plain rules take them.
std::vector<uint8_t> Samples(const Page& page) {
    const size_t lineBytes = static_cast<size_t>(page.desc.width) * page.desc.spp;
    std::vector<uint8_t> samples;
    samples.reserve(lineBytes * page.desc.length);
    for (int32_t y = 0; y < page.desc.length; ++y) {
        const uint8_t* line = page.bytes.data() + static_cast<size_t>(y) * page.desc.sync;
        samples.insert(samples.end(), line, line + lineBytes);
    }
    return samples;
}

ipref::BitPage Unpacked(const Page& page) {
    ipref::BitPage p{page.desc.width, page.desc.length, {}};
    p.black.reserve(static_cast<size_t>(p.width) * p.length);
    for (int32_t y = 0; y < p.length; ++y)
        for (int32_t x = 0; x < p.width; ++x)
            p.black.push_back((page.bytes[static_cast<size_t>(y) * page.desc.sync + x / 8] >> (7 - x % 8)) & 1);
    return p;
}

void SetBit(Page& page, int32_t x, int32_t y, bool black) {
    uint8_t& byte = page.bytes[static_cast<size_t>(y) * page.desc.sync + x / 8];
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
    byte = static_cast<uint8_t>(black ? byte | bit : byte & ~bit);
}

// What the clean-up entries are for, put on the binarised page: specks of 1
// to 8 pixels across in the white between the lines of text (those up to
// the level's square go), bumps (a black pixel on a glyph's top edge) and
// notches (a white one in it), pinholes inside the glyphs. Each placed where
// the page allows it, so each is what its rule takes.
void Blemish(Page& bits) {
    const ipref::BitPage clean = Unpacked(bits);
    std::mt19937 random(kSeed + 1);
    auto black = [&](int32_t x, int32_t y) { return clean.at(x, y); };
    // Specks, squares of 1 to 8, in the white band below each line of text.
    std::uniform_int_distribution<int32_t> size(1, 8);
    for (int32_t top = 150 + 30 + 8; top + 30 < kLength - 150; top += 60)
        for (int32_t x = 160; x + 10 < kWidth - 160; x += 23 + size(random)) {
            const int32_t n = size(random), y = top + size(random);
            for (int32_t v = y; v < y + n; ++v)
                for (int32_t u = x; u < x + n; ++u) SetBit(bits, u, v, true);
        }
    // Bumps, notches and pinholes on the glyphs, at places of the clean page.
    std::uniform_int_distribution<int32_t> xs(1, kWidth - 2), ys(1, kLength - 2);
    int32_t bumps = 0, notches = 0, pinholes = 0;
    for (int32_t tries = 0; tries < 400000 && (bumps < 3000 || notches < 3000 || pinholes < 3000); ++tries) {
        const int32_t x = xs(random), y = ys(random);
        const bool edge = !black(x, y - 1) && black(x, y) && black(x - 1, y) && black(x + 1, y) && black(x, y + 1);
        bool inside = true;
        for (int32_t dy = -2; dy <= 2; ++dy)
            for (int32_t dx = -2; dx <= 2; ++dx) inside = inside && black(x + dx, y + dy);
        if (edge && !black(x - 1, y - 1) && !black(x + 1, y - 1) && !black(x, y - 2) && bumps < 3000 && tries % 2) {
            SetBit(bits, x, y - 1, true);  // one black neighbour of four: cut
            ++bumps;
        } else if (edge && notches < 3000) {
            SetBit(bits, x, y, false);  // three black neighbours of four: filled
            ++notches;
        } else if (inside && pinholes < 3000) {
            SetBit(bits, x, y, false);  // eight black neighbours: filled by EraseDot
            ++pinholes;
        }
    }
}

// An entry's output against its plain rule: "as the rule" and the pixels
// the entry changed, or where it differs.
struct Check {
    bool same = false;
    std::string text;
};

Check Compare(const ipref::BitPage& expected, const Page& got, const ipref::BitPage* before) {
    const ipref::BitPage ours = Unpacked(got);
    Check c;
    c.same = ours.black == expected.black;
    if (!c.same) {
        size_t differ = 0;
        for (size_t i = 0; i < ours.black.size(); ++i) differ += ours.black[i] != expected.black[i];
        c.text = "DIFFERS from its rule in " + std::to_string(differ) + " pixels";
        return c;
    }
    c.text = "as its rule";
    if (before) {
        size_t changed = 0;
        for (size_t i = 0; i < ours.black.size(); ++i) changed += ours.black[i] != before->black[i];
        c.text += ", " + std::to_string(changed) + " pixels changed";
    }
    return c;
}

Check CompareSamples(const std::vector<uint8_t>& expected, const std::vector<uint8_t>& got) {
    Check c;
    c.same = expected == got;
    if (!c.same) {
        size_t differ = expected.size() != got.size() ? std::max(expected.size(), got.size()) : 0;
        for (size_t i = 0; i < std::min(expected.size(), got.size()); ++i) differ += expected[i] != got[i];
        c.text = "DIFFERS from its rule in " + std::to_string(differ) + " samples";
    } else {
        c.text = "as its rule";
    }
    return c;
}

// Ours beside each peer operation: the goal is ours, on the DLL's path, no
// slower than the fastest of them and within the page's bound, with the
// output of its rule. A peer whose name carries kDoesLess does less than the
// entry's rules (it is shown, not a goal).
constexpr const char* kDoesLess = "(does less:";
struct Entry {
    const char* entry;
    const char* page;
    std::string work;
    double ours;    // ms, the DLL's path
    double widest;  // ms, the host's widest
    double bound;   // ms
    Check check;
    std::vector<std::pair<std::string, double>> peers;
};

bool Report(const Entry& e) {
    double fastest = 1e30;
    for (const auto& peer : e.peers)
        if (peer.second > 0 && peer.first.find(kDoesLess) == std::string::npos) fastest = std::min(fastest, peer.second);
    const bool met = e.check.same && e.ours <= e.bound && e.ours <= fastest;
    char ours[40], widest[40];
    std::snprintf(ours, sizeof ours, "%.2f ms", e.ours);
    std::snprintf(widest, sizeof widest, "%.2f ms", e.widest);
    bool first = true;
    for (size_t i = 0; i < std::max<size_t>(1, e.peers.size()); ++i) {
        std::string peer, peerTime, ratio;
        if (i < e.peers.size()) {
            char text[40];
            peer = e.peers[i].first;
            std::snprintf(text, sizeof text, "%.2f ms", e.peers[i].second);
            peerTime = e.peers[i].second > 0 ? text : "not run";
            std::snprintf(text, sizeof text, "%.2f", e.ours / e.peers[i].second);
            ratio = e.peers[i].second > 0 ? text : "-";
        }
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", first ? e.entry : "",
                    first ? e.page : "", first ? e.work.c_str() : "", first ? e.check.text.c_str() : "",
                    first ? ours : "", first ? widest : "", peer.c_str(), peerTime.c_str(), ratio.c_str(),
                    first ? (met ? "met" : "MISSED") : "");
        first = false;
    }
    return met;
}

// The fastest of the runs on the DLL's path and on the host's widest, and
// the output of each path's last run against the rule (`verify`): the
// DLL's path's check, or the widest's where only that one differs.
struct Timed {
    double dll = 0, widest = 0;
    Check check;
};
template <typename Prepare, typename Work, typename Verify>
Timed Ours(int repeat, Prepare&& prepare, Work&& work, Verify&& verify) {
    Timed t;
    auto on = [&](orv::vectors::Level path) {
        return benchtools::OnPath(path, [&] { return benchtools::FastestPreparedMs(repeat, prepare, work); });
    };
    t.dll = t.widest = on(benchtools::DllPath());
    t.check = verify();
    if (benchtools::WidestPath() == benchtools::DllPath()) return t;
    t.widest = on(benchtools::WidestPath());
    const Check wide = verify();
    if (t.check.same && !wide.same)
        t.check = {false, wide.text + " on " + orv::vectors::Name(benchtools::WidestPath())};
    return t;
}
template <typename Work, typename Verify>
Timed Ours(int repeat, Work&& work, Verify&& verify) {
    return Ours(repeat, [] {}, work, verify);
}

}  // namespace

int main() {
    const int repeat = benchtools::Repeat();
    cv::setNumThreads(0);
    Page gray = TextPage(1);
    Page colour = TextPage(3);
    const std::vector<uint8_t> graySamples = Samples(gray);
    Page bits(kWidth, kLength, 1, 1);
    Page filtered(kWidth, kLength, 1, 1);
    constexpr double kOneBitOrGray = 40, kColour = 100;
    constexpr int32_t kSlice = 128;

    std::vector<Entry> entries;
    int32_t result = 0;
    const cv::Mat cvGray = CvPage(gray);
    PIX* leptGray = LeptonicaGray(gray);
    for (int32_t mode : {ip::kBinalizeFixed, ip::kBinalizeDither, ip::kBinalizeText}) {
        BinalizeParams params{ip::kBinalizeSize, mode, kSlice, 3, {0, 0}};
        ipcore::CreateBinalizeHandle(&params);
        const ipref::BitPage expected =
            mode == ip::kBinalizeFixed    ? ipref::Threshold(graySamples, kWidth, kLength, kSlice)
            : mode == ip::kBinalizeDither ? ipref::Diffusion(graySamples, kWidth, kLength, kSlice)
                                          : ipref::Text(graySamples, kWidth, kLength, kSlice, params.library[0],
                                                        params.library[1]);
        const Timed t = Ours(
            repeat, [&] { result = ipcore::BinalizeRectEx(&bits.desc, &gray.desc, &params); },
            [&] { return Compare(expected, bits, nullptr); });
        ipcore::ReleaseBinalizeHandle(&params);
        Entry e{"BinalizeRectEx", "gray", "", t.dll, t.widest, kOneBitOrGray, t.check, {}};
        cv::Mat out;
        if (mode == ip::kBinalizeFixed) {
            e.work = "mode 0, threshold";
            e.peers.push_back({"OpenCV threshold", FastestMs(repeat, [&] {
                                   cv::threshold(cvGray, out, kSlice - 1, 255, cv::THRESH_BINARY_INV);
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

    BinalizeParams fixed{ip::kBinalizeSize, ip::kBinalizeFixed, kSlice, kSlice, {0, 0}};
    ipcore::BinalizeRectEx(&bits.desc, &gray.desc, &fixed);
    Blemish(bits);
    const ipref::BitPage plainBits = Unpacked(bits);
    PIX* leptBits = LeptonicaBits(bits);
    const cv::Mat cvBits = CvPage(bits);
    {
        const BinFilterParams notch{ip::kBinFilterSize, ip::kBinFilterNotch, {}};
        const ipref::BitPage expected = ipref::Notches(plainBits);
        const Timed t = Ours(
            repeat, [&] { result = ipcore::BinFilter(&filtered.desc, &bits.desc, &notch); },
            [&] { return Compare(expected, filtered, &plainBits); });
        Entry e{"BinFilter", "1-bit", "notches and bumps", t.dll, t.widest, kOneBitOrGray, t.check, {}};
        const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3));
        cv::Mat out;
        e.peers.push_back({"OpenCV morphologyEx open 3 x 3", FastestMs(repeat, [&] {
                               cv::morphologyEx(cvBits, out, cv::MORPH_OPEN, kernel);
                           })});
        e.peers.push_back({"OpenCV morphologyEx close 3 x 3", FastestMs(repeat, [&] {
                               cv::morphologyEx(cvBits, out, cv::MORPH_CLOSE, kernel);
                           })});
        // Leptonica's fast (DWA) brick morphology, its output page kept.
        PIX* kept = pixCreateTemplate(leptBits);
        e.peers.push_back({"Leptonica pixOpenBrickDwa 3 x 3", FastestMs(repeat, [&] {
                               pixOpenBrickDwa(kept, leptBits, 3, 3);
                           })});
        e.peers.push_back({"Leptonica pixCloseBrickDwa 3 x 3", FastestMs(repeat, [&] {
                               pixCloseBrickDwa(kept, leptBits, 3, 3);
                           })});
        pixDestroy(&kept);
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
    {
        // Its outputs kept from run to run, as ours are.
        cv::Mat labels, stats, centroids;
        speckPeers.push_back({"OpenCV connectedComponentsWithStats (8-connected)", FastestMs(repeat, [&] {
                                  cv::connectedComponentsWithStats(cvBits, labels, stats, centroids, 8, CV_32S);
                              })});
    }
    speckPeers.push_back({"unpaper --noisefilter (one process)", UnpaperNoiseFilter(bits, repeat)});
    for (int32_t level : {1, 6}) {
        const BinFilterParams kindle{ip::kBinFilterSize, ip::kBinFilterKindle + level, {}};
        const ipref::BitPage expected = ipref::Specks(plainBits, level);
        const Timed t = Ours(
            repeat, [&] { result = ipcore::BinFilter(&filtered.desc, &bits.desc, &kindle); },
            [&] { return Compare(expected, filtered, &plainBits); });
        entries.push_back({"BinFilter", "1-bit", level == 1 ? "specks, level 1" : "specks, level 6", t.dll, t.widest,
                           kOneBitOrGray, t.check, speckPeers});
    }
    {
        const EraseDotParams dot{ip::kEraseDotSize, 1, 0};
        const ipref::BitPage expected = ipref::Dots(plainBits);
        const Timed t = Ours(
            repeat, [&] { result = ipcore::EraseDot(&filtered.desc, &bits.desc, &dot); },
            [&] { return Compare(expected, filtered, &plainBits); });
        entries.push_back({"EraseDot", "1-bit", "dots and pinholes", t.dll, t.widest, kOneBitOrGray, t.check,
                           speckPeers});
    }
    pixDestroy(&leptBits);

    const int32_t dw = kWidth * 2 / 3, dl = kLength * 2 / 3;
    for (Page* page : {&gray, &colour}) {
        const int32_t spp = page->desc.spp;
        const char* kind = spp == 3 ? "colour" : "gray";
        const double bound = spp == 3 ? kColour : kOneBitOrGray;
        const std::vector<uint8_t> samples = Samples(*page);
        Page dest(dw, dl, 8, spp);
        ReduceMoireInfo info{};
        info.size = ip::kReduceMoireSize;
        info.command = ip::kMoireWholePage;
        const std::vector<uint8_t> moire = ipref::Moire(samples, kWidth, kLength, spp, dw, dl);
        const Timed whole = Ours(
            repeat, [&] { result = ipcore::ReduceMoire(&dest.desc, &page->desc, &info); },
            [&] { return CompareSamples(moire, Samples(dest)); });
        std::vector<std::pair<std::string, double>> peers;
        const cv::Mat cvPage = CvPage(*page);
        cv::Mat out, blurred;
        const double interArea = FastestMs(repeat, [&] {
            cv::resize(cvPage, out, cv::Size(dw, dl), 0, 0, cv::INTER_AREA);
        });
        peers.push_back({"OpenCV resize INTER_AREA", interArea});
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
        const double areaMap = FastestMs(repeat, [&] {
            PIX* d = pixScaleAreaMap(leptPage, 2.0f / 3, 2.0f / 3);
            pixDestroy(&d);
        });
        peers.push_back({"Leptonica pixScaleAreaMap 2/3", areaMap});
        pixDestroy(&leptPage);
        entries.push_back(
            {"ReduceMoire", kind, "whole page, 300 to 200 dpi", whole.dll, whole.widest, bound, whole.check, peers});
        // Bands of 1181 lines (100 mm), as the band list cuts them.
        // The bands' lines follow each other in the destination.
        size_t banded = 0;
        const Timed bands = Ours(repeat, [&] {
            banded = 0;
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
            auto keep = [&](const IPImageDesc& out) { banded += static_cast<size_t>(out.sync) * out.length; };
            for (int32_t first = 0; first < kLength; first += 1181) {
                IPImageDesc band = page->desc;
                band.length = std::min(1181, kLength - first);
                band.data = page->desc.data + static_cast<size_t>(first) * page->desc.sync;
                band.data_size = band.sync * band.length;
                IPImageDesc out = dest.desc;
                out.data = dest.desc.data + banded;
                out.length = std::min(band.length * dl / kLength + 5,
                                      static_cast<int32_t>((dest.bytes.size() - banded) / dest.desc.sync));
                out.data_size = out.sync * out.length;
                b.command = first == 0 ? ip::kMoireFirstBand : ip::kMoireLaterBand;
                result = ipcore::ReduceMoire(&out, &band, &b);
                keep(out);  // the lines the library made (it writes their count)
            }
            IPImageDesc none{};
            none.size = ip::kImageDescSize;
            IPImageDesc out = dest.desc;
            out.data = dest.desc.data + banded;
            out.length = std::min(b.held_lines + 10,
                                  static_cast<int32_t>((dest.bytes.size() - banded) / dest.desc.sync));
            out.data_size = out.sync * out.length;
            b.command = ip::kMoireEndOfPage;
            ipcore::ReduceMoire(&out, &none, &b);
            keep(out);
            b.command = ip::kMoireRelease;
            ipcore::ReduceMoire(nullptr, nullptr, &b);
        }, [&] {
            if (banded != dest.bytes.size()) return Check{false, "DIFFERS from its rule in its length"};
            return CompareSamples(moire, Samples(dest));
        });
        entries.push_back({"ReduceMoire", kind, "bands of 100 mm, 300 to 200 dpi", bands.dll, bands.widest, bound,
                           bands.check, peers});

        // Retouch's index-table converter, as CResolutionConvert runs it on
        // the page: the source lines are averaged in place, so each run
        // works on a fresh copy (made outside the clock).
        const COrvResCon::Geometry geometry{kWidth, kLength, dw, dl, 200, 200};
        std::vector<uint8_t> source;
        std::vector<uint8_t> converted(static_cast<size_t>(dw) * spp * (dl + 5));
        COrvResCon con;
        int32_t lines = 0;
        std::vector<uint8_t> plainSource = samples, plainOut(converted.size(), 0);
        resconref::PlainReduction plain{COrvResCon::MakeTable(kWidth, dw), COrvResCon::MakeTable(kLength, dl),
                                        std::vector<int16_t>(static_cast<size_t>(kWidth) * spp, 0)};
        const int32_t plainLines = plain.reduce(plainSource, kWidth, kLength, spp, plainOut, dw);
        plainOut.resize(static_cast<size_t>(plainLines) * dw * spp);
        const Timed rescon = Ours(
            repeat,
            [&] {
                source = samples;
                con.set_up(geometry);
            },
            [&] {
                lines = con.reduce({source.data(), kWidth, kLength, kWidth * spp}, spp,
                                   {converted.data(), dw, dl + 5, dw * spp});
            },
            [&] {
                const auto end = converted.begin() + static_cast<std::ptrdiff_t>(lines) * dw * spp;
                return CompareSamples(plainOut, std::vector<uint8_t>(converted.begin(), end));
            });
        entries.push_back({"COrvResCon (Retouch)", kind, "index tables, 300 to 200 dpi", rescon.dll, rescon.widest,
                           bound, rescon.check,
                           {{"OpenCV resize INTER_AREA", interArea}, {"Leptonica pixScaleAreaMap 2/3", areaMap}}});
    }
    {
        DetectResolutionParams params{};
        params.size = ip::kDetectResolutionSize;
        // The page's text lines are 30 pixels (2.54 mm) high at 300 dpi:
        // between 2.5 and 4 mm, which asks for 200 dpi.
        const Timed t = Ours(
            repeat, [&] { result = ipcore::DetectResolution(&gray.desc, &params); },
            [&] {
                return Check{result == ip::kOk && params.detected == 200,
                             "text height: " + std::to_string(params.detected) + " dpi"};
            });
        entries.push_back({"DetectResolution", "gray", "resolution for the text", t.dll, t.widest, kOneBitOrGray,
                           t.check, {}});
    }

    std::printf("orvip.dll's binarisation, 1-bit clean-up, moire and resolution entries and Retouch's resolution "
                "converter, A4 300 dpi (2480 x 3508), processor time, fastest of %d runs; %s\n\n",
                repeat, benchtools::PathsNote().c_str());
    const std::string dllColumn = std::string("ours, DLL's path (") + orv::vectors::Name(benchtools::DllPath()) + ")";
    const std::string widestColumn = std::string("host's widest (") + orv::vectors::Name(benchtools::WidestPath()) + ")";
    benchtools::TableHead({"entry", "page", "work", "output", dllColumn.c_str(), widestColumn.c_str(),
                           "peer operation, same page", "peer", "ours / peer", "goal"});
    bool allMet = true;
    for (const Entry& e : entries) allMet = Report(e) && allMet;
    return allMet ? 0 : 1;
}
