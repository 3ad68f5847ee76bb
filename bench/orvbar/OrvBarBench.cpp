// orvbar's reader against zbarimg and ZXingReader: letter pages of text with
// a zint-drawn symbol (Code 39, Code 128, Interleaved 2 of 5, EAN-13) on a
// label, its text printed under the bars in a real font, at 200 and 300 dpi,
// turned 0, 90, 180 and 270 degrees, upright or skewed 3 degrees, clean or
// soft with noise, 1 bit; the same symbols with 0.25 mm modules (2 pixels at
// 200 dpi), soft with noise, every quarter turn, upright and skewed 3 degrees
// either way; and pages without a symbol. The core runs both passes
// (directions 1 and 2) as the pipeline does, on the packed page, timed
// in-process (the fastest of BENCH_REPEAT runs); the peers run as programs
// on the same page as a PGM file, timed once, less their start-up on a tiny
// page. A peer that aborts has missed.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BarcodePasses.h"
#include "BenchTiming.h"
#include "Detection.h"
#include "OutlineFont.h"
#include "TestPages.h"
#include "textpages/TestPages.h"
#include "orv/OrvBarApi.h"

namespace {

using namespace orvbartest;

struct BenchPage {
    std::string name;
    std::string group;     // symbology, or what the page without one holds
    std::string expected;  // empty: no symbol
    std::string file;      // the PGM
    Page page;
};

struct Reading {
    std::set<std::string> texts;
    double ms = 0.0;
};

void WritePgm(const Page& page, const std::string& file) {
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) {
        std::perror(file.c_str());
        std::exit(2);
    }
    std::fprintf(f, "P5\n%d %d\n255\n", page.Width(), page.Length());
    const std::vector<uint8_t> gray = page.Gray();
    std::fwrite(gray.data(), 1, gray.size(), f);
    std::fclose(f);
}

// The symbol's text printed under its bars (15 mm) in a real font, 8 pt, 1 mm
// below them.
constexpr double kLabelGapInch = (7.5 + 1.0) / 25.4;

std::vector<BenchPage> MakePages(const std::string& dir) {
    std::vector<BenchPage> pages;
    morreltest::OutlineFont font;
    if (!font.Load(morreltest::FontPath("DejaVuSans.ttf"))) {
        std::fprintf(stderr, "no DejaVuSans.ttf (Debian's fonts-dejavu-core) for the label text\n");
        std::exit(2);
    }
    const std::vector<std::pair<std::string, std::vector<std::string>>> symbologies = {
        {"Code 39", {"ABC-12", "PLT470", "SCAN 2024"}},
        {"Code 128", {"ORV-4711", "PLT470 Scan", "Order 2024/07-A", "12345678"}},
        {"Interleaved 2 of 5", {"123456", "00470815", "9876543210"}},
        {"EAN-13", {"4006381333931", "9780201379624", "5901234123457"}},
    };
    int n = 0;
    for (const auto& [group, texts] : symbologies) {
        for (int dpi : {200, 300}) {
            for (int quarter = 0; quarter < 4; ++quarter) {
                for (int variant = 0; variant < 3; ++variant) {
                    ++n;
                    const std::string text = texts[n % texts.size()];
                    const double skew = variant == 0 ? 0.0 : (n % 2 ? 3.0 : -3.0);
                    const bool soft = variant == 2;
                    Page upright(8.5, 11.0, dpi);
                    upright.AddTextLines(0.7, 0.7, 7.8, 10.3, 11, n);
                    const double cx = 2.5 + (n % 4) * 1.0, cy = 2.0 + (n % 7) * 1.1;
                    upright.Clear(cx - 1.4, cy - 0.6, cx + 1.4, cy + 0.6);
                    upright.PasteSymbol(Symbol(text), cx, cy, skew, 0.33, 15.0);
                    upright.PasteLabelText(font, text, 8.0, cx, cy, skew, kLabelGapInch);
                    if (soft) upright.BlurWithNoise(0.2, n);
                    BenchPage p{"", group, text, "", upright.Turned(quarter)};
                    char name[160];
                    std::snprintf(name, sizeof name, "%s %d dpi %d%+g deg%s", group.c_str(), dpi, quarter * 90, skew,
                                  soft ? " soft" : "");
                    p.name = name;
                    pages.push_back(std::move(p));
                }
            }
        }
    }
    // Modules of 0.25 mm at 200 dpi (about 2 pixels), soft with noise, every
    // quarter turn, upright and skewed: the reader must read every such page
    // zbarimg reads.
    for (const auto& [group, texts] : symbologies) {
        for (int quarter = 0; quarter < 4; ++quarter) {
            for (const double skew : {0.0, 3.0, -3.0}) {
                ++n;
                const std::string text = texts[n % texts.size()];
                Page upright(8.5, 11.0, 200);
                upright.AddTextLines(0.7, 0.7, 7.8, 10.3, 11, n);
                const double cx = 2.5 + (n % 4) * 1.0, cy = 2.0 + (n % 7) * 1.1;
                upright.Clear(cx - 1.4, cy - 0.6, cx + 1.4, cy + 0.6);
                upright.PasteSymbol(Symbol(text), cx, cy, skew, 0.25, 15.0);
                upright.PasteLabelText(font, text, 8.0, cx, cy, skew, kLabelGapInch);
                upright.BlurWithNoise(0.2, n);
                BenchPage p{"", group + " 0.25 mm", text, "", upright.Turned(quarter)};
                char name[160];
                std::snprintf(name, sizeof name, "%s 0.25 mm 200 dpi %d%+g deg soft", group.c_str(), quarter * 90, skew);
                p.name = name;
                pages.push_back(std::move(p));
            }
        }
    }
    const std::pair<const char*, void (*)(Page&)> empties[] = {
        {"blank", [](Page&) {}},
        {"noisy", [](Page& p) { p.AddSpeckle(0.03, 91); }},
        {"text", [](Page& p) { p.AddTextLines(0.7, 0.7, 7.8, 10.3, 11, 92); }},
        {"ruled form", [](Page& p) { p.AddRuledForm(0.7, 0.7, 7.7, 10.3, 93); }},
        {"dithered photo", [](Page& p) { p.AddDitheredPhoto(0.5, 0.5, 8.0, 10.5, 94); }},
    };
    for (const auto& [what, make] : empties) {
        for (int dpi : {200, 300}) {
            Page page(8.5, 11.0, dpi);
            make(page);
            pages.push_back({std::string(what) + " " + std::to_string(dpi) + " dpi", what, "", "", page});
        }
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        pages[i].file = dir + "/page" + std::to_string(i) + ".pgm";
        WritePgm(pages[i].page, pages[i].file);
    }
    return pages;
}

Reading RunCore(const Page& page, int repeat) {
    std::vector<uint8_t> packed;
    orv::IPImageDesc image = Descriptor(page, packed);
    Reading reading;
    reading.ms = benchtools::FastestMs(
        repeat,
        [&] {
            reading.texts.clear();
            benchtools::DetectBothPasses(&image, [&](const char* text) { reading.texts.insert(text); });
        },
        benchtools::WallMs);
    return reading;
}

// A peer's output lines; an abort (or any failing exit) reads nothing.
Reading RunProgram(const std::string& command, const std::string& prefix) {
    Reading reading;
    const double start = benchtools::WallMs();
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    std::string out;
    char buffer[4096];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    const int status = pipe ? pclose(pipe) : -1;
    reading.ms = benchtools::WallMs() - start;
    const bool clean = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!clean) return reading;
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(at, end - at);
        at = end + 1;
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        line = line.substr(prefix.size());
        if (line.size() >= 2 && line.front() == '"' && line.back() == '"') line = line.substr(1, line.size() - 2);
        if (!line.empty()) reading.texts.insert(line);
    }
    return reading;
}

struct Peer {
    std::string name;
    std::string command;  // the file is appended
    std::string prefix;   // the output lines that carry a text
};

struct Tally {
    int read = 0, wrong = 0, falseCodes = 0, withCode = 0, without = 0;
    double ms = 0.0;
    std::map<std::string, std::pair<int, int>> byGroup;  // read, pages
};

}  // namespace

int main(int, char** argv) {
    const int repeat = benchtools::Repeat();
    // Beside the benchmark's folder in the build tree.
    const std::string dir = (std::filesystem::absolute(argv[0]).parent_path().parent_path() / "orvbar-pages").string();
    std::filesystem::create_directories(dir);
    const std::vector<BenchPage> pages = MakePages(dir);

    const std::vector<Peer> peers = {
        {"zbarimg", "zbarimg -q --raw -Sdisable -Scode39.enable -Scode128.enable -Si25.enable -Sean13.enable ", ""},
        {"ZXingReader", "ZXingReader -format Code39,Code128,ITF,EAN-13 ", "Text:       "},
    };
    // Start-up: the peers on a tiny blank page.
    Page tiny(0.1, 0.1, 200);
    const std::string tinyFile = dir + "/tiny.pgm";
    WritePgm(tiny, tinyFile);
    std::vector<double> startup(peers.size(), 1e12);
    for (size_t p = 0; p < peers.size(); ++p)
        for (int r = 0; r < 5; ++r) startup[p] = std::min(startup[p], RunProgram(peers[p].command + tinyFile, "").ms);

    std::vector<std::string> names = {"orvbar core"};
    for (const Peer& p : peers) names.push_back(p.name);
    std::vector<Tally> tallies(names.size());
    std::vector<std::string> notes;
    std::vector<std::string> zbarOnly;  // pages zbarimg read and the core did not
    for (const BenchPage& page : pages) {
        bool coreRead = false;
        for (size_t t = 0; t < names.size(); ++t) {
            Reading r = t == 0 ? RunCore(page.page, repeat) : RunProgram(peers[t - 1].command + page.file, peers[t - 1].prefix);
            if (t > 0) r.ms = std::max(0.0, r.ms - startup[t - 1]);
            Tally& tally = tallies[t];
            tally.ms += r.ms;
            if (page.expected.empty()) {
                ++tally.without;
                if (!r.texts.empty()) {
                    ++tally.falseCodes;
                    notes.push_back(names[t] + " found '" + *r.texts.begin() + "' on " + page.name);
                }
                continue;
            }
            ++tally.withCode;
            auto& group = tally.byGroup[page.group];
            ++group.second;
            const bool read = r.texts.count(page.expected) > 0;
            tally.read += read;
            group.first += read;
            for (const std::string& text : r.texts) {
                if (text != page.expected) {
                    ++tally.wrong;
                    notes.push_back(names[t] + " read '" + text + "' on " + page.name);
                }
            }
            if (!read && t == 0) notes.push_back("orvbar core missed " + page.name);
            if (t == 0) coreRead = read;
            if (names[t] == "zbarimg" && read && !coreRead) zbarOnly.push_back(page.name);
        }
    }

    std::printf("orvbar's reader beside zbarimg and ZXingReader: %zu letter pages, 1 bit\n\n", pages.size());
    benchtools::TableHead({"reader", "pages read", "wrong texts", "codes on pages without one", "ms per page"});
    for (size_t t = 0; t < names.size(); ++t) {
        const Tally& tally = tallies[t];
        std::printf("| %s | %d of %d | %d | %d of %d | %.1f |\n", names[t].c_str(), tally.read, tally.withCode, tally.wrong,
                    tally.falseCodes, tally.without, tally.ms / pages.size());
    }
    std::printf("\n| symbology |");
    for (const std::string& n : names) std::printf(" %s |", n.c_str());
    std::printf("\n|---|");
    for (size_t t = 0; t < names.size(); ++t) std::printf("---|");
    std::printf("\n");
    for (const auto& [group, counts] : tallies[0].byGroup) {
        std::printf("| %s |", group.c_str());
        for (const Tally& tally : tallies) {
            const auto it = tally.byGroup.find(group);
            std::printf(" %d of %d |", it->second.first, it->second.second);
        }
        std::printf("\n");
    }
    std::printf("\nPeer start-up taken off: zbarimg %.1f ms, ZXingReader %.1f ms.\n", startup[0], startup[1]);
    if (!notes.empty()) {
        std::printf("\n");
        for (const std::string& n : notes) std::printf("- %s\n", n.c_str());
    }
    // The goal: at least as many pages read as the better peer, no wrong text,
    // nothing read on a page without a symbol, and faster than the faster peer.
    const Tally& core = tallies[0];
    int bestPeerRead = 0;
    double fastestPeerMs = 1e300;
    for (size_t t = 1; t < tallies.size(); ++t) {
        bestPeerRead = std::max(bestPeerRead, tallies[t].read);
        fastestPeerMs = std::min(fastestPeerMs, tallies[t].ms);
    }
    std::vector<std::string> missed;
    if (core.read < bestPeerRead)
        missed.push_back(std::to_string(core.read) + " pages read, the better peer " + std::to_string(bestPeerRead));
    if (core.wrong > 0) missed.push_back(std::to_string(core.wrong) + " wrong texts");
    if (core.falseCodes > 0) missed.push_back(std::to_string(core.falseCodes) + " codes on pages without one");
    if (core.ms >= fastestPeerMs) missed.push_back("not faster than the faster peer");
    for (const std::string& name : zbarOnly) missed.push_back("zbarimg read " + name + " and the core did not");
    if (missed.empty()) {
        std::printf("\nGoal met: at least as many pages as the better peer, every page zbarimg reads, no wrong "
                    "text, nothing on a page without a symbol, faster than the faster peer.\n");
        return 0;
    }
    std::printf("\nGoal NOT met:");
    for (size_t i = 0; i < missed.size(); ++i) std::printf("%s %s", i ? ";" : "", missed[i].c_str());
    std::printf(".\n");
    return 1;
}
