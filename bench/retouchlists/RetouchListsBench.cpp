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
// Each list's page after its last run is held to a plain rule: the unit's
// test page as designed (the page check of `make demo`, common/pagecheck),
// the JPEG lists' streams decoded; the gray lists, whose gamma 1.8 moves the
// designed levels, each pixel the gamma table's value of the unit's where
// the page around it is flat (there the edge emphasis changes nothing).
//
// The goal: every list under 120 ms per A4 300 dpi page, and every list's
// page as its rule. The program exits 1 when a list misses it and names the
// steps that take the most, or the rule's fault.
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
#include "PageCheck.h"
#include "PageReader.h"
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

// The plain rule a list's page is held to.
enum class Rule {
    TestPage,      // the unit's test page as designed, no edge emphasis (1-bit pages)
    GammaOnFlat,   // kGamma's table of the unit's pixel wherever its 3 x 3 is one level
    AsTheUnits,    // the unit's page within JPEG's loss wherever it is one colour 16 pixels around
    ReducedFlat,   // 200 dpi from 300: the unit's level wherever the pixel's source is one colour
};

struct List {
    std::string name;
    std::string setting;  // what the scan information asks for
    bool colour;
    std::vector<Step> steps;
    bool moire = false;   // scanned at 300 dpi and delivered at 200: runs on the 300 dpi page only
    Rule rule = Rule::TestPage;
    bool jpeg = false;    // the page is the JPEG stream its last step wrote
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

// As the band list's edge step: in place band by band, the lines each call
// gives (the band's first ones, the held lines before them) handed on in
// the page's order, the held lines at the end.
bool EdgeBands(Image& image) {
    EdgeParams params{};
    params.size = ip::kEdgeSize;
    params.level = kEdgeLevel + (image.spp == 3 ? ip::kEdgeColourLevel : 0);
    const int32_t band = kBandMm * image.dpi * 10 / 254;
    int32_t given = 0;  // the page's lines handed on
    for (int32_t first = 0; first < image.length; first += band) {
        IPImageDesc source = image.Band(first, std::min(band, image.length - first));
        IPImageDesc dest = source;
        const int32_t r = first == 0 ? ipcore::EdgeFuncStartEx(&dest, &source, &params)
                                     : ipcore::EdgeFuncContEx(&dest, &source, &params);
        if (r != 0 || dest.length < 0 || dest.length > source.length) return false;
        std::memmove(image.bytes.data() + size_t(given) * image.sync, source.data, size_t(dest.length) * image.sync);
        given += dest.length;
    }
    IPImageDesc none{};
    none.size = ip::kImageDescSize;
    IPImageDesc held = image.Band(given, image.length - given);
    const int32_t r = ipcore::EdgeFuncFinishEx(&held, &none, &params);
    return r == 0 && given + held.length == image.length;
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

// The JPEG lists' last stream: the page list's file (left for the rule,
// which removes it), the band list's stream.
const std::string& JpegPath() {
    static const std::string path = (std::filesystem::temp_directory_path() / "retouch-lists.jpg").string();
    return path;
}
std::vector<uint8_t> g_jpeg;

// The JPEG step: the swap to blue, green, red and save_JPEG into a file.
bool Jpeg(Image& image) {
    const bool colour = image.spp == 3;
    if (colour) orv::pixels::SwapOuterBytes({image.bytes.data(), image.width, image.length, image.sync});
    const int32_t r = jpegcore::SaveJpeg(JpegPath().c_str(), image.bytes.data(), image.width, image.length,
                                         image.dpi, colour ? jpeg::kColourBgr : jpeg::kGray, image.sync, kJpegQuality);
    g_jpeg.clear();
    return r == jpeg::kOk;
}

// The band list's JPEG: the bands encoded into one stream as they come.
bool JpegBands(Image& image) {
    const bool colour = image.spp == 3;
    if (colour) orv::pixels::SwapOuterBytes({image.bytes.data(), image.width, image.length, image.sync});
    jpegcore::JpegStream stream;
    const jpegcore::JpegLines lines{image.bytes.data(), image.width, image.length, image.sync,
                                    colour ? jpeg::kColourBgr : jpeg::kGray};
    const bool ok = jpegcore::EncodeLines(lines, image.dpi, kJpegQuality, stream) == jpeg::kOk;
    g_jpeg.assign(stream.data(), stream.data() + stream.size());
    return ok;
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
    // Each band's lines, and the held ones at the end, where the page's lines go on.
    const int32_t band = kBandMm * image.dpi * 10 / 254;
    int32_t written = 0, r = 0;
    for (int32_t first = 0; first < image.length && r == 0; first += band) {
        IPImageDesc source = image.Band(first, std::min(band, image.length - first));
        IPImageDesc dest = out.Band(written, std::min(source.length * dl / image.length + 5, out.length - written));
        b.command = first == 0 ? ip::kMoireFirstBand : ip::kMoireLaterBand;
        r = ipcore::ReduceMoire(&dest, &source, &b);
        written += r == 0 ? dest.length : 0;
    }
    IPImageDesc none{};
    none.size = ip::kImageDescSize;
    IPImageDesc end = out.Band(written, out.length - written);
    b.command = ip::kMoireEndOfPage;
    if (r == 0) r = ipcore::ReduceMoire(&end, &none, &b);
    written += r == 0 ? end.length : 0;
    b.command = ip::kMoireRelease;
    ipcore::ReduceMoire(nullptr, nullptr, &b);
    out.length = written;
    image = std::move(out);
    return r == 0 && written == dl;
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
    lists.back().jpeg = true;
    lists.back().rule = Rule::AsTheUnits;
    lists.push_back({"band: colour, JPEG", "the same, band list", true,
                     {Passes("SRGB"), {"Gamma", GammaBands(1.0), true}, Passes("EdgeBlock (level 0)"),
                      {"JpegCompressionBlock", JpegBands}, {"StockImage", StockImage}}});
    lists.back().jpeg = true;
    lists.back().rule = Rule::AsTheUnits;
    lists.push_back({"page: gray, gamma, edge emphasis", "8 bits, gamma 1.8, Edge 3", false,
                     {{"Gamma", Gamma(kGamma), true}, {"Edge", Edge, true}, Passes("Rotate (no turn)")}});
    lists.back().rule = Rule::GammaOnFlat;
    lists.push_back({"band: gray, gamma, edge emphasis", "the same, band list", false,
                     {{"Gamma", GammaBands(kGamma), true}, {"EdgeBlock", EdgeBands, true}, {"StockImage", StockImage}}});
    lists.back().rule = Rule::GammaOnFlat;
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
    moire.rule = Rule::ReducedFlat;
    lists.push_back(moire);
    List moireBands{"band: colour, moire reduction to 200 dpi", "the same, band list", true,
                    {{"ReduceMoireResolutionConvertBlock", ReduceMoireBands, true}, Passes("SRGB"),
                     {"Gamma", GammaBands(1.0), true}, Passes("EdgeBlock (level 0)"), {"StockImage", StockImage}}};
    moireBands.moire = true;
    moireBands.rule = Rule::ReducedFlat;
    lists.push_back(moireBands);
    return lists;
}

// The list's page (its image after the last step, or the JPEG stream it
// wrote) against its rule: empty when it holds, else what is wrong.
// A page of 8-bit samples (lines of `stride` bytes) against the unit's page
// it was made from, every pixel: where a pixel's place on the unit's page
// (scaled to its size) is one level `reach` pixels around, in a channel, the
// page's sample is that level within `tolerance`.
std::string HeldToUnits(const Image& unit, const uint8_t* pixels, size_t stride, int32_t width, int32_t length,
                        int32_t reach, int32_t tolerance) {
    const int32_t spp = unit.spp, samples = unit.width * spp;
    auto at = [&](int32_t x, int32_t y, int32_t c) { return unit.bytes[size_t(y) * unit.sync + size_t(x) * spp + c]; };
    // Along each line: whether a sample is one level `reach` pixels either side (runs counted both ways).
    std::vector<uint8_t> across(size_t(samples) * unit.length);
    std::vector<int32_t> left(size_t(unit.width)), right(size_t(unit.width));
    for (int32_t y = 0; y < unit.length; ++y)
        for (int32_t c = 0; c < spp; ++c) {
            for (int32_t x = 0; x < unit.width; ++x)
                left[x] = x > 0 && at(x, y, c) == at(x - 1, y, c) ? left[x - 1] + 1 : 1;
            for (int32_t x = unit.width - 1; x >= 0; --x)
                right[x] = x + 1 < unit.width && at(x, y, c) == at(x + 1, y, c) ? right[x + 1] + 1 : 1;
            for (int32_t x = 0; x < unit.width; ++x)
                across[size_t(y) * samples + size_t(x) * spp + c] = left[x] > reach && right[x] > reach;
        }
    size_t checked = 0, wrong = 0;
    std::string first;
    for (int32_t y = 0; y < length; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const int32_t ux = int32_t((x + 0.5) * unit.width / width), uy = int32_t((y + 0.5) * unit.length / length);
            if (uy < reach || uy + reach >= unit.length) continue;
            for (int32_t c = 0; c < spp; ++c) {
                const uint8_t level = at(ux, uy, c);
                bool flat = true;
                for (int32_t dy = -reach; dy <= reach && flat; ++dy)
                    flat = across[size_t(uy + dy) * samples + size_t(ux) * spp + c] && at(ux, uy + dy, c) == level;
                if (!flat) continue;
                ++checked;
                const int32_t got = pixels[size_t(y) * stride + size_t(x) * spp + c];
                if (std::abs(got - level) > tolerance && wrong++ == 0)
                    first = " (first at " + std::to_string(x) + ", " + std::to_string(y) + ": " + std::to_string(got) +
                            " for " + std::to_string(level) + ")";
            }
        }
    if (checked == 0) return "no flat place to judge";
    if (wrong != 0)
        return std::to_string(wrong) + " of " + std::to_string(checked) + " samples off the unit's by more than " +
               std::to_string(tolerance) + first;
    return "";
}

// What a page that holds to the rule is.
const char* RuleHeld(Rule rule) {
    switch (rule) {
        case Rule::TestPage: return "the test page as designed";
        case Rule::GammaOnFlat: return "the gamma table's where flat";
        case Rule::AsTheUnits: return "the unit's page within JPEG's loss";
        case Rule::ReducedFlat: return "the unit's levels where flat";
    }
    return "";
}

std::string Judge(const List& list, const Image& unit, const Image& done) {
    if (list.rule == Rule::ReducedFlat) {
        if (done.width != unit.width * 2 / 3 || done.length != unit.length * 2 / 3 || done.spp != unit.spp)
            return "not the unit's page at 200 dpi: " + std::to_string(done.width) + " x " + std::to_string(done.length);
        // A flat place keeps its level, rounded: 4 of the unit's pixels around reach past the filter.
        return HeldToUnits(unit, done.bytes.data(), size_t(done.sync), done.width, done.length, 4, 1);
    }
    if (list.rule == Rule::GammaOnFlat) {
        if (done.width != unit.width || done.length != unit.length || done.bps != 8 || done.spp != unit.spp)
            return "not the unit's page's size and depth";
        const std::vector<uint8_t> table = GammaTable(kGamma);
        const int32_t samples = unit.width * unit.spp;
        size_t checked = 0, wrong = 0;
        for (int32_t y = 1; y + 1 < unit.length; ++y)
            for (int32_t x = unit.spp; x + unit.spp < samples; ++x) {
                const uint8_t v = unit.bytes[size_t(y) * unit.sync + x];
                bool flat = true;
                for (int32_t dy = -1; dy <= 1 && flat; ++dy)
                    for (int32_t dx = -unit.spp; dx <= unit.spp && flat; dx += unit.spp)
                        flat = unit.bytes[size_t(y + dy) * unit.sync + x + dx] == v;
                if (!flat) continue;
                ++checked;
                wrong += done.bytes[size_t(y) * done.sync + x] != table[v];
            }
        if (checked == 0) return "no flat pixel to judge";
        if (wrong != 0) return std::to_string(wrong) + " of " + std::to_string(checked) + " flat pixels not the gamma table's";
        return "";
    }
    if (list.rule == Rule::AsTheUnits) {
        if (!list.jpeg) return "no JPEG stream to judge";
        pagecheck::Page page;
        std::string error;
        std::vector<uint8_t> stream = g_jpeg;
        if (stream.empty()) {
            std::FILE* file = std::fopen(JpegPath().c_str(), "rb");
            if (!file) return "no JPEG file written";
            uint8_t chunk[65536];
            for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) stream.insert(stream.end(), chunk, chunk + n);
            std::fclose(file);
            std::remove(JpegPath().c_str());
        }
        if (!pagecheck::readPage(stream, page, error)) return "the JPEG stream does not decode: " + error;
        if (int32_t(page.width) != unit.width || int32_t(page.length) != unit.length || int32_t(page.samples) != unit.spp)
            return "the JPEG is not the unit's page's size";
        // JPEG's loss (pagecheck's allowance for a colour) a whole block of
        // the halved colour planes (16 pixels) from any change.
        return HeldToUnits(unit, page.pixels.data(), size_t(page.width) * page.samples, unit.width, unit.length, 16,
                           pagecheck::kJpegColourAllowance);
    }
    // The image as a page file would carry it: whole bytes a line.
    pagecheck::Page page;
    page.width = uint32_t(done.width);
    page.length = uint32_t(done.length);
    page.samples = unsigned(done.spp);
    page.bits = unsigned(done.bps);
    page.photometric = done.bps == 1 ? 0 : done.spp == 3 ? 2 : 1;  // 1-bit: 1 is black
    page.xResolution = page.yResolution = done.dpi;
    const size_t line = (size_t(done.width) * done.bps * done.spp + 7) / 8;
    for (int32_t y = 0; y < done.length; ++y) {
        const uint8_t* from = done.bytes.data() + size_t(y) * done.sync;
        page.pixels.insert(page.pixels.end(), from, from + line);
    }
    const pagecheck::Mode mode = done.bps == 1 ? pagecheck::Mode::BlackWhite
                                 : done.spp == 3 ? pagecheck::Mode::Colour : pagecheck::Mode::Gray;
    const pagecheck::Request request =
        pagecheck::askedWindow(0, 0, uint32_t(done.width), uint32_t(done.length), uint32_t(done.dpi), mode);
    const pagecheck::Verdict verdict = pagecheck::checkPage(page, request);
    if (verdict.right) return "";
    std::string summary = verdict.summary();
    std::replace(summary.begin(), summary.end(), '\n', ';');
    return summary;
}

}  // namespace

int main() {
    const int repeat = benchtools::Repeat();
    const Image pages[2][2] = {{UnitPage(300, false), UnitPage(300, true)}, {UnitPage(200, false), UnitPage(200, true)}};

    std::printf("Retouch.dll's lists from the cores, the unit's A4 page, one thread (its processor time), fastest of %d runs\n\n", repeat);
    benchtools::TableHead({"list", "page", "step", "time", "output"});
    std::vector<std::string> missed;
    bool failed = false;
    for (const List& list : Lists()) {
        for (int p = 0; p < 2; ++p) {
            const int dpi = p == 0 ? 300 : 200;
            if (list.moire && dpi != 300) continue;
            const Image& original = pages[p][list.colour ? 1 : 0];
            std::vector<double> best(list.steps.size(), 1e30);
            double bestWhole = 1e30;
            Image image;
            for (int run = 0; run < repeat; ++run) {
                image = original;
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
                    std::printf("| %s | %s | %s | %.1f ms | |\n", list.name.c_str(), page.c_str(),
                                list.steps[s].name.c_str(), best[s]);
                else
                    std::printf("| %s | %s | %s | passes | |\n", list.name.c_str(), page.c_str(),
                                list.steps[s].name.c_str());
            }
            const std::string wrong = Judge(list, original, image);
            const std::string output = wrong.empty() ? RuleHeld(list.rule) : "NOT AS ITS RULE: " + wrong;
            std::printf("| %s | %s | **whole list** (%s) | **%.1f ms** | %s |\n", list.name.c_str(), page.c_str(),
                        list.setting.c_str(), bestWhole, output.c_str());
            if (!wrong.empty()) missed.push_back(list.name + " (" + page + "): its page is not as its rule: " + wrong);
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
    const bool met = missed.empty() && !failed;
    std::printf("\nGoal (every list under %.0f ms per A4 300 dpi page, every list's page as its rule): %s\n\n", kGoalMs,
                met ? "met" : "NOT met");
    if (met) return 0;
    for (const std::string& m : missed) std::printf("- NOT met: %s\n", m.c_str());
    if (failed) std::printf("- a step failed (see the errors above)\n");
    return 1;
}
