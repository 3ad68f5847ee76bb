// The two image steps of the flatbed JPEG page with deskew, alone, on the
// page the simulated unit serves for an A4 window at 300 dpi colour (its test
// page rendered by the unit's own renderer before the clock starts):
//   deskew: rm_slant's straightening (the skew core, 24 bits, slice 128)
//           and the paper area the step asks orvip's DetectWidth for (slice 50);
//   JPEG:   the step's swap to blue, green, red, save_JPEG (quality 80, as the
//           demo asks) into a temporary file, and the file read back.
// Built natively by `make bench` and, from the same source, as an i686
// program that bench/pagelatency/road.sh runs under Wine: the ratio of the
// two is the emulation factor of the page latency. Each time is the fastest
// of BENCH_REPEAT runs (default 5), each run on a fresh copy of the page.
// `--plain` prints "<step> <milliseconds>" lines instead of the table.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "IpEntries.h"
#include "JpegWriter.h"
#include "PageBands.h"
#include "PageRenderer.h"
#include "Straighten.h"
#include "TestPage.h"
#include "UnitTone.h"
#include "orv/OrvIpApi.h"
#include "orv/OrvJpegApi.h"

namespace {

using orv::DetectWidthParams;
using orv::IPImageDesc;

// A4 at 300 dpi, as the driver's window asks the unit for it.
constexpr int32_t kDpi = 300;
constexpr int32_t kWidth = 2480;
constexpr int32_t kLength = 3508;
constexpr int32_t kDeskewSlice = 128;   // PFS.ini DeskewSlice default
constexpr int32_t kAutoSizeSlice = 50;  // PFS.ini AutoSizeSlice default
constexpr int32_t kJpegQuality = 80;    // what the demo and the road bench ask for

struct Page {
    std::vector<uint8_t> lines;
    int32_t sync = 0;
};

Page RenderUnitPage() {
    plt470sim::ScanWindow window;
    window.xResolution = window.yResolution = kDpi;
    window.width = uint32_t(kWidth) * 1200 / kDpi;
    window.length = uint32_t(kLength) * 1200 / kDpi;
    window.composition = plt470sim::Composition::Colour;
    window.bitDepth = 8;
    window.bytesPerLine = uint32_t(kWidth) * 3;
    window.lineCount = kLength;
    Page page;
    page.sync = int32_t(window.bytesPerLine);
    const plt470sim::Tone tone = benchpages::DisplayTone();  // the driver's tone curve over the sensor levels
    page.lines = plt470sim::renderLines(plt470sim::TestPage::instance(), window, plt470sim::Side::Front, 0, kLength,
                                        &tone);
    return page;
}

// The wall clock in seconds (benchtools').
double Now() { return benchtools::WallMs() / 1e3; }

IPImageDesc Describe(uint8_t* data, int32_t sync) {
    IPImageDesc d{};
    d.size = orv::ip::kImageDescSize;
    d.data = data;
    d.width = kWidth;
    d.length = kLength;
    d.sync = sync;
    d.data_size = sync * kLength;
    d.bps = 8;
    d.spp = 3;
    d.xres = d.yres = kDpi;
    return d;
}

// Straighten, then find the paper on the result, as the deskew step does.
bool DeskewStep(const Page& page, std::vector<uint8_t>& out) {
    const skew::PageLayout layout{kWidth, kLength, page.sync, 24};
    const skew::InkRule rule{true, uint8_t(kDeskewSlice)};
    const skew::Result result = skew::Straighten(page.lines.data(), out.data(), layout, rule);
    if (result.outcome != skew::Outcome::Straightened) return false;
    const IPImageDesc desc = Describe(out.data(), page.sync);
    DetectWidthParams params{};
    params.size = orv::ip::kDetectWidthSize;
    params.slice = kAutoSizeSlice;
    return orv::ipcore::DetectWidth(&desc, &params) != 0 && params.width > 0;
}

// Swap, encode into the file, read it back, remove it, as the JPEG step does.
bool JpegStep(std::vector<uint8_t>& lines, int32_t sync, const std::string& path, size_t* bytes) {
    orv::pixels::SwapOuterBytes({lines.data(), kWidth, kLength, sync});
    if (orv::jpegcore::SaveJpeg(path.c_str(), lines.data(), kWidth, kLength, kDpi, orv::jpeg::kColourBgr, sync,
                                kJpegQuality) != orv::jpeg::kOk)
        return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<uint8_t> stream;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) stream.insert(stream.end(), chunk, chunk + n);
    std::fclose(f);
    std::remove(path.c_str());
    *bytes = stream.size();
    return stream.size() > 2 && stream[0] == 0xFF && stream[1] == 0xD8;
}

struct Timing {
    double best = 1e30;
    bool ok = true;
    void Add(double seconds, bool good) {
        best = std::min(best, seconds);
        ok = ok && good;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const bool plain = argc > 1 && std::strcmp(argv[1], "--plain") == 0;
    const int repeat = benchtools::Repeat();
    const Page page = RenderUnitPage();
    const std::string jpegPath = (std::filesystem::temp_directory_path() / "pagelatency-steps.jpg").string();

    Timing deskew, jpeg;
    size_t jpegBytes = 0;
    std::vector<uint8_t> out(page.lines.size()), copy;
    for (int run = 0; run < repeat; ++run) {
        std::fill(out.begin(), out.end(), uint8_t(0));
        double start = Now();
        const bool straightened = DeskewStep(page, out);
        deskew.Add(Now() - start, straightened);

        copy = page.lines;
        start = Now();
        const bool encoded = JpegStep(copy, page.sync, jpegPath, &jpegBytes);
        jpeg.Add(Now() - start, encoded);
    }

    if (plain) {
        std::printf("deskew %.3f\njpeg %.3f\n", deskew.best * 1e3, jpeg.best * 1e3);
        return deskew.ok && jpeg.ok ? 0 : 1;
    }
    const double mpixels = double(kWidth) * kLength / 1e6;
    std::printf("pagelatency_steps: the deskew and JPEG steps alone on the unit's A4 300 dpi colour page "
                "(%d x %d), fastest of %d\n\n",
                kWidth, kLength, repeat);
    std::printf("| step | work | time | Mpixel/s | result |\n|---|---|---|---|---|\n");
    std::printf("| deskew | rm_slant core (24 bits, slice %d), DetectWidth (slice %d) | %.1f ms | %.1f | %s |\n",
                kDeskewSlice, kAutoSizeSlice, deskew.best * 1e3, mpixels / deskew.best,
                deskew.ok ? "straightened, paper found" : "FAILED");
    std::printf("| JPEG | swap, save_JPEG (quality %d) to a file, read back | %.1f ms | %.1f | %zu bytes |\n",
                kJpegQuality, jpeg.best * 1e3, mpixels / jpeg.best, jpegBytes);
    std::printf("| both | | %.1f ms | %.1f | |\n", (deskew.best + jpeg.best) * 1e3,
                mpixels / (deskew.best + jpeg.best));
    return deskew.ok && jpeg.ok ? 0 : 1;
}
