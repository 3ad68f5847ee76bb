// Whole lists of Retouch.dll, natively: each page list and band list that
// the scan information selects (imaging/ListBuilders.cpp), built from the
// portable cores in the list's order, on the simulated unit's A4 page at 300
// and at 200 dpi (its test page rendered before the clock starts). Each step
// is timed alone (this thread's processor time); a list's time is its steps' sum. Every run starts from a
// fresh copy of the page (copied outside the clock); the fastest of
// BENCH_REPEAT runs (default 5) counts, per step and per list.
//
// Steps the scan information leaves without work (the sRGB step with no
// profile, Edge at level 0, Rotate with no turn, the cut-out when the window
// is the device's) are shown as "passes" and cost nothing here.
//
// The goal: every list under 120 ms per A4 300 dpi page. The program exits 1
// when a list misses it and names the steps that take the most.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BarcodePasses.h"
#include "BenchTiming.h"
#include "HoleRemoval.h"
#include "IpEntries.h"
#include "JpegWriter.h"
#include "PageRenderer.h"
#include "PageBands.h"
#include "Straighten.h"
#include "TestPage.h"
#include "UnitTone.h"
#include "TextDirection.h"
#include "orv/OrvIpApi.h"
#include "orv/OrvJpegApi.h"
#include "orv/TessitApi.h"

namespace {

using namespace orv;

constexpr double kA4WidthInches = 2480.0 / 300;
constexpr double kA4LengthInches = 3508.0 / 300;
constexpr double kGoalMs = 120;     // a whole list per A4 300 dpi page
constexpr int32_t kBandMm = 100;    // the band lists' bands, as the flatbed stage cuts them
constexpr int32_t kDeskewSlice = 128;
constexpr int32_t kAutoSizeSlice = 50;
constexpr int32_t kJpegQuality = 80;
constexpr int32_t kEdgeLevel = 3;
constexpr int32_t kSpeckLevel = 2;  // "BinaryFilterLevel" 3: BinFilter specks level 2
constexpr double kGamma = 1.8;

// An image as the steps hand it on: lines of sync bytes (a multiple of 4).
struct Image {
    int32_t width = 0, length = 0, bps = 8, spp = 1, dpi = 300, sync = 0;
    std::vector<uint8_t> bytes;

    static Image Blank(int32_t width, int32_t length, int32_t bps, int32_t spp, int32_t dpi) {
        Image i;
        i.width = width, i.length = length, i.bps = bps, i.spp = spp, i.dpi = dpi;
        i.sync = (width * bps * spp + 31) / 32 * 4;
        i.bytes.assign(size_t(i.sync) * length, 0);
        return i;
    }
    IPImageDesc Desc() {
        IPImageDesc d{};
        d.size = ip::kImageDescSize;
        d.data = bytes.data();
        d.width = width;
        d.length = length;
        d.sync = sync;
        d.data_size = sync * length;
        d.bps = bps;
        d.spp = spp;
        d.xres = d.yres = dpi;
        return d;
    }
    // Lines first to first + count as a band of this image.
    IPImageDesc Band(int32_t first, int32_t count) {
        IPImageDesc d = Desc();
        d.data = bytes.data() + size_t(first) * sync;
        d.length = count;
        d.data_size = sync * count;
        return d;
    }
};

// The simulated unit's rendering of its test page for an A4 window.
Image UnitPage(int32_t dpi, bool colour) {
    const int32_t width = int32_t(kA4WidthInches * dpi + 0.5), length = int32_t(kA4LengthInches * dpi + 0.5);
    Image image = Image::Blank(width, length, 8, colour ? 3 : 1, dpi);
    plt470sim::ScanWindow window;
    window.xResolution = window.yResolution = uint16_t(dpi);
    window.width = uint32_t(width) * 1200 / dpi;
    window.length = uint32_t(length) * 1200 / dpi;
    window.composition = colour ? plt470sim::Composition::Colour : plt470sim::Composition::Gray;
    window.bitDepth = 8;
    window.bytesPerLine = uint32_t(image.sync);
    window.lineCount = uint32_t(length);
    const plt470sim::Tone tone = benchpages::DisplayTone();  // the driver's tone curve over the sensor levels
    const std::vector<uint8_t> lines = plt470sim::renderLines(plt470sim::TestPage::instance(), window,
                                                              plt470sim::Side::Front, 0, uint32_t(length), &tone);
    std::memcpy(image.bytes.data(), lines.data(), std::min(lines.size(), image.bytes.size()));
    return image;
}

using Work = std::function<bool(Image&)>;

struct Step {
    std::string name;
    Work work;          // empty: the step passes the page at this scan information
    bool cleanUp = false;  // one of orvip's clean-up entries (gamma, edge, binarisation, filters, moire)
};

struct List {
    std::string name;
    std::string setting;  // what the scan information asks for
    bool colour;
    std::vector<Step> steps;
    bool moire = false;   // scanned at 300 dpi and delivered at 200: runs on the 300 dpi page only
};

// ---- the steps, as the list's step objects call the cores ----

std::vector<uint8_t> GammaTable(double gamma) {
    std::vector<uint8_t> table(256);
    for (int i = 0; i < 256; ++i) {
        double v = 255.0 * std::pow(i / 255.0, 1.0 / gamma);
        table[size_t(i)] = uint8_t(std::min(255.0, v + 0.5));
    }
    return table;
}

Work Gamma(double gamma) {
    auto table = std::make_shared<std::vector<uint8_t>>(GammaTable(gamma));
    return [table](Image& image) {
        GammaParams params{ip::kGammaSize, {table->data(), nullptr, nullptr}};
        if (image.spp == 3) params.tables[1] = params.tables[2] = table->data();
        const IPImageDesc source = image.Desc();
        IPImageDesc dest = image.Desc();
        return ipcore::GammaFuncEx(&source, &dest, &params) == 0;
    };
}

Work GammaBands(double gamma) {
    auto table = std::make_shared<std::vector<uint8_t>>(GammaTable(gamma));
    return [table](Image& image) {
        GammaParams params{ip::kGammaSize, {table->data(), nullptr, nullptr}};
        if (image.spp == 3) params.tables[1] = params.tables[2] = table->data();
        const int32_t band = kBandMm * image.dpi * 10 / 254;
        for (int32_t first = 0; first < image.length; first += band) {
            const IPImageDesc source = image.Band(first, std::min(band, image.length - first));
            IPImageDesc dest = source;
            if (ipcore::GammaFuncEx(&source, &dest, &params) != 0) return false;
        }
        return true;
    };
}

bool Edge(Image& image) {
    EdgeParams params{};
    params.size = ip::kEdgeSize;
    params.level = kEdgeLevel + (image.spp == 3 ? ip::kEdgeColourLevel : 0);
    IPImageDesc page = image.Desc();
    return ipcore::EdgeFuncEx(&page, &page, &params) == 0;
}

// As the band list's edge step: in place band by band, the held line at the end.
bool EdgeBands(Image& image) {
    EdgeParams params{};
    params.size = ip::kEdgeSize;
    params.level = kEdgeLevel + (image.spp == 3 ? ip::kEdgeColourLevel : 0);
    const int32_t band = kBandMm * image.dpi * 10 / 254;
    std::vector<uint8_t> last(size_t(image.sync));
    for (int32_t first = 0; first < image.length; first += band) {
        IPImageDesc source = image.Band(first, std::min(band, image.length - first));
        IPImageDesc dest = source;
        const int32_t r = first == 0 ? ipcore::EdgeFuncStartEx(&dest, &source, &params)
                                     : ipcore::EdgeFuncContEx(&dest, &source, &params);
        if (r != 0) return false;
    }
    IPImageDesc none{};
    none.size = ip::kImageDescSize;
    IPImageDesc held = image.Desc();
    held.data = last.data();
    held.length = 1;
    held.data_size = held.sync;
    return ipcore::EdgeFuncFinishEx(&held, &none, &params) == 0;
}

// Deskew and auto size: straighten (rm_slant's core), then find the paper.
bool AutoSizeAndDeskew(Image& image) {
    Image out = Image::Blank(image.width, image.length, image.bps, image.spp, image.dpi);
    const skew::PageLayout layout{image.width, image.length, image.sync, image.bps * image.spp};
    const skew::InkRule rule{true, uint8_t(kDeskewSlice)};
    const skew::Result result = skew::Straighten(image.bytes.data(), out.bytes.data(), layout, rule);
    if (result.outcome == skew::Outcome::Straightened) std::swap(image.bytes, out.bytes);
    const IPImageDesc desc = image.Desc();
    DetectWidthParams params{};
    params.size = ip::kDetectWidthSize;
    params.slice = kAutoSizeSlice;
    return ipcore::DetectWidth(&desc, &params) != 0;
}

// The JPEG step: the swap to blue, green, red and save_JPEG into a file.
bool Jpeg(Image& image) {
    static const std::string path = (std::filesystem::temp_directory_path() / "retouch-lists.jpg").string();
    const bool colour = image.spp == 3;
    if (colour) orv::pixels::SwapOuterBytes({image.bytes.data(), image.width, image.length, image.sync});
    const int32_t r = jpegcore::SaveJpeg(path.c_str(), image.bytes.data(), image.width, image.length, image.dpi,
                                         colour ? jpeg::kColourBgr : jpeg::kGray, image.sync, kJpegQuality);
    std::remove(path.c_str());
    return r == jpeg::kOk;
}

// The band list's JPEG: the bands encoded into one stream as they come.
bool JpegBands(Image& image) {
    const bool colour = image.spp == 3;
    if (colour) orv::pixels::SwapOuterBytes({image.bytes.data(), image.width, image.length, image.sync});
    jpegcore::JpegStream stream;
    const jpegcore::JpegLines lines{image.bytes.data(), image.width, image.length, image.sync,
                                    colour ? jpeg::kColourBgr : jpeg::kGray};
    return jpegcore::EncodeLines(lines, image.dpi, kJpegQuality, stream) == jpeg::kOk;
}

// The page at 1 bit (1 = black), threshold 128.
bool Binarised(Image& image, Image& out) {
    out = Image::Blank(image.width, image.length, 1, 1, image.dpi);
    BinalizeParams params{ip::kBinalizeSize, ip::kBinalizeFixed, 128, 128, {0, 0}};
    ipcore::CreateBinalizeHandle(&params);
    IPImageDesc dest = out.Desc();
    const IPImageDesc source = image.Desc();
    const int32_t r = ipcore::BinalizeRectEx(&dest, &source, &params);
    ipcore::ReleaseBinalizeHandle(&params);
    return r == 0;
}

bool Binalize(Image& image) {
    Image out;
    const bool ok = Binarised(image, out);
    image = std::move(out);
    return ok;
}

bool BinalizeBands(Image& image) {
    Image out = Image::Blank(image.width, image.length, 1, 1, image.dpi);
    BinalizeParams params{ip::kBinalizeSize, ip::kBinalizeFixed, 128, 128, {0, 0}};
    ipcore::CreateBinalizeHandle(&params);
    const int32_t band = kBandMm * image.dpi * 10 / 254;
    int32_t r = 0;
    for (int32_t first = 0; first < image.length && r == 0; first += band) {
        const int32_t count = std::min(band, image.length - first);
        IPImageDesc dest = out.Band(first, count);
        const IPImageDesc source = image.Band(first, count);
        r = ipcore::BinalizeRectEx(&dest, &source, &params);
    }
    ipcore::ReleaseBinalizeHandle(&params);
    image = std::move(out);
    return r == 0;
}

bool EraseDot(Image& image) {
    Image out = Image::Blank(image.width, image.length, 1, 1, image.dpi);
    const EraseDotParams params{ip::kEraseDotSize, 1, 0};
    IPImageDesc dest = out.Desc();
    const IPImageDesc source = image.Desc();
    const int32_t r = ipcore::EraseDot(&dest, &source, &params);  // 1 for success
    image = std::move(out);
    return r == 1;
}

bool Specks(Image& image) {
    Image out = Image::Blank(image.width, image.length, 1, 1, image.dpi);
    const BinFilterParams params{ip::kBinFilterSize, ip::kBinFilterKindle + kSpeckLevel, {}};
    IPImageDesc dest = out.Desc();
    const IPImageDesc source = image.Desc();
    const int32_t r = ipcore::BinFilter(&dest, &source, &params);
    image = std::move(out);
    return r == 0;
}

bool DeleteHole(Image& image) {
    orv::tessit::HoleImageRecord record{image.bytes.data(), image.width, image.length, image.sync,
                                   image.sync * image.length, image.dpi, uint8_t(image.bps * image.spp),
                                   {0, 0, 0}, 0};
    const orv::tessit::DeleteHoleParams params{orv::tessit::kDeleteHoleParamsSize, orv::tessit::kDefaultSlice, 0};
    return ::tessit::DeleteHoles(&record, &params) >= 0;
}

// The image the detection steps share: the page at 1 bit, 1 = black.
std::shared_ptr<Image> g_detection;

bool CreateImageForIp(Image& image) {
    auto bits = std::make_shared<Image>();
    const bool ok = Binarised(image, *bits);
    g_detection = bits;
    return ok;
}

bool AutoOrientation(Image&) {
    const morrel::BitImageView view{g_detection->bytes.data(), g_detection->sync, g_detection->width,
                                    g_detection->length, g_detection->dpi};
    const int32_t turn = morrel::RecognizeTextDirection(view);
    return turn == 0 || turn == 90 || turn == 180 || turn == 270;
}

// The unit's test page carries one Code 39 symbol: the step must read it.
bool Barcode(Image&) {
    IPImageDesc image = g_detection->Desc();
    bool read = false;
    const std::string symbol = plt470sim::TestPage::kFrontBarcodeText;
    const std::string expected = symbol.substr(1, symbol.size() - 2);  // without the start and stop characters
    benchtools::DetectBothPasses(&image, [&](const char* text) { read = read || expected == text; });
    return read;
}

// Moire reduction with the conversion from 300 to 200 dpi, the whole page.
bool ReduceMoire(Image& image) {
    const int32_t dw = image.width * 2 / 3, dl = image.length * 2 / 3;
    Image out = Image::Blank(dw, dl, 8, image.spp, 200);
    ReduceMoireInfo info{};
    info.size = ip::kReduceMoireSize;
    info.command = ip::kMoireWholePage;
    IPImageDesc dest = out.Desc();
    IPImageDesc source = image.Desc();
    const int32_t r = ipcore::ReduceMoire(&dest, &source, &info);
    image = std::move(out);
    return r == 0;
}

// The same in bands, with set-up, end of page and release.
bool ReduceMoireBands(Image& image) {
    const int32_t dw = image.width * 2 / 3, dl = image.length * 2 / 3;
    Image out = Image::Blank(dw, dl + 8, 8, image.spp, 200);
    ReduceMoireInfo b{};
    b.size = ip::kReduceMoireSize;
    b.command = ip::kMoireSetUp;
    b.dest_xres = b.dest_yres = 200;
    b.source_xres = b.source_yres = image.dpi;
    b.dest_width = dw;
    b.dest_length = dl;
    b.source_width = image.width;
    b.source_length = image.length;
    if (ipcore::ReduceMoire(nullptr, nullptr, &b) != 0) return false;
    const int32_t band = kBandMm * image.dpi * 10 / 254;
    int32_t written = 0, r = 0;
    for (int32_t first = 0; first < image.length && r == 0; first += band) {
        IPImageDesc source = image.Band(first, std::min(band, image.length - first));
        IPImageDesc dest = out.Band(std::min(written, dl), std::min(source.length * dl / image.length + 5, dl + 8 - std::min(written, dl)));
        b.command = first == 0 ? ip::kMoireFirstBand : ip::kMoireLaterBand;
        r = ipcore::ReduceMoire(&dest, &source, &b);
        written += dest.length > 0 ? source.length * dl / image.length : 0;
    }
    IPImageDesc none{};
    none.size = ip::kImageDescSize;
    std::vector<uint8_t> tail(size_t(out.sync) * (b.held_lines + 10));
    IPImageDesc end = out.Desc();
    end.data = tail.data();
    end.length = b.held_lines + 10;
    end.data_size = end.sync * end.length;
    b.command = ip::kMoireEndOfPage;
    ipcore::ReduceMoire(&end, &none, &b);
    b.command = ip::kMoireRelease;
    ipcore::ReduceMoire(nullptr, nullptr, &b);
    image = std::move(out);
    return r == 0;
}

// The band list's last step: each band copied into the stock of the page.
bool StockImage(Image& image) {
    std::vector<uint8_t> stock(image.bytes.size());
    const int32_t band = kBandMm * image.dpi * 10 / 254;
    for (int32_t first = 0; first < image.length; first += band) {
        const size_t at = size_t(first) * image.sync;
        std::memcpy(stock.data() + at, image.bytes.data() + at,
                    size_t(std::min(band, image.length - first)) * image.sync);
    }
    image.bytes.swap(stock);
    return true;
}

Step Passes(const char* name) { return {name, Work(), false}; }

// The lists, as create_ip_list and create_ip_list_block append their steps
// for the scan information named beside each.
std::vector<List> Lists() {
    std::vector<List> lists;
    lists.push_back({"page: colour, deskew, auto size, JPEG", "24 bits, AutoSize 1, Deskew 1, JPEG 1", true,
                     {Passes("SRGB"), {"Gamma", Gamma(1.0), true}, Passes("Edge (level 0)"),
                      {"AutoSizeAndDeskew", AutoSizeAndDeskew}, Passes("Rotate (no turn)"),
                      {"JpegCompression2", Jpeg}}});
    lists.push_back({"band: colour, JPEG", "the same, band list", true,
                     {Passes("SRGB"), {"Gamma", GammaBands(1.0), true}, Passes("EdgeBlock (level 0)"),
                      {"JpegCompressionBlock", JpegBands}, {"StockImage", StockImage}}});
    lists.push_back({"page: gray, gamma, edge emphasis", "8 bits, gamma 1.8, Edge 3", false,
                     {{"Gamma", Gamma(kGamma), true}, {"Edge", Edge, true}, Passes("Rotate (no turn)")}});
    lists.push_back({"band: gray, gamma, edge emphasis", "the same, band list", false,
                     {{"Gamma", GammaBands(kGamma), true}, {"EdgeBlock", EdgeBands, true}, {"StockImage", StockImage}}});
    lists.push_back({"page: 1-bit, binarisation, specks, dot erase, punch holes",
                     "1 bit, DeleteHole 1, DotErase 1, BinaryFilterLevel 3", false,
                     {{"Gamma", Gamma(1.0), true}, Passes("Edge (level 0)"), {"DeleteHole", DeleteHole},
                      Passes("Rotate (no turn)"), {"Binalize", Binalize, true}, {"Dot", EraseDot, true},
                      {"Kindle (specks)", Specks, true}}});
    lists.push_back({"band: 1-bit, binarisation", "the same, band list", false,
                     {{"Gamma", GammaBands(1.0), true}, Passes("EdgeBlock (level 0)"), {"Binalize", BinalizeBands, true},
                      {"StockImage", StockImage}}});
    lists.push_back({"page: 1-bit, barcode, orientation", "1 bit, Barcode 1, Orientation auto", false,
                     {{"CreateImageForIP", CreateImageForIp}, {"AutoOrientation", AutoOrientation},
                      {"Barcode", Barcode}, {"Gamma", Gamma(1.0), true}, Passes("Edge (level 0)"),
                      Passes("Rotate (no turn)"), {"Binalize", Binalize, true}}});
    lists.push_back({"band: 1-bit, barcode, orientation", "the same, band list", false,
                     {{"Gamma", GammaBands(1.0), true}, Passes("EdgeBlock (level 0)"), {"Binalize", BinalizeBands, true},
                      {"StockImage", StockImage}}});
    List moire{"page: colour, moire reduction to 200 dpi", "24 bits at 200 dpi from 300, ReduceMoire 1", true,
               {{"ReduceMoireResolutionConvert", ReduceMoire, true}, Passes("SRGB"), {"Gamma", Gamma(1.0), true},
                Passes("Edge (level 0)"), Passes("Rotate (no turn)")}};
    moire.moire = true;
    lists.push_back(moire);
    List moireBands{"band: colour, moire reduction to 200 dpi", "the same, band list", true,
                    {{"ReduceMoireResolutionConvertBlock", ReduceMoireBands, true}, Passes("SRGB"),
                     {"Gamma", GammaBands(1.0), true}, Passes("EdgeBlock (level 0)"), {"StockImage", StockImage}}};
    moireBands.moire = true;
    lists.push_back(moireBands);
    return lists;
}

}  // namespace

int main() {
    const int repeat = benchtools::Repeat();
    const Image pages[2][2] = {{UnitPage(300, false), UnitPage(300, true)}, {UnitPage(200, false), UnitPage(200, true)}};

    std::printf("Retouch.dll's lists from the cores, the unit's A4 page, one thread (its processor time), fastest of %d runs\n\n", repeat);
    benchtools::TableHead({"list", "page", "step", "time"});
    std::vector<std::string> missed;
    bool failed = false;
    for (const List& list : Lists()) {
        for (int p = 0; p < 2; ++p) {
            const int dpi = p == 0 ? 300 : 200;
            if (list.moire && dpi != 300) continue;
            const Image& original = pages[p][list.colour ? 1 : 0];
            std::vector<double> best(list.steps.size(), 1e30);
            double bestWhole = 1e30;
            for (int run = 0; run < repeat; ++run) {
                Image image = original;
                double whole = 0;
                for (size_t s = 0; s < list.steps.size(); ++s) {
                    if (!list.steps[s].work) continue;
                    // Every step runs on this one thread: its processor time.
                    const double start = benchtools::ThreadMs();
                    const bool ok = list.steps[s].work(image);
                    const double ms = benchtools::ThreadMs() - start;
                    if (!ok) {
                        std::fprintf(stderr, "%s: %s failed\n", list.name.c_str(), list.steps[s].name.c_str());
                        failed = true;
                    }
                    best[s] = std::min(best[s], ms);
                    whole += ms;
                }
                bestWhole = std::min(bestWhole, whole);
            }
            const std::string page = std::string(list.moire ? "300 to 200 dpi" : dpi == 300 ? "300 dpi" : "200 dpi") +
                                     (list.colour ? " colour" : " gray");
            for (size_t s = 0; s < list.steps.size(); ++s) {
                if (list.steps[s].work)
                    std::printf("| %s | %s | %s | %.1f ms |\n", list.name.c_str(), page.c_str(),
                                list.steps[s].name.c_str(), best[s]);
                else
                    std::printf("| %s | %s | %s | passes |\n", list.name.c_str(), page.c_str(),
                                list.steps[s].name.c_str());
            }
            std::printf("| %s | %s | **whole list** (%s) | **%.1f ms** |\n", list.name.c_str(), page.c_str(),
                        list.setting.c_str(), bestWhole);
            if (dpi == 300 && bestWhole >= kGoalMs) {
                // The steps that take the most, slowest first.
                std::vector<size_t> order;
                for (size_t s = 0; s < list.steps.size(); ++s)
                    if (list.steps[s].work) order.push_back(s);
                std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return best[a] > best[b]; });
                std::string why = list.name + " (" + page + "): " + std::to_string(int(bestWhole + 0.5)) + " ms;";
                for (size_t i = 0; i < order.size() && i < 3; ++i) {
                    const Step& step = list.steps[order[i]];
                    char part[160];
                    std::snprintf(part, sizeof part, "%s %s %.1f ms%s", i ? "," : "", step.name.c_str(), best[order[i]],
                                  step.cleanUp ? " (a clean-up entry)" : "");
                    why += part;
                }
                missed.push_back(why);
            }
        }
    }
    std::printf("\nGoal: every list under %.0f ms per A4 300 dpi page.\n\n", kGoalMs);
    if (missed.empty() && !failed) {
        std::printf("Goal met.\n");
        return 0;
    }
    for (const std::string& m : missed) std::printf("- NOT met: %s\n", m.c_str());
    if (failed) std::printf("- a step failed (see the errors above)\n");
    return 1;
}
