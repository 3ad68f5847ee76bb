// Deskew on generated text pages (A4, 10-point type) turned by known angles
// from -7 to 7 degrees about their centre, at 200 and 300 dpi, 8 and 1 bit:
// the skew core as quillet's rm_slant calls it (8 bits with slice 128; 1 bit
// with 1 = white) and as orvip's RotateImage will (1 bit with 1 = black),
// beside ImageMagick's `convert -deskew 40%` on the same page (single
// thread). The skew left on every output is measured by the samples' meter
// (every ink pixel projected at every 0.005 degrees, written apart from the
// core's finder), which is first held to the inputs' known angles. Our time
// is the fastest of BENCH_REPEAT runs (default 5) of the whole straightening
// in memory; convert's is one run of the program, reading and writing the
// page (a few ms of its seconds).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchTiming.h"
#include "OutlineFont.h"
#include "SkewMeter.h"
#include "Straighten.h"
#include "TestPages.h"
#include "TextPage.h"

namespace {

using skew::samples::GrayPage;

const double kAngles[] = {-7, -5.75, -4.5, -3.25, -2, -0.75, 0, 0.5, 1.25, 2.5, 3.75, 5, 6.25, 7};
constexpr double kInputReach = 1.0;   // degrees either side of the known angle the meter checks an input
constexpr double kOutputReach = 0.5;  // degrees either side of straight it looks at an output
constexpr double kGoalMean = 0.02, kGoalMax = 0.06, kGoalTimeShare = 0.1;

struct Tally {
    std::vector<double> angleError, left;
    double seconds = 0;
    int pages = 0;
    void Add(double error, double residual, double time) {
        angleError.push_back(std::fabs(error));
        left.push_back(std::fabs(residual));
        seconds += time;
        ++pages;
    }
    static double Mean(const std::vector<double>& v) {
        double sum = 0;
        for (double x : v) sum += x;
        return v.empty() ? 0 : sum / double(v.size());
    }
    static double Max(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
    double TimePerPage() const { return pages ? seconds / pages : 0; }
};

// The wall clock in seconds (benchtools'), as the convert runs are timed.
double Now() { return benchtools::WallMs() / 1e3; }

double Residual(const uint8_t* lines, int32_t width, int32_t length, int32_t sync, int32_t bpp, bool oneIsInk,
                uint8_t threshold = 128) {
    const auto ink = skew::samples::InkOf(lines, width, length, sync, bpp, oneIsInk, threshold);
    return skew::samples::MeasureSkew(ink, -kOutputReach, kOutputReach);
}

// The core on one page: its angle, the skew it leaves, the fastest time.
void RunCore(const std::vector<uint8_t>& lines, const skew::PageLayout& layout, const skew::InkRule& rule,
             double known, int repeat, Tally& tally) {
    std::vector<uint8_t> out(lines.size());
    skew::Result result;
    const double best =
        benchtools::FastestMs(repeat, [&] { result = skew::Straighten(lines.data(), out.data(), layout, rule); },
                              benchtools::WallMs) /
        1e3;
    if (result.outcome != skew::Outcome::Straightened) std::fprintf(stderr, "core: page at %.2f not straightened\n", known);
    tally.Add(result.degrees - known,
              Residual(out.data(), layout.width, layout.length, layout.sync, layout.bpp, rule.oneIsInk), best);
}

// A portable anymap of convert's: P5 (gray, maxval up to 255) or P4 (bits, 1 = black).
struct Anymap {
    int32_t width = 0, length = 0, maxval = 0, sync = 0, bpp = 0;
    std::vector<uint8_t> bytes;
};

bool ReadAnymap(const std::string& path, Anymap& map) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char kind[3] = {};
    bool ok = std::fscanf(file, "%2s %d %d", kind, &map.width, &map.length) == 3;
    if (ok && std::strcmp(kind, "P5") == 0) {
        ok = std::fscanf(file, "%d", &map.maxval) == 1 && map.maxval < 256;
        map.bpp = 8;
        map.sync = map.width;
    } else if (ok && std::strcmp(kind, "P4") == 0) {
        map.bpp = 1;
        map.sync = (map.width + 7) / 8;
    } else {
        ok = false;
    }
    if (ok) {
        std::fgetc(file);  // the one white space after the header
        map.bytes.resize(size_t(map.sync) * size_t(map.length));
        ok = std::fread(map.bytes.data(), 1, map.bytes.size(), file) == map.bytes.size();
    }
    std::fclose(file);
    return ok;
}

void WriteFile(const std::string& path, const std::string& header, const uint8_t* data, size_t bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    std::fwrite(header.data(), 1, header.size(), file);
    std::fwrite(data, 1, bytes, file);
    std::fclose(file);
}

// convert -deskew 40% on one anymap, single thread; its angle (ours: the
// negative of what it prints) and the skew it leaves.
void RunConvert(const std::string& folder, const std::string& input, double known, Tally& tally) {
    const std::string output = folder + "/deskewed.pgm", angleFile = folder + "/angle.txt";
    const std::string command = "MAGICK_THREAD_LIMIT=1 convert '" + input + "' -deskew 40% -print '%[deskew:angle]' '" +
                                output + "' > '" + angleFile + "'";
    const double start = Now();
    const int status = std::system(command.c_str());
    const double took = Now() - start;
    Anymap map;
    double printed = 0;
    if (FILE* file = std::fopen(angleFile.c_str(), "r")) {
        if (std::fscanf(file, "%lf", &printed) != 1) printed = 0;
        std::fclose(file);
    }
    if (status != 0 || !ReadAnymap(output, map)) {
        std::fprintf(stderr, "convert failed on the page at %.2f\n", known);
        return;
    }
    const bool bits = map.bpp == 1;
    tally.Add(-printed - known,
              Residual(map.bytes.data(), map.width, map.length, map.sync, map.bpp, true,
                       uint8_t(bits ? 128 : (map.maxval + 1) / 2)),
              took);
}

std::vector<uint8_t> Unpadded(const std::vector<uint8_t>& lines, int32_t length, int32_t sync, size_t bytes) {
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < length; ++y)
        out.insert(out.end(), lines.begin() + ptrdiff_t(y) * sync, lines.begin() + ptrdiff_t(y) * sync + ptrdiff_t(bytes));
    return out;
}

// Real pages: set in TrueType fonts by the direction tests' rasteriser
// (platform/morrel/core/textpages), a dithered photo, a ruled form, text
// beside a large dark picture, and a page of a few lines. Each is made
// straight at twice the resolution and turned here by a known angle, each
// pixel of the turned page averaging nine points of the straight one, so
// the angle comes from the page's making alone; the core is judged by the
// known angle.
namespace real {

const double kAngles[] = {-6.5, -3.25, -1.5, -0.25, 0.75, 2, 4.5, 7};
constexpr double kGoalMean = 0.05, kGoalMax = 0.15;  // degrees off the known angle, pages with lines of ink

struct Kind {
    const char* name;
    bool judged;  // lines of ink (text or rules) the angle must come from
};

const Kind kKinds[] = {{"text, Liberation Serif 10 pt", true}, {"text, DejaVu Sans 12 pt", true},
                       {"ruled form", true},                   {"text beside a large dark picture", true},
                       {"little text (three lines)", true},    {"dithered photo", false}};

morreltest::BitPage Straight(size_t kind, int32_t dpi, bool& fontFound) {
    auto font = [&](const char* file, double points) {
        morreltest::OutlineFont f;
        if (!f.Load(morreltest::FontPath(file))) {
            std::fprintf(stderr, "font %s not found\n", file);
            fontFound = false;
            return morreltest::BlankPage(8.27, 11.69, dpi);
        }
        return morreltest::TextPage(f, points, dpi, 8.27, 11.69);
    };
    switch (kind) {
        case 0: return font("LiberationSerif-Regular.ttf", 10);
        case 1: return font("DejaVuSans.ttf", 12);
        case 2: return morreltest::RuledFormPage(8.27, 11.69, dpi);
        case 3: {
            // A picture of dark gray (solid ink at this depth) over the middle
            // of the page, text around it.
            morreltest::BitPage page = font("LiberationSerif-Regular.ttf", 10);
            for (int32_t y = page.length / 4; y < page.length * 3 / 5; ++y)
                for (int32_t x = page.width / 8; x < page.width * 7 / 8; ++x) page.SetBlack(x, y);
            return page;
        }
        case 4: {
            // Three lines at the top of a white page.
            morreltest::BitPage page = font("DejaVuSans.ttf", 11);
            const int32_t keep = int32_t(0.75 * dpi + 3 * 1.2 * 11 / 72.0 * dpi);
            std::fill(page.bits.begin() + ptrdiff_t(keep) * page.sync, page.bits.end(), 0);
            return page;
        }
        default: return morreltest::DitheredPhotoPage(8.27, 11.69, dpi);
    }
}

// The straight page (at twice the resolution) turned by `degrees` about its
// centre, at the resolution asked, paper and ink as the generated pages.
GrayPage Turn(const morreltest::BitPage& straight, double degrees) {
    GrayPage page;
    page.width = straight.width / 2;
    page.length = straight.length / 2;
    page.pixels.resize(size_t(page.width) * size_t(page.length));
    const double radians = degrees * 3.14159265358979323846 / 180;
    const double c = std::cos(radians), s = std::sin(radians);
    const double cx = page.width / 2.0, cy = page.length / 2.0;
    for (int32_t y = 0; y < page.length; ++y)
        for (int32_t x = 0; x < page.width; ++x) {
            int inked = 0;
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) {
                    const double qx = x + (i + 0.5) / 3 - cx, qy = y + (j + 0.5) / 3 - cy;
                    const int64_t px = int64_t(std::floor(2 * (cx + qx * c + qy * s)));
                    const int64_t py = int64_t(std::floor(2 * (cy - qx * s + qy * c)));
                    inked += px >= 0 && py >= 0 && px < straight.width && py < straight.length &&
                             straight.Black(int32_t(px), int32_t(py));
                }
            page.pixels[size_t(y) * size_t(page.width) + size_t(x)] =
                uint8_t(skew::samples::kPaper - (skew::samples::kPaper - skew::samples::kInk) * inked / 9);
        }
    return page;
}

// Every kind at 200 and 300 dpi, 8 bits (rm_slant, slice 128) and 1 bit
// (RotateImage, 1 = black); true when the judged kinds meet the goal.
bool Run(int repeat) {
    std::printf("\nReal pages (A4, fonts set by the TrueType rasteriser, a photo, a form), turned by %zu known angles "
                "from -6.5 to 7 degrees; the core's angle against the known one\n\n",
                std::size(kAngles));
    std::printf("| page | dpi | depth | angle error, mean | angle error, max | not straightened | time per page | goal |\n"
                "|---|---|---|---|---|---|---|---|\n");
    bool met = true, fontFound = true;
    for (size_t kind = 0; kind < std::size(kKinds); ++kind)
        for (const int dpi : {200, 300}) {
            const morreltest::BitPage straight = Straight(kind, 2 * dpi, fontFound);
            Tally eight, one;
            int missed8 = 0, missed1 = 0;
            for (const double known : kAngles) {
                const GrayPage page = Turn(straight, known);
                const int32_t w = page.width, l = page.length, sync = skew::samples::AlignedSync(w, 1);
                const std::vector<uint8_t> bits = skew::samples::ToOneBit(page, sync, true);
                for (const bool oneBit : {false, true}) {
                    const std::vector<uint8_t>& lines = oneBit ? bits : page.pixels;
                    const skew::PageLayout layout{w, l, oneBit ? sync : w, oneBit ? 1 : 8};
                    std::vector<uint8_t> out(lines.size());
                    skew::Result result;
                    const double best = benchtools::FastestMs(
                                            repeat,
                                            [&] {
                                                result = skew::Straighten(lines.data(), out.data(), layout, {true, 128});
                                            },
                                            benchtools::WallMs) /
                                        1e3;
                    // A page left as it was counts as found straight.
                    const bool turned = result.outcome == skew::Outcome::Straightened;
                    (oneBit ? missed1 : missed8) += turned ? 0 : 1;
                    (oneBit ? one : eight).Add((turned ? result.degrees : 0) - known, 0, best);
                }
            }
            for (const bool oneBit : {false, true}) {
                const Tally& t = oneBit ? one : eight;
                const bool rowMet = !kKinds[kind].judged ||
                                    (Tally::Mean(t.angleError) <= kGoalMean && Tally::Max(t.angleError) <= kGoalMax);
                met = met && rowMet;
                std::printf("| %s | %d | %s | %.4f° | %.4f° | %d of %zu | %.1f ms | %s |\n", kKinds[kind].name, dpi,
                            oneBit ? "1-bit" : "8-bit", Tally::Mean(t.angleError), Tally::Max(t.angleError),
                            oneBit ? missed1 : missed8, std::size(kAngles), t.TimePerPage() * 1e3,
                            kKinds[kind].judged ? (rowMet ? "met" : "MISSED") : "(shown only)");
            }
        }
    std::printf("\nGoal on real pages with lines of ink (angle error: mean at most %.2f°, max at most %.2f°): %s\n",
                kGoalMean, kGoalMax, met && fontFound ? "met" : "NOT met");
    return met && fontFound;
}

}  // namespace real

struct Row {
    std::string page, method;
    Tally tally;
};

}  // namespace

int main() {
    const int repeat = benchtools::Repeat();
    // DESKEW_REAL_ONLY=1: the real pages alone (convert takes minutes on the generated ones).
    if (const char* only = std::getenv("DESKEW_REAL_ONLY"); only && std::strcmp(only, "1") == 0)
        return real::Run(repeat) ? 0 : 1;
    char folderName[] = "/tmp/deskew-bench-XXXXXX";
    if (!mkdtemp(folderName)) return 1;
    const std::string folder = folderName;

    std::printf("Deskew of A4 text pages turned by %zu angles from -7 to 7 degrees; skew left measured by the "
                "exhaustive meter (0.005 degree steps); our time the fastest of %d runs\n\n",
                std::size(kAngles), repeat);
    std::vector<Row> rows;
    std::vector<std::pair<int, Tally>> meterChecks;
    for (const int dpi : {200, 300}) {
        Tally meter;
        Row core8{std::to_string(dpi) + " dpi 8-bit", "rm_slant core (slice 128)", {}};
        Row convert8{core8.page, "convert -deskew 40%", {}};
        Row white1{std::to_string(dpi) + " dpi 1-bit", "rm_slant core (1 = white)", {}};
        Row black1{white1.page, "RotateImage core (1 = black)", {}};
        Row convert1{white1.page, "convert -deskew 40%", {}};
        for (size_t i = 0; i < std::size(kAngles); ++i) {
            const double known = kAngles[i];
            skew::samples::TextPageShape shape;
            shape.dpi = dpi;
            shape.seed = uint32_t(i + 1);
            const GrayPage page = skew::samples::TextPage(shape, known);
            const int32_t w = page.width, l = page.length;
            {
                const auto ink = skew::samples::InkOf(page.pixels.data(), w, l, w, 8, true);
                meter.Add(skew::samples::MeasureSkew(ink, known - kInputReach, known + kInputReach) - known, 0, 0);
            }

            RunCore(page.pixels, {w, l, w, 8}, {true, 128}, known, repeat, core8.tally);
            const std::string gray = folder + "/page.pgm";
            WriteFile(gray, "P5\n" + std::to_string(w) + " " + std::to_string(l) + "\n255\n", page.pixels.data(),
                      page.pixels.size());
            RunConvert(folder, gray, known, convert8.tally);

            const int32_t sync = skew::samples::AlignedSync(w, 1);
            RunCore(skew::samples::ToOneBit(page, sync, false), {w, l, sync, 1}, {false, 128}, known, repeat,
                    white1.tally);
            const std::vector<uint8_t> blackIsOne = skew::samples::ToOneBit(page, sync, true);
            RunCore(blackIsOne, {w, l, sync, 1}, {true, 128}, known, repeat, black1.tally);
            const std::string bits = folder + "/page.pbm";
            const std::vector<uint8_t> packed = Unpadded(blackIsOne, l, sync, size_t(w + 7) / 8);
            WriteFile(bits, "P4\n" + std::to_string(w) + " " + std::to_string(l) + "\n", packed.data(), packed.size());
            RunConvert(folder, bits, known, convert1.tally);
        }
        meterChecks.push_back({dpi, meter});
        for (Row* row : {&core8, &convert8, &white1, &black1, &convert1}) rows.push_back(*row);
    }
    std::string cleanup = "rm -rf '" + folder + "'";
    if (std::system(cleanup.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", folder.c_str());

    std::printf("The meter on the turned inputs (8-bit), against their known angles:\n\n");
    std::printf("| page | meter's error, mean | meter's error, max |\n|---|---|---|\n");
    for (const auto& [dpi, tally] : meterChecks)
        std::printf("| %d dpi | %.4f° | %.4f° |\n", dpi, Tally::Mean(tally.angleError), Tally::Max(tally.angleError));

    std::printf("\n| page | method | angle error, mean | skew left, mean | skew left, max | time per page | "
                "share of convert's time |\n|---|---|---|---|---|---|---|\n");
    bool met = true;
    for (const Row& row : rows) {
        const Row* peer = nullptr;
        for (const Row& other : rows)
            if (other.page == row.page && other.method.rfind("convert", 0) == 0) peer = &other;
        const double share = peer && peer->tally.TimePerPage() > 0 ? row.tally.TimePerPage() / peer->tally.TimePerPage() : 0;
        std::printf("| %s | %s | %.4f° | %.4f° | %.4f° | %.1f ms | %.3f |\n", row.page.c_str(), row.method.c_str(),
                    Tally::Mean(row.tally.angleError), Tally::Mean(row.tally.left), Tally::Max(row.tally.left),
                    row.tally.TimePerPage() * 1e3, share);
        if (row.method.find("core") != std::string::npos) {
            met = met && Tally::Mean(row.tally.left) <= kGoalMean && Tally::Max(row.tally.left) <= kGoalMax;
            if (row.page.rfind("300", 0) == 0) met = met && share <= kGoalTimeShare;
        }
    }
    std::printf("\nGoal (skew left: mean at most %.2f°, max at most %.2f°; at 300 dpi at most %.0f%% of convert's time): %s\n",
                kGoalMean, kGoalMax, kGoalTimeShare * 100, met ? "met" : "NOT met");
    const bool realMet = real::Run(repeat);
    return met && realMet ? 0 : 1;
}
