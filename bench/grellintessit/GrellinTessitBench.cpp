// Grellin_Ex.dll's Table_Bina_Ex and Tessit.dll's ImgDeleteHole1 on A4 pages
// at 300 dpi, natively: a printed page of text-like marks under a gutter
// shadow with two punch holes in its left margin, drawn before the clock
// starts. Table_Bina_Ex gets the gray page, as the table binariser passes it;
// ImgDeleteHole1 the page as the hole-removal step meets it: 1-bit behind
// the binariser, else gray or colour. Each is run BENCH_REPEAT times (default
// 5) on a fresh copy of the page (made outside the clock) and the fastest
// run counts, this thread's processor time. Goals: the binariser succeeds
// and gives the page's ink and holes black, its paper white; hole removal
// finds both holes and leaves paper where they were, within
// half of the 120 ms a whole list may take for an A4 page (retouch_lists).
// The program exits non-zero when one is missed.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "BenchTiming.h"
#include "HoleRemoval.h"
#include "TableBinarise.h"
#include "orv/GrellinApi.h"
#include "orv/TessitApi.h"

namespace {

constexpr int32_t kWidth = 2480, kLength = 3508, kDpi = 300;  // A4
constexpr int32_t kHoleDiameter = 71;                          // 6 mm
constexpr int32_t kHoleX = 140, kHoleY[] = {1200, 2300};       // 12 mm from the left edge

// Paper under a shadow over the left 300 pixels, ink in rows of
// letter-sized marks (bars and rings) between the margins, two holes.
uint8_t Gray(int32_t x, int32_t y) {
    for (int32_t hy : kHoleY)
        if (std::hypot(x - kHoleX, y - hy) <= kHoleDiameter / 2.0) return 10;
    const uint8_t paper = uint8_t(x < 300 ? 170 + x * 70 / 300 : 240);
    if (x < 300 || x >= 2180 || y < 250 || y >= 3250) return paper;
    const int32_t cx = (x - 300) % 30, cy = (y - 250) % 60;
    if (cy >= 36) return paper;                              // between rows
    if (cx < 4 && cy < 20 && ((x - 300) / 30) % 3 == 0) return 30;  // a bar
    const int32_t dx = cx - 15, dy = cy - 22, d2 = dx * dx + dy * dy;
    return d2 <= 100 && d2 > 36 ? 30 : paper;               // a ring
}

// The binariser's page by its plain rule: the page's ink and holes black
// (0), its paper white (1) under the shadow as well, every bit and byte past
// the width white. Answers the pixels that differ.
size_t BinaryDiffers(const std::vector<uint8_t>& binary, int32_t sync) {
    size_t differ = 0;
    for (int32_t y = 0; y < kLength; ++y)
        for (int32_t x = 0; x < sync * 8; ++x) {
            const bool white = x >= kWidth || Gray(x, y) >= 100;
            const bool got = (binary[size_t(y) * sync + x / 8] >> (7 - x % 8)) & 1;
            differ += got != white;
        }
    return differ;
}

void Row(const char* entry, const char* page, double ms, const char* result, bool met) {
    std::printf("| %s | %s | %d x %d | %.2f ms | %.0f | %s | %s |\n", entry, page, kWidth, kLength, ms,
                double(kWidth) * kLength / ms / 1e3, result, met ? "met" : "MISSED");
}

// The page's value at a hole's centre, as the step left it: white paper
// (1-bit: 0, the binariser's black being 1), or gray and colour at least
// as light as the paper about the hole.
bool HoleGone(const std::vector<uint8_t>& page, int32_t sync, uint8_t bpp, int32_t hy) {
    const size_t line = size_t(hy) * sync;
    if (bpp == 1) return ((page[line + kHoleX / 8] >> (7 - kHoleX % 8)) & 1) == 0;
    const size_t at = line + size_t(kHoleX) * (bpp / 8);
    return page[at] >= Gray(kHoleX, 0) * 7 / 8;
}

}  // namespace

int main() {
    const int repeat = benchtools::Repeat();
    std::printf("Table_Bina_Ex and ImgDeleteHole1 per A4 page at %d dpi, processor time, fastest of %d runs\n\n", kDpi,
                repeat);
    benchtools::TableHead({"entry", "page", "pixels", "time", "Mpixel/s", "result", "goal"});
    constexpr double kBound = 60;  // ms: half of a whole list's 120 ms per A4 page

    std::vector<uint8_t> gray(size_t(kWidth) * kLength), colour(gray.size() * 3);
    for (int32_t y = 0; y < kLength; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const uint8_t v = Gray(x, y);
            gray[size_t(y) * kWidth + x] = v;
            uint8_t* c = &colour[(size_t(y) * kWidth + x) * 3];
            c[0] = v;
            c[1] = uint8_t(v * 15 / 16);
            c[2] = uint8_t(v * 7 / 8);
        }

    // The binariser's destination: sync rounded up to 4 bytes, 1 = white.
    const int32_t binarySync = ((kWidth + 7) / 8 + 3) / 4 * 4;
    std::vector<uint8_t> binary(size_t(binarySync) * kLength);
    int32_t answer = 0;
    const double binarise = benchtools::FastestMs(repeat, [&] {
        answer = grellin::TableBinarise(gray.data(), kWidth, kLength, kWidth, kLength, binary.data(),
                                        int32_t(binary.size()), binarySync, 0);
    });
    char result[96];
    const size_t differ = BinaryDiffers(binary, binarySync);
    if (differ == 0)
        std::snprintf(result, sizeof result, "%d, ink and holes black, paper white", answer);
    else
        std::snprintf(result, sizeof result, "%d, NOT THE PAGE: %zu pixels differ", answer, differ);
    bool allMet = answer == 1 && differ == 0 && binarise <= kBound;
    Row("Table_Bina_Ex", "8-bit gray, level 0", binarise, result, allMet);
    // Inverted as the binariser leaves it for the next steps: 1 = black.
    for (uint8_t& b : binary) b = uint8_t(~b);

    struct HolePage {
        const char* name;
        std::vector<uint8_t>* pixels;
        int32_t sync;
        uint8_t bpp;
    } holePages[] = {
        {"1-bit (behind the binariser)", &binary, binarySync, 1},
        {"8-bit gray", &gray, kWidth, 8},
        {"24-bit colour", &colour, kWidth * 3, 24},
    };
    for (const HolePage& p : holePages) {
        std::vector<uint8_t> work(p.pixels->size());
        orv::tessit::HoleImageRecord record{work.data(), kWidth, kLength, p.sync, p.sync * kLength, kDpi, p.bpp,
                                            {0, 0, 0}, 0};
        const orv::tessit::DeleteHoleParams params{orv::tessit::kDeleteHoleParamsSize, orv::tessit::kDefaultSlice,
                                                   0};
        const double took = benchtools::FastestPreparedMs(
            repeat, [&] { std::memcpy(work.data(), p.pixels->data(), work.size()); },
            [&] { answer = tessit::DeleteHoles(&record, &params); });
        bool gone = true;
        for (int32_t hy : kHoleY) gone = gone && HoleGone(work, p.sync, p.bpp, hy);
        const bool met = answer == 2 && gone && took <= kBound;
        std::snprintf(result, sizeof result, "%d holes, %s", answer, gone ? "paper where they were" : "NOT FILLED");
        Row("ImgDeleteHole1", p.name, took, result, met);
        allMet = allMet && met;
    }
    std::printf("\nGoal (Table_Bina_Ex succeeds with the ink and holes black and the paper white; ImgDeleteHole1 finds "
                "both holes and leaves paper where they were; "
                "each within %.0f ms a page, half of a whole list's 120 ms): %s\n",
                kBound, allMet ? "met" : "NOT met");
    return allMet ? 0 : 1;
}
