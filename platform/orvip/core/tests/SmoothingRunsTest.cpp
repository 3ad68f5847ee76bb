// Background smoothing's run form, part by part: the plane's sums across a
// line in closed form against the additions themselves, the cells of a
// channel's values against the rule's arithmetic at each cell's first and
// last double, and the byte work of the runs against a pixel-by-pixel rule
// on every 24-bit colour, once per vector path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "PlaneLine.h"
#include "SmoothingCells.h"
#include "SmoothingRuns.h"
#include "VectorPaths.h"

using namespace orv::ipcore;

namespace orv::ipcore {
void PrintTo(const SampleRule& r, std::ostream* os) { *os << r.low << ".." << r.high << " by " << r.shift; }
}  // namespace orv::ipcore

namespace {

// The sums as the rule makes them: the first value, then one addition a pixel.
std::vector<double> Added(double first, double slope, int32_t width) {
    std::vector<double> sums(static_cast<size_t>(width));
    double e = first;
    for (double& s : sums) {
        s = e;
        e += slope;
    }
    return sums;
}

struct LineCase {
    double first, slope;
    int32_t width;
    bool closed;  // the closed form is expected to hold
};

// Every value the closed form gives is the additions' value, and the cells
// it reports for each pixel are those its value lies in (edges on the
// values themselves, just beside them and between them).
void CheckLine(const LineCase& c) {
    PlaneLine line;
    const bool started = line.Start(c.first, c.slope, c.width);
    ASSERT_EQ(c.closed, started) << c.first << " + " << c.slope << " x " << c.width;
    if (!started) return;
    const std::vector<double> sums = Added(c.first, c.slope, c.width);
    for (int32_t x = 0; x < c.width; ++x)
        ASSERT_EQ(sums[x], line.At(x)) << c.first << " + " << c.slope << " at " << x;
    const auto [low, high] = std::minmax_element(sums.begin(), sums.end());
    std::vector<double> starts = {*low};
    for (int32_t k = 1; k < 60; ++k) {
        const double at = sums[static_cast<size_t>(k) * 7919 % sums.size()];
        starts.push_back(k % 3 == 0 ? at : k % 3 == 1 ? std::nextafter(at, 1e9) : at + (*high - *low) / 97);
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    std::vector<PlaneLine::CellEntry> entries;
    line.Cells(starts.data(), starts.size(), entries);
    ASSERT_FALSE(entries.empty());
    ASSERT_EQ(0, entries[0].x);
    size_t e = 0;
    for (int32_t x = 0; x < c.width; ++x) {
        if (e + 1 < entries.size() && entries[e + 1].x == x) ++e;
        const auto above = std::upper_bound(starts.begin(), starts.end(), sums[x]);
        const size_t cell = static_cast<size_t>(above - starts.begin()) - 1;
        ASSERT_EQ(cell, entries[e].cell) << c.first << " + " << c.slope << " at " << x;
        if (e > 0 && entries[e].x == x) {
            ASSERT_NE(entries[e - 1].cell, entries[e].cell);
        }
    }
    EXPECT_EQ(entries.size(), e + 1);
}

TEST(PlaneLine, GivesTheAdditionsSumsExactly) {
    const LineCase cases[] = {
        {215.3, 0.0080645161290322, 2480, true},    // a light shade across A4
        {231.7, -0.0123, 2480, true},               // falling
        {127.9, 0.001, 1000, true},                 // up through 128
        {128.05, -0.0003, 1000, true},              // down through 128
        {128.0, -1e-17, 100, true},                 // at 128, a slope too small to move it
        {128.0, -0.3 * std::ldexp(1.0, -45), 100, true},  // too small above 128, enough below it
        {128 + std::ldexp(10.0, -45), std::ldexp(-1.3, -45), 40, true},  // one grid point down, onto 128 and below
        {256 - std::ldexp(10.0, -45), std::ldexp(1.3, -45), 40, true},   // one grid point up, onto 256 and above
        {200.0, 0.0, 50, true},                     // level
        {200.0, -0.0, 50, true},
        {250.0, 1e-14, 500, true},                  // below half the grid there: stays
        {0.75, 0.01, 3000, true},                   // through 1, 2, 4, 8, 16 (six stretches)
        {3.0, 0.5, 500, true},                      // through 4 ... 128 (seven stretches)
        {0.75, 0.5, 600, false},                    // through 1 ... 256: more stretches than kept
        {200.0, std::ldexp(1.0, -46), 40, false},   // halfway between grid points at 200
        {200.0, std::ldexp(3.0, -46), 40, false},
        {200.0, std::ldexp(1.0, -45), 40, true},    // one grid point
        {1e-7, 0.001, 10, false},                   // starts below the lowest value kept
        {100.0, -0.2, 600, false},                  // falls through 0
        {3.0, 1e300, 4, false},
        {7.0, 0.3, 1, true},                        // one pixel
    };
    for (const LineCase& c : cases) CheckLine(c);
}

TEST(PlaneLine, GivesTheAdditionsSumsOnRandomLines) {
    uint32_t seed = 20261216;
    auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    int closed = 0;
    const int lines = 400;
    for (int i = 0; i < lines; ++i) {
        const double first = 2 + 280.0 * next() / (1 << 24) + next() / double(1 << 24) / (1 << 20);
        const double slope = (next() & 1 ? 1 : -1) * std::pow(10.0, -6 + 5.5 * next() / (1 << 24));
        const int32_t width = 1 + static_cast<int32_t>(next() % 2600);
        PlaneLine line;
        if (!line.Start(first, slope, width)) continue;
        ++closed;
        const std::vector<double> sums = Added(first, slope, width);
        for (int32_t x = 0; x < width; ++x) ASSERT_EQ(sums[x], line.At(x)) << first << " + " << slope << " at " << x;
        if (i % 10 == 0) CheckLine({first, slope, width, true});
    }
    // Lines that stay positive take the closed form (a tie is rare).
    EXPECT_GT(closed, lines * 3 / 4);
}

// The rule's arithmetic at e, every sample tried: the least sample not
// below e by more than the tolerance, the largest not above it by more, the
// move; and the samples within the tolerance are those between the two.
SampleRule Tried(double e, double mean, double tolerance) {
    SampleRule r{256, -1, 0};
    for (int32_t v = 255; v >= 0; --v)
        if (v - e >= -tolerance) r.low = v;
    for (int32_t v = 0; v < 256; ++v)
        if (v - e <= tolerance) r.high = v;
    for (int32_t v = 0; v < 256; ++v)
        EXPECT_EQ(std::fabs(v - e) <= tolerance, r.low <= v && v <= r.high) << v << " at " << e;
    r.shift = static_cast<int32_t>(std::lround(mean - e));
    return r;
}

// Every rule moves one way with e, so a cell whose first and last doubles
// have its rule holds it for every double between: this checks every double
// of the range.
TEST(SmoothingCells, EachCellsRuleIsTheRulesAtEveryDoubleInIt) {
    struct Case {
        double mean, tolerance, lowest, highest;
    } cases[] = {
        {224.37, 18, 205.2, 244.9},  // the bench page's background
        {224.5, 18, 219.0, 230.0},   // mean - e exactly halfway at whole e
        {100.0, 0, 95.5, 104.5},     // only whole values take a sample
        {128.0, 255, 1.0, 300.0},    // every sample within; values past 255
        {10.25, 18, 0.001, 20.0},    // values smaller than the tolerance
        {250.0, 30, 240.0, 290.0},   // samples above 255 missing
    };
    for (const Case& c : cases) {
        SmoothingCells cells;
        ASSERT_TRUE(cells.Build(c.mean, c.tolerance, c.lowest, c.highest, 100000));
        ASSERT_EQ(c.lowest, cells.Start(0));
        for (size_t i = 0; i < cells.Count(); ++i) {
            const double first = cells.Start(i);
            const double last = i + 1 < cells.Count() ? std::nextafter(cells.Start(i + 1), 0.0) : c.highest;
            ASSERT_LE(first, last);
            EXPECT_EQ(Tried(first, c.mean, c.tolerance), cells.Rule(i)) << "cell from " << first;
            EXPECT_EQ(Tried(last, c.mean, c.tolerance), cells.Rule(i)) << "cell to " << last;
            EXPECT_EQ(i, cells.Find(first));
            EXPECT_EQ(i, cells.Find(last));
            if (i > 0) {
                EXPECT_NE(cells.Rule(i - 1), cells.Rule(i));
            }
        }
        // About four cells a unit: the low and high ends and the move.
        EXPECT_LT(cells.Count(), 5 * (c.highest - c.lowest) + 10);
    }
}

TEST(SmoothingCells, RefusesMoreCellsThanAllowed) {
    SmoothingCells cells;
    EXPECT_FALSE(cells.Build(128, 18, 100, 200, 50));
    EXPECT_TRUE(cells.Build(128, 18, 100, 200, 1000));
}

// The runs' rule pixel by pixel.
void Reference(uint8_t* line, int32_t spp, const EvenRun& run) {
    for (int32_t x = run.first; x < run.end; ++x) {
        uint8_t* px = line + static_cast<size_t>(x) * spp;
        bool takes = true;
        for (int32_t c = 0; c < spp; ++c)
            takes = takes && px[c] >= run.move[c].low && px[c] <= run.move[c].low + run.move[c].span;
        if (!takes) continue;
        for (int32_t c = 0; c < spp; ++c)
            px[c] = static_cast<uint8_t>(std::clamp(px[c] + run.move[c].up - run.move[c].down, 0, 255));
    }
}

class EvenRunsPaths : public orvtest::EveryVectorPath {};
ORV_EVERY_VECTOR_PATH(EvenRunsPaths);

// Lines of 4099 colour pixels holding every 24-bit colour once, in runs of
// lengths about the blocks' sizes with moves of every kind (up, down, far
// past 0 and 255, bands at the ends, one sample wide); every byte past a
// line's last sample stays.
TEST_P(EvenRunsPaths, MoveEveryColourAsThePixelRuleDoes) {
    const int32_t width = 4099, spp = 3;
    const SampleMove moves[][3] = {
        {{200, 36, 3, 0}, {190, 36, 0, 5}, {210, 36, 1, 0}},
        {{0, 255, 255, 0}, {0, 255, 0, 255}, {0, 255, 0, 0}},
        {{0, 10, 0, 200}, {245, 10, 200, 0}, {128, 0, 7, 0}},
        {{17, 100, 0, 1}, {0, 0, 1, 0}, {255, 0, 0, 3}},
        {{60, 140, 12, 0}, {30, 200, 0, 12}, {90, 90, 0, 0}},
    };
    const int32_t lengths[] = {1, 2, 15, 16, 17, 31, 32, 33, 47, 48, 49, 64, 95, 96, 97, 300, 1000};
    std::vector<uint8_t> page, expected;
    const size_t guard = 64;
    const uint32_t colours = 1u << 24;
    uint32_t colour = 0;
    int runIndex = 0;
    for (int32_t y = 0; colour < colours; ++y) {
        std::vector<uint8_t> line(static_cast<size_t>(width) * spp + guard);
        for (size_t i = 0; i < line.size(); ++i) {
            const uint32_t c = colour + static_cast<uint32_t>(i / 3);
            line[i] = i < static_cast<size_t>(width) * spp ? static_cast<uint8_t>(c >> (8 * (i % 3))) : 0xA5;
        }
        colour += width;
        std::vector<EvenRun> runs;
        for (int32_t x = 0; x < width;) {
            EvenRun run;
            run.first = x;
            run.end = std::min(width, x + lengths[runIndex % 17]);
            std::copy_n(moves[runIndex % 5], 3, run.move);
            ++runIndex;
            // Now and then a gap between runs.
            if (runIndex % 7 == 0) run.first = std::min(run.end, x + 3);
            x = run.end;
            runs.push_back(run);
        }
        std::vector<uint8_t> want = line;
        for (const EvenRun& run : runs) Reference(want.data(), spp, run);
        auto work = [&] { EvenRuns(line.data(), width, spp, runs.data(), runs.size()); };
        orvtest::RunWithStackOffset(static_cast<unsigned>(4 * (y % 4)), work);
        ASSERT_EQ(want, line) << "line " << y;
    }
}

TEST_P(EvenRunsPaths, MoveEveryGraySampleAsThePixelRuleDoes) {
    const int32_t width = 70;
    std::vector<EvenRun> runs;
    for (int low = 0; low < 256; low += 5)
        for (int span : {0, std::min(1, 255 - low), std::min(20, 255 - low), 255 - low}) {
            for (int shift : {-300, -1, 0, 2, 255}) {
                EvenRun run;
                run.first = (low + span) % 40;
                run.end = std::min(width, run.first + 1 + (low * 7 + span) % 69);
                run.move[0] = {static_cast<uint8_t>(low), static_cast<uint8_t>(span),
                               static_cast<uint8_t>(std::clamp(shift, 0, 255)),
                               static_cast<uint8_t>(std::clamp(-shift, 0, 255))};
                for (int first = 0; first < 256; first += 64) {
                    std::vector<uint8_t> line(width + 40, 0x5A);
                    for (int32_t x = 0; x < width; ++x) line[x] = static_cast<uint8_t>(first + x);
                    std::vector<uint8_t> want = line;
                    Reference(want.data(), 1, run);
                    EvenRuns(line.data(), width, 1, &run, 1);
                    ASSERT_EQ(want, line) << low << " + " << span << " by " << shift;
                }
            }
        }
}

}  // namespace
