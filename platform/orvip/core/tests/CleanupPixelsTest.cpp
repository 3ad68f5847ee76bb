// The page clean-up entries on small fixtures: edge emphasis (flat pages,
// a hand-computed step edge, a reference sum for whole pages and for the
// band protocol), show-through erasing, background smoothing, the outline
// mask and ambient light cancelling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "IpEntries.h"
#include "PixelReference.h"
#include "VectorPaths.h"
#include "SmoothingPixels.h"

using namespace orv;
using namespace orv::ipcore;

namespace {

// A page with its own pixels; lines padded to 4 bytes.
struct Page {
    Page(int32_t width, int32_t length, int32_t bpp) {
        desc.size = ip::kImageDescSize;
        desc.width = width;
        desc.length = length;
        desc.bps = bpp == 1 ? 1 : 8;
        desc.spp = bpp == 24 ? 3 : 1;
        desc.sync = (width * bpp + 31) / 32 * 4;
        desc.data_size = desc.sync * length;
        desc.xres = desc.yres = 300;
        pixels.assign(static_cast<size_t>(desc.data_size), 0);
        desc.data = pixels.data();
    }
    Page(const Page& other) : desc(other.desc), pixels(other.pixels) { desc.data = pixels.data(); }
    Page& operator=(const Page&) = delete;

    uint8_t* line(int32_t y) { return pixels.data() + static_cast<size_t>(y) * desc.sync; }
    uint8_t& at(int32_t x, int32_t y, int32_t c = 0) { return line(y)[x * desc.spp + c]; }
    void fill(uint8_t v) {
        for (int32_t y = 0; y < desc.length; ++y) std::fill(line(y), line(y) + desc.width * desc.spp, v);
    }
    // Samples of each line without the padding.
    std::vector<uint8_t> samples() {
        std::vector<uint8_t> all;
        for (int32_t y = 0; y < desc.length; ++y) all.insert(all.end(), line(y), line(y) + desc.width * desc.spp);
        return all;
    }

    IPImageDesc desc{};
    std::vector<uint8_t> pixels;
};

// A page of values no rule of the library can guess.
Page Patterned(int32_t width, int32_t length, int32_t bpp) {
    Page page(width, length, bpp);
    uint32_t seed = 12345;
    for (uint8_t& b : page.pixels) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return page;
}

EdgeParams Edge(int32_t level) {
    EdgeParams params{};
    params.size = ip::kEdgeSize;
    params.level = level;
    return params;
}

// The page's unsharp mask by the plain rule.
std::vector<uint8_t> ReferenceEdges(Page page, int32_t level) {
    return ipref::Edges(page.samples(), page.desc.width, page.desc.length, page.desc.spp, level);
}

TEST(EdgeEmphasis, FlatPagesStayFlatAtEveryLevel) {
    for (int32_t bpp : {8, 24})
        for (int32_t level = 1; level <= 5; ++level) {
            Page page(9, 7, bpp);
            page.fill(173);
            const std::vector<uint8_t> before = page.pixels;
            EdgeParams params = Edge(bpp == 24 ? ip::kEdgeColourLevel + level : level);
            ASSERT_EQ(ip::kOk, EdgeFuncEx(&page.desc, &page.desc, &params));
            EXPECT_EQ(before, page.pixels) << bpp << " bits, level " << level;
        }
}

TEST(EdgeEmphasis, AStepEdgeGainsContrast) {
    // Lines of 100 100 200 200: the middle pair's 3 x 3 sums are 1200 and 1500.
    Page page(4, 3, 8);
    for (int32_t y = 0; y < 3; ++y) {
        page.at(0, y) = page.at(1, y) = 100;
        page.at(2, y) = page.at(3, y) = 200;
    }
    EdgeParams params = Edge(2);
    ASSERT_EQ(ip::kOk, EdgeFuncEx(&page.desc, &page.desc, &params));
    for (int32_t y = 0; y < 3; ++y) {
        EXPECT_EQ(100, page.at(0, y));
        EXPECT_EQ(62, page.at(1, y));   // 100 + 2 x (900 - 1200) / 16
        EXPECT_EQ(238, page.at(2, y));  // 200 + 2 x (1800 - 1500) / 16
        EXPECT_EQ(200, page.at(3, y));
    }
}

TEST(EdgeEmphasis, WholePagesFollowTheReferenceSum) {
    for (int32_t bpp : {8, 24})
        for (int32_t level : {1, 3, 5}) {
            Page page = Patterned(11, 9, bpp);
            const std::vector<uint8_t> expected = ReferenceEdges(page, level);
            EdgeParams params = Edge(level);
            ASSERT_EQ(ip::kOk, EdgeFuncEx(&page.desc, &page.desc, &params));
            EXPECT_EQ(expected, page.samples()) << bpp << " bits, level " << level;
        }
}

// One pixel wide, one line, widths about the vector lanes; every level.
TEST(EdgeEmphasis, AwkwardPagesFollowTheReferenceSum) {
    for (int32_t bpp : {8, 24})
        for (int32_t width : {1, 2, 3, 15, 16, 17, 33})
            for (int32_t length : {1, 2, 5})
                for (int32_t level = 1; level <= 5; ++level) {
                    Page page = Patterned(width, length, bpp);
                    const std::vector<uint8_t> expected = ReferenceEdges(page, level);
                    Page dest(width, length, bpp);
                    EdgeParams params = Edge(bpp == 24 ? ip::kEdgeColourLevel + level : level);
                    ASSERT_EQ(ip::kOk, EdgeFuncEx(&dest.desc, &page.desc, &params));
                    EXPECT_EQ(expected, dest.samples())
                        << bpp << " bits, " << width << " x " << length << ", level " << level;
                }
}

// Each sample through its channel's table (a missing second or third table
// is the first), one at a time, on pages of awkward widths: lines shorter
// than, equal to and longer than 64 samples, whose 64-sample steps start on
// each of the three channels.
// On every vector path the processor offers.
class GammaPaths : public orvtest::EveryVectorPath {};
ORV_EVERY_VECTOR_PATH(GammaPaths);

TEST_P(GammaPaths, EverySampleThroughItsChannelsTable) {
    uint8_t tables[3][256];
    for (int v = 0; v < 256; ++v) {
        tables[0][v] = static_cast<uint8_t>(255 - v);
        tables[1][v] = static_cast<uint8_t>(v * 7 % 256);
        tables[2][v] = static_cast<uint8_t>(v / 2 + 60);
    }
    for (int32_t bpp : {8, 24})
        for (int32_t width : {1, 2, 3, 7, 17, 22, 64, 65, 150})
            for (bool onlyFirst : {false, true}) {
                Page page = Patterned(width, 3, bpp);
                Page expected = page;
                for (int32_t y = 0; y < 3; ++y)
                    for (int32_t x = 0; x < width; ++x)
                        for (int32_t c = 0; c < page.desc.spp; ++c)
                            expected.at(x, y, c) = tables[onlyFirst ? 0 : c][page.at(x, y, c)];
                GammaParams params{ip::kGammaSize, {tables[0], onlyFirst ? nullptr : tables[1],
                                                    onlyFirst ? nullptr : tables[2]}};
                ASSERT_EQ(ip::kOk, GammaFuncEx(&page.desc, &page.desc, &params));
                EXPECT_EQ(expected.samples(), page.samples()) << bpp << " bits, width " << width;
            }
}

// Bands cut from one page, each worked in its own buffer in place as the
// band list does; the lines given, joined, against the reference.
struct BandCase {
    int32_t bpp;
    std::vector<int32_t> bands;  // lines of each band
    bool lastBandAtFinish;       // the last band comes with the finish call
};

TEST(EdgeEmphasis, BandsGiveTheWholePageOneLineLate) {
    const BandCase cases[] = {
        {8, {5, 5, 5, 5, 3}, true},  {8, {5, 5, 5, 5, 3}, false}, {24, {4, 7, 1, 6}, true},
        {24, {4, 7, 1, 6}, false},   {8, {2, 9}, true},           {8, {18}, false},
    };
    for (const BandCase& c : cases) {
        int32_t total = 0;
        for (int32_t n : c.bands) total += n;
        Page page = Patterned(13, total, c.bpp);
        const std::vector<uint8_t> expected = ReferenceEdges(page, 4);
        const size_t lineBytes = static_cast<size_t>(13) * page.desc.spp;
        std::vector<uint8_t> given;
        auto take = [&](Page& band, int32_t lines) {
            for (int32_t y = 0; y < lines; ++y) given.insert(given.end(), band.line(y), band.line(y) + lineBytes);
        };
        EdgeParams params = Edge(4);
        int32_t first = 0;
        for (size_t i = 0; i < c.bands.size(); ++i) {
            const bool last = i + 1 == c.bands.size();
            Page band(13, c.bands[i], c.bpp);
            for (int32_t y = 0; y < c.bands[i]; ++y)
                std::copy(page.line(first + y), page.line(first + y) + lineBytes, band.line(y));
            first += c.bands[i];
            if (last && c.lastBandAtFinish) {
                Page out(13, c.bands[i] + 1, c.bpp);
                ASSERT_EQ(ip::kOk, EdgeFuncFinishEx(&out.desc, &band.desc, &params));
                EXPECT_EQ(c.bands[i] + 1, out.desc.length);
                take(out, out.desc.length);
                break;
            }
            IPImageDesc dest = band.desc;
            if (i == 0) {
                ASSERT_EQ(ip::kOk, EdgeFuncStartEx(&dest, &band.desc, &params));
                EXPECT_EQ(c.bands[i] - 1, dest.length) << "the first band holds its last line";
                EXPECT_NE(0, params.in_progress);
            } else {
                ASSERT_EQ(ip::kOk, EdgeFuncContEx(&dest, &band.desc, &params));
            }
            take(band, dest.length);
            if (last) {
                Page out(13, 1, c.bpp);
                IPImageDesc none{};
                none.size = ip::kImageDescSize;
                ASSERT_EQ(ip::kOk, EdgeFuncFinishEx(&out.desc, &none, &params));
                EXPECT_EQ(1, out.desc.length);
                take(out, 1);
            }
        }
        EXPECT_EQ(0, params.in_progress) << "the finish ends the pass";
        EXPECT_EQ(expected, given) << c.bpp << " bits, " << c.bands.size() << " bands";
    }
}

TEST(EdgeEmphasis, ABandOfAnotherWidthOrAnEndedPassIsRefused) {
    Page first = Patterned(8, 4, 8);
    EdgeParams params = Edge(2);
    IPImageDesc dest = first.desc;
    ASSERT_EQ(ip::kOk, EdgeFuncStartEx(&dest, &first.desc, &params));
    Page wider(9, 4, 8);
    EXPECT_EQ(ip::kErrParameter, EdgeFuncContEx(&wider.desc, &wider.desc, &params));
    ASSERT_EQ(ip::kOk, ReleaseEdgeFuncHandle(&params));
    EXPECT_EQ(0, params.in_progress);
    EdgeParams stale = Edge(2);
    stale.in_progress = 1;  // whatever handle an earlier pass had
    Page band(8, 4, 8);
    EXPECT_EQ(ip::kErrParameter, EdgeFuncContEx(&band.desc, &band.desc, &stale));
}

// One pixel of each kind, before and after, at levels 0, 2 and 6
// (show-through from 224, 204 and 164 up, spread 24, 32 and 48).
TEST(EraseBackPage, ShowThroughTurnsWhiteWhilePrintStays) {
    struct Pixel {
        uint8_t r, g, b;
        bool whiteAt[3];  // levels 0, 2, 6
    };
    const Pixel pixels[] = {
        {230, 228, 226, {true, true, true}},    // light gray show-through
        {210, 212, 205, {false, true, true}},   // darker show-through
        {180, 185, 170, {false, false, true}},  // dark show-through
        {30, 30, 30, {false, false, false}},    // print
        {235, 60, 60, {false, false, false}},   // red print
        {240, 200, 200, {false, false, true}},  // pale red: spread 40
        {255, 255, 255, {true, true, true}},    // paper
    };
    const int32_t levels[] = {0, 2, 6};
    for (int li = 0; li < 3; ++li) {
        Page page(7, 2, 24);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 7; ++x) {
                page.at(x, y, 0) = pixels[x].r;
                page.at(x, y, 1) = pixels[x].g;
                page.at(x, y, 2) = pixels[x].b;
            }
        EraseBackPageParams params{ip::kEraseBackPageSize, levels[li]};
        ASSERT_EQ(ip::kOk, EraseBackPage(&page.desc, &page.desc, &params));
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 7; ++x) {
                const Pixel& p = pixels[x];
                const bool white = p.whiteAt[li];
                EXPECT_EQ(white ? 255 : p.r, page.at(x, y, 0)) << "level " << levels[li] << " pixel " << x;
                EXPECT_EQ(white ? 255 : p.g, page.at(x, y, 1)) << "level " << levels[li] << " pixel " << x;
                EXPECT_EQ(white ? 255 : p.b, page.at(x, y, 2)) << "level " << levels[li] << " pixel " << x;
            }
    }
}

SmoothingParams Smoothing(int32_t lx, int32_t ly, int32_t tx, int32_t ty, int32_t bx, int32_t by, int32_t rx,
                          int32_t ry) {
    SmoothingParams p{};
    p.size = ip::kSmoothingSize;
    p.value4 = 4;
    p.value12 = -1;
    p.value16 = 18;
    p.left_x = lx;
    p.left_y = ly;
    p.top_x = tx;
    p.top_y = ty;
    p.bottom_x = bx;
    p.bottom_y = by;
    p.right_x = rx;
    p.right_y = ry;
    return p;
}

TEST(ColorSaturation, ABackgroundShadedAcrossThePageComesOutEven) {
    // Background 200 + 2x over 21 columns, the four points on the edges
    // (sampled 200, 240, 200, 240: mean 220), a black mark and a mid-gray
    // mark more than 18 off the shade.
    for (int32_t bpp : {8, 24}) {
        Page page(21, 15, bpp);
        for (int32_t y = 0; y < 15; ++y)
            for (int32_t x = 0; x < 21; ++x)
                for (int32_t c = 0; c < page.desc.spp; ++c) page.at(x, y, c) = static_cast<uint8_t>(200 + 2 * x);
        for (int32_t c = 0; c < page.desc.spp; ++c) {
            page.at(10, 7, c) = 0;
            page.at(4, 3, c) = 150;
        }
        SmoothingParams params = Smoothing(0, 7, 20, 0, 0, 14, 20, 7);
        ASSERT_EQ(ip::kOk, ColorSaturation(&page.desc, &params));
        for (int32_t y = 0; y < 15; ++y)
            for (int32_t x = 0; x < 21; ++x)
                for (int32_t c = 0; c < page.desc.spp; ++c) {
                    const int32_t expected = x == 10 && y == 7 ? 0 : x == 4 && y == 3 ? 150 : 220;
                    EXPECT_EQ(expected, page.at(x, y, c)) << bpp << " bits at " << x << "," << y;
                }
    }
}

TEST(ColorSaturation, AnEvenBackgroundStaysAsItIs) {
    Page page = Patterned(12, 10, 24);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 12; ++x)
            for (int32_t c = 0; c < 3; ++c) page.at(x, y, c) = static_cast<uint8_t>(x < 8 ? 230 : 20);
    const std::vector<uint8_t> before = page.pixels;
    SmoothingParams params = Smoothing(0, 5, 2, 0, 3, 9, 5, 4);
    ASSERT_EQ(ip::kOk, ColorSaturation(&page.desc, &params));
    EXPECT_EQ(before, page.pixels);
}

class ColorSaturationPaths : public orvtest::EveryVectorPath {};
ORV_EVERY_VECTOR_PATH(ColorSaturationPaths);

TEST_P(ColorSaturationPaths, FollowsThePlainRuleOnShadedPagesWithPrint) {
    // Shades in both directions, noise and print; points inside, on the
    // edges, outside (clamped) and on one line (a level plane); tolerances
    // that take nothing, some and everything.
    struct Case {
        int32_t width, length, bpp, tolerance;
        int32_t px[4], py[4];
    } cases[] = {
        {37, 23, 24, 18, {0, 18, 18, 36}, {11, 0, 22, 11}},
        {37, 23, 8, 18, {0, 18, 18, 36}, {11, 0, 22, 11}},
        {5, 3, 24, 30, {-4, 2, 2, 9}, {1, -3, 7, 1}},
        {64, 1, 24, 12, {0, 20, 40, 63}, {0, 0, 0, 0}},
        {1, 40, 8, 255, {0, 0, 0, 0}, {0, 13, 26, 39}},
        {29, 31, 24, 0, {3, 14, 14, 25}, {15, 2, 28, 15}},
        {33, 17, 24, 25, {1, 1, 31, 31}, {1, 15, 1, 15}},
    };
    uint32_t seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (const Case& c : cases) {
        Page page(c.width, c.length, c.bpp);
        const int32_t spp = page.desc.spp;
        for (int32_t y = 0; y < c.length; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                for (int32_t ch = 0; ch < spp; ++ch) {
                    int32_t v = 180 + (x * (3 + ch)) / 4 - y / 2 + static_cast<int32_t>(next() % 7) - 3;
                    if (next() % 11 == 0) v = static_cast<int32_t>(next() % 256);
                    page.at(x, y, ch) = static_cast<uint8_t>(std::clamp(v, 0, 255));
                }
        std::vector<uint8_t> expected = page.samples();
        ipref::EvenBackground(expected, c.width, c.length, spp, c.px, c.py, c.tolerance);
        SmoothingParams params = Smoothing(c.px[0], c.py[0], c.px[1], c.py[1], c.px[2], c.py[2], c.px[3], c.py[3]);
        params.value16 = c.tolerance;
        ASSERT_EQ(ip::kOk, ColorSaturation(&page.desc, &params));
        EXPECT_EQ(expected, page.samples()) << c.width << " x " << c.length << ", " << c.bpp << " bits";
    }
}

// A shade of whole values (40 + 2x + y, the four points sampled on it, so
// the fitted plane's values are whole too): samples exactly at the
// tolerance from it take the move, one further does not. Steep across, so
// each sample is tested on its own.
TEST_P(ColorSaturationPaths, SamplesJustAtTheToleranceMove) {
    const int32_t px[4] = {2, 40, 40, 77}, py[4] = {4, 2, 6, 4};
    const int32_t tolerance = 10;
    const int32_t offsets[] = {0, tolerance, -tolerance, tolerance + 1, -tolerance - 1, 3};
    auto sampled = [&](int32_t x, int32_t y) {
        for (int i = 0; i < 4; ++i)
            if (std::abs(x - px[i]) <= 2 && std::abs(y - py[i]) <= 2) return true;
        return false;
    };
    auto offset = [&](int32_t x, int32_t y, int32_t ch) { return sampled(x, y) ? 0 : offsets[(x + y + ch) % 6]; };
    for (int32_t bpp : {8, 24}) {
        Page page(80, 9, bpp);
        const int32_t spp = page.desc.spp;
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 0; x < 80; ++x)
                for (int32_t ch = 0; ch < spp; ++ch)
                    page.at(x, y, ch) = static_cast<uint8_t>(40 + 2 * x + y + ch + offset(x, y, ch));
        const std::vector<uint8_t> before = page.samples();
        std::vector<uint8_t> expected = before;
        ipref::EvenBackground(expected, 80, 9, spp, px, py, tolerance);
        // The page has pixels with a sample right at the tolerance that move.
        int32_t movedAtTolerance = 0;
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 0; x < 80; ++x) {
                bool within = true, atTolerance = false;
                for (int32_t ch = 0; ch < spp; ++ch) {
                    within = within && std::abs(offset(x, y, ch)) <= tolerance;
                    atTolerance = atTolerance || std::abs(offset(x, y, ch)) == tolerance;
                }
                const size_t at = (static_cast<size_t>(y) * 80 + x) * spp;
                movedAtTolerance += within && atTolerance && expected[at] != before[at];
            }
        EXPECT_GT(movedAtTolerance, 0) << bpp << " bits";
        SmoothingParams params = Smoothing(px[0], py[0], px[1], py[1], px[2], py[2], px[3], py[3]);
        params.value16 = tolerance;
        // From callers whose stacks lie each way (i686).
        for (unsigned offset : {0u, 4u, 8u, 12u}) {
            Page work = page;
            int32_t result = -1;
            auto smooth = [&] { result = ColorSaturation(&work.desc, &params); };
            orvtest::RunWithStackOffset(offset, smooth);
            ASSERT_EQ(ip::kOk, result);
            EXPECT_EQ(expected, work.samples()) << bpp << " bits, stack offset " << offset;
        }
    }
}

// Pages shaded gently across (the library then moves whole runs of a line
// at a time) and more steeply down, with noise and print: light paper, a
// shade through 128 (the sums change their grid there), falling shades,
// narrow pages (lines shorter than a vector), a page level across in whole
// values,
// tolerances that take nothing, some and everything.
TEST_P(ColorSaturationPaths, FollowsThePlainRuleOnGentleShades) {
    struct Case {
        int32_t width, length, bpp, tolerance;
        double base, across, down;  // the shade: base + across x / width + down y / length
        int32_t noise;              // samples off the shade by up to this
        int32_t px[4], py[4];
    } cases[] = {
        {300, 60, 24, 18, 200, 3, 10, 2, {2, 290, 5, 297}, {30, 1, 58, 50}},
        {300, 60, 8, 18, 200, 3, 10, 2, {2, 290, 5, 297}, {30, 1, 58, 50}},
        {250, 30, 24, 18, 126, 3.5, 1, 1, {0, 125, 125, 249}, {15, 0, 29, 15}},
        {251, 30, 8, 9, 129.5, -3.7, -2, 1, {0, 125, 125, 250}, {15, 0, 29, 15}},
        {1000, 8, 24, 18, 220, -12, 3, 3, {10, 500, 500, 990}, {4, 1, 6, 4}},
        {33, 20, 24, 18, 180, 0.4, 6, 0, {1, 16, 16, 31}, {10, 1, 18, 10}},
        {5, 40, 24, 18, 180, 0.05, 30, 0, {0, 2, 2, 4}, {20, 1, 38, 20}},
        {2, 40, 8, 18, 180, 0, 30, 0, {0, 1, 0, 1}, {1, 14, 27, 38}},
        {200, 30, 24, 0, 150, 0, 30, 0, {3, 100, 100, 196}, {15, 2, 27, 15}},
        {200, 30, 24, 255, 150, 2, 40, 4, {3, 100, 100, 196}, {15, 2, 27, 15}},
        {97, 9, 24, 18, 164, 0, 9, 0, {3, 50, 50, 90}, {4, 1, 7, 4}},
    };
    uint32_t seed = 777;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (const Case& c : cases) {
        Page page(c.width, c.length, c.bpp);
        const int32_t spp = page.desc.spp;
        for (int32_t y = 0; y < c.length; ++y)
            for (int32_t x = 0; x < c.width; ++x) {
                bool print = (y / 5) % 3 == 1 && (x / 7) % 3 == 1;
                for (int i = 0; i < 4; ++i)  // none where the points are sampled
                    print = print && (std::abs(x - std::clamp(c.px[i], 0, c.width - 1)) > 2 ||
                                      std::abs(y - std::clamp(c.py[i], 0, c.length - 1)) > 2);
                for (int32_t ch = 0; ch < spp; ++ch) {
                    const double shade = c.base + ch * 4 + c.across * x / c.width + c.down * y / c.length;
                    int32_t v = static_cast<int32_t>(shade);
                    if (c.noise) v += static_cast<int32_t>(next() % (2 * c.noise + 1)) - c.noise;
                    if (print) v = 40 + ch;
                    page.at(x, y, ch) = static_cast<uint8_t>(std::clamp(v, 0, 255));
                }
            }
        std::vector<uint8_t> expected = page.samples();
        ipref::EvenBackground(expected, c.width, c.length, spp, c.px, c.py, c.tolerance);
        SmoothingParams params = Smoothing(c.px[0], c.py[0], c.px[1], c.py[1], c.px[2], c.py[2], c.px[3], c.py[3]);
        params.value16 = c.tolerance;
        const std::vector<uint8_t> before = page.samples();
        ASSERT_EQ(ip::kOk, ColorSaturation(&page.desc, &params));
        EXPECT_EQ(expected, page.samples())
            << c.width << " x " << c.length << ", " << c.bpp << " bits, base " << c.base;
        EXPECT_NE(before, expected) << "a case where nothing moves";
    }
}

TEST(ColorSaturation, RoundsAsTheLibraryDoes) {
    struct Case {
        double value;
        int32_t rounded;
    } cases[] = {{0.5, 1}, {-0.5, -1}, {2.5, 3}, {-2.5, -3}, {0.49999999999999994, 0}, {-0.49999999999999994, 0},
                 {1.4999999999999998, 1}, {7.0, 7}, {-7.0, -7}, {0.0, 0}, {-0.0, 0}, {254.5, 255},
                 {2147483646.5, 2147483647}, {-2147483647.5, -2147483647 - 1}};
    for (const Case& c : cases) EXPECT_EQ(c.rounded, RoundHalfAway(c.value)) << c.value;
}

OutlineParams Outline() {
    OutlineParams p{};
    p.size = ip::kOutlineSize;
    p.value4 = p.value8 = 1000;
    p.black_slice = 128;
    p.value36 = -800;
    return p;
}

// A 20 x 16 page of paper (230) inside a black border of 2 columns left,
// 3 right, 1 line top and 2 bottom, with print (10) on the paper touching
// nothing and one white speck inside the left border.
Page BorderedPage(int32_t bpp) {
    Page page(20, 16, bpp);
    const bool binary = bpp == 1;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            const bool border = x < 2 || x >= 17 || y < 1 || y >= 14;
            const bool print = y == 8 && x >= 6 && x <= 11;
            const bool speck = x == 0 && y == 5;
            const bool dark = (border || print) && !speck;
            if (binary) {
                if (dark) page.line(y)[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            } else {
                for (int32_t c = 0; c < page.desc.spp; ++c) page.at(x, y, c) = dark ? (print ? 10 : 0) : 230;
            }
        }
    return page;
}

TEST(Outline, TheBorderOutsideThePageTurnsWhite) {
    for (int32_t bpp : {1, 8, 24}) {
        Page page = BorderedPage(bpp);
        OutlineParams params = Outline();
        ASSERT_EQ(ip::kOk, DetectOutline(&page.desc, &params)) << bpp;
        EXPECT_EQ(2, params.reserved12[0]);
        EXPECT_EQ(1, params.reserved12[1]);
        EXPECT_EQ(17, params.reserved12[2]);
        EXPECT_EQ(14, params.reserved12[3]);
        ASSERT_EQ(ip::kOk, ImageMask(&page.desc, &params));
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 20; ++x) {
                const bool print = y == 8 && x >= 6 && x <= 11;
                if (bpp == 1) {
                    EXPECT_EQ(print ? 1 : 0, (page.line(y)[x / 8] >> (7 - x % 8)) & 1) << x << "," << y;
                } else {
                    const bool border = x < 2 || x >= 17 || y < 1 || y >= 14;
                    EXPECT_EQ(print ? 10 : border ? 255 : 230, page.at(x, y)) << bpp << " bits " << x << "," << y;
                }
            }
        ASSERT_EQ(ip::kOk, ReleaseOutline(&params));
        for (int32_t field : params.reserved12) EXPECT_EQ(0, field);
        EXPECT_EQ(ip::kErrParameter, ImageMask(&page.desc, &params)) << "no outline once released";
    }
}

TEST(Outline, APageWithoutBorderOrAllDarkKeepsEveryPixel) {
    for (uint8_t value : {uint8_t{230}, uint8_t{0}}) {
        Page page(10, 8, 8);
        page.fill(value);
        page.at(0, 0) = 40;
        const std::vector<uint8_t> before = page.pixels;
        OutlineParams params = Outline();
        ASSERT_EQ(ip::kOk, DetectOutline(&page.desc, &params));
        ASSERT_EQ(ip::kOk, ImageMask(&page.desc, &params));
        EXPECT_EQ(before, page.pixels) << int(value);
    }
}

TEST(Outline, TheSearchStopsAtItsShareOfTheWidth) {
    Page page = BorderedPage(8);
    OutlineParams params = Outline();
    params.value4 = 60;  // 1 column of 20 on each side
    ASSERT_EQ(ip::kOk, DetectOutline(&page.desc, &params));
    EXPECT_EQ(1, params.reserved12[0]);
    EXPECT_EQ(19, params.reserved12[2]);
}

LampParams Lamp(IPImageDesc* back, int32_t mode) {
    LampParams p{};
    p.size = ip::kLampSize;
    p.value4 = 12;
    p.mode = mode;
    p.value76 = p.value80 = -1;
    p.back_width = back->width;
    p.back_length = back->length;
    p.back_xres = back->xres;
    p.back = back;
    return p;
}

// A back image of 4 x 2 pixels whose levels (the room's light) fall from
// the top left, 40 30 20 10 over 24 14 4 0, under a page twice as wide and
// long: each page pixel loses the level of the back pixel at its place (not
// its mirror, nor the line's other end), at least 0. A colour back image
// has the level plus the channel's number in each channel for a colour page;
// for a gray page it has v + 10, v, v + 10, whose 30/59/11 per cent is v + 4.
TEST(AmbientLight, EachPagePixelLosesTheBackImagesLevelAtItsPlace) {
    const int32_t room[2][4] = {{40, 30, 20, 10}, {24, 14, 4, 0}};
    for (int32_t backBpp : {8, 24})
        for (int32_t pageBpp : {8, 24}) {
            SCOPED_TRACE(std::to_string(backBpp) + "-bit back, " + std::to_string(pageBpp) + "-bit page");
            Page back(4, 2, backBpp);
            for (int32_t y = 0; y < 2; ++y)
                for (int32_t x = 0; x < 4; ++x) {
                    const int32_t v = room[y][x];
                    if (backBpp == 8) {
                        back.at(x, y) = static_cast<uint8_t>(v);
                    } else if (pageBpp == 8) {
                        back.at(x, y, 0) = static_cast<uint8_t>(v + 10);
                        back.at(x, y, 1) = static_cast<uint8_t>(v);
                        back.at(x, y, 2) = static_cast<uint8_t>(v + 10);
                    } else {
                        for (int32_t c = 0; c < 3; ++c) back.at(x, y, c) = static_cast<uint8_t>(v + c);
                    }
                }
            // Paper 140 and, at (5, 1), print 20, which the room's light there
            // (20 or more) covers.
            Page page(8, 4, pageBpp);
            for (int32_t y = 0; y < 4; ++y)
                for (int32_t x = 0; x < 8; ++x)
                    for (int32_t c = 0; c < page.desc.spp; ++c) page.at(x, y, c) = x == 5 && y == 1 ? 20 : 140;
            LampParams params = Lamp(&back.desc, ip::kLampDetect);
            ASSERT_EQ(ip::kOk, DetectSlantAndSizeEx(&page.desc, &params));
            for (int32_t y = 0; y < 4; ++y)
                for (int32_t x = 0; x < 8; ++x)
                    for (int32_t c = 0; c < page.desc.spp; ++c) {
                        int32_t lost = room[y / 2][x / 2];
                        if (backBpp == 24 && pageBpp == 24) lost += c;
                        if (backBpp == 24 && pageBpp == 8) lost += 4;
                        const int32_t level = x == 5 && y == 1 ? 20 : 140;
                        EXPECT_EQ(std::max(level - lost, 0), page.at(x, y, c)) << "at " << x << "," << y << "," << c;
                    }
            IPImageDesc released = page.desc;
            released.data = nullptr;
            params.mode = ip::kLampRemove;
            EXPECT_EQ(ip::kOk, DetectSlantAndSizeEx(&released, &params));
        }
}

// Page and back of other sizes (the back at 150 dpi under pages at 75 and
// 400 dpi, not whole multiples): the page against a plain reference.
TEST(AmbientLight, PagesOfAnySizeAgainstTheReference) {
    for (int32_t width : {5, 13, 40})
        for (int32_t length : {3, 11}) {
            Page back(10, 7, 24);
            for (int32_t y = 0; y < 7; ++y)
                for (int32_t x = 0; x < 10; ++x)
                    for (int32_t c = 0; c < 3; ++c) back.at(x, y, c) = static_cast<uint8_t>(7 * x + 3 * y + c);
            Page page(width, length, 8);
            for (int32_t y = 0; y < length; ++y)
                for (int32_t x = 0; x < width; ++x) page.at(x, y) = static_cast<uint8_t>((x * 37 + y * 11) % 256);
            std::vector<uint8_t> expected;
            for (int32_t y = 0; y < length; ++y) expected.insert(expected.end(), page.line(y), page.line(y) + width);
            std::vector<uint8_t> backSamples;
            for (int32_t y = 0; y < 7; ++y) backSamples.insert(backSamples.end(), back.line(y), back.line(y) + 30);
            ipref::AmbientLight(expected, width, length, 1, backSamples, 10, 7, 3);
            LampParams params = Lamp(&back.desc, ip::kLampDetect);
            ASSERT_EQ(ip::kOk, DetectSlantAndSizeEx(&page.desc, &params));
            for (int32_t y = 0; y < length; ++y)
                for (int32_t x = 0; x < width; ++x)
                    ASSERT_EQ(expected[static_cast<size_t>(y) * width + x], page.at(x, y))
                        << width << " x " << length << " at " << x << "," << y;
        }
}

}  // namespace
