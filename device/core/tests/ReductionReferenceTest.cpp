// The reduction of 8-bit lines (300 dpi lines delivered at 200 dpi and any
// other reduction) against a plain reference written here from the rule: one
// sample at a time, 64-bit weighted sums and a division, pixels past a line's
// end read as its last. The fast code works from a table of weights with a
// reciprocal multiplication; it must give the same bytes on every geometry,
// including those it leaves to the plain code (large factors, two pixels),
// on every vector path the processor offers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "LineFunctions.h"
#include "LineResampling.h"
#include "ReductionReference.h"
#include "VectorPaths.h"

using namespace kestrel;
using kestrel::reference::ReferenceX;
using kestrel::reference::ReferenceY;

namespace {

enum class Fill { Random, Black, White, Edges, Stripes };

std::vector<uint8_t> Make(size_t bytes, Fill fill, uint32_t seed, uint32_t stride) {
    std::vector<uint8_t> v(bytes);
    std::mt19937 random(seed);
    for (size_t i = 0; i < bytes; ++i) {
        switch (fill) {
            case Fill::Random: v[i] = uint8_t(random()); break;
            case Fill::Black: v[i] = 0; break;
            case Fill::White: v[i] = 255; break;
            // White with black at both ends of every line's first and last pixel.
            case Fill::Edges: v[i] = 255; break;
            case Fill::Stripes: v[i] = (i / stride) % 2 ? 255 : 0; break;
        }
    }
    if (fill == Fill::Edges && bytes >= stride) {
        std::fill(v.begin(), v.begin() + stride, 0);
        std::fill(v.end() - stride, v.end(), 0);
    }
    return v;
}

struct Geometry {
    uint32_t in, out;
};

// Widths of real windows and the edges of the table: one pixel fewer, two
// pixels, odd sizes, factors near and past the table's four inputs an output.
const Geometry kGeometries[] = {{2552, 1696}, {2544, 1696}, {3, 2},    {2, 1},   {5, 4},   {9, 2},  {17, 3},
                                {100, 99},    {101, 67},    {640, 427}, {33, 8}, {1000, 67}, {64, 4}, {7, 6}};
const Fill kFills[] = {Fill::Random, Fill::Black, Fill::White, Fill::Edges, Fill::Stripes};

}  // namespace

class ReductionReference : public orvtest::EveryVectorPath {};
ORV_EVERY_VECTOR_PATH(ReductionReference);

TEST_P(ReductionReference, ScaleLinesXMatchesThePlainRuleOnEveryGeometryAndFill) {
    for (const Geometry& g : kGeometries)
        for (uint32_t spp : {1u, 3u})
            for (Fill fill : kFills) {
                const uint32_t lines = 3;
                const size_t inLine = size_t(g.in) * spp, outLine = size_t(g.out) * spp;
                const std::vector<uint8_t> source = Make(inLine * lines, fill, g.in * 7 + g.out, spp);
                std::vector<uint8_t> expected(outLine * lines);
                for (uint32_t l = 0; l < lines; ++l)
                    for (uint32_t c = 0; c < spp; ++c)
                        ReferenceX(&source[l * inLine], &expected[l * outLine], g.in, g.out, spp, c, 0);
                // Into another buffer and in place, as ReadScan reduces the ring's lines.
                std::vector<uint8_t> apart(outLine * lines + 8, 0xA5);
                ScaleLinesX(g.in, g.out, source.data(), apart.data(), spp, lines, kScaleReduce);
                std::vector<uint8_t> inPlace = source;
                ScaleLinesX(g.in, g.out, inPlace.data(), inPlace.data(), spp, lines, kScaleReduce);
                const std::string what = std::to_string(g.in) + " to " + std::to_string(g.out) + ", " +
                                         std::to_string(spp) + " samples, fill " + std::to_string(int(fill));
                if (g.out == 1) {
                    // A single target pixel is copied, not averaged.
                    continue;
                }
                EXPECT_TRUE(std::equal(expected.begin(), expected.end(), apart.begin())) << what;
                EXPECT_EQ(apart[outLine * lines], 0xA5) << what;
                EXPECT_TRUE(std::equal(expected.begin(), expected.end(), inPlace.begin())) << what << ", in place";
            }
}

// Every reduction of lines up to 110 pixels (3, 2 and 1.5 to 1 and all in
// between): the wide path works 32 samples a block, 16 input bytes a half,
// and hands back blocks whose inputs spread wider and the line's last
// samples; each of those seams falls somewhere in this sweep.
TEST_P(ReductionReference, ScaleLinesXMatchesThePlainRuleOnEveryReductionOfShortLines) {
    std::mt19937 random(42);
    for (uint32_t in = 3; in <= 110; ++in)
        for (uint32_t out = 2; out < in; ++out)
            for (uint32_t spp : {1u, 3u}) {
                const size_t inLine = size_t(in) * spp, outLine = size_t(out) * spp;
                std::vector<uint8_t> source(inLine);
                for (uint8_t& b : source) b = uint8_t(random());
                std::vector<uint8_t> expected(outLine);
                for (uint32_t c = 0; c < spp; ++c) ReferenceX(source.data(), expected.data(), in, out, spp, c, 0);
                std::vector<uint8_t> apart(outLine + 1, 0xA5);
                ScaleLinesX(in, out, source.data(), apart.data(), spp, 1, kScaleReduce);
                std::vector<uint8_t> inPlace = source;
                ScaleLinesX(in, out, inPlace.data(), inPlace.data(), spp, 1, kScaleReduce);
                ASSERT_TRUE(std::equal(expected.begin(), expected.end(), apart.begin()))
                    << in << " to " << out << ", " << spp << " samples";
                ASSERT_EQ(apart[outLine], 0xA5) << in << " to " << out << ", " << spp << " samples";
                ASSERT_TRUE(std::equal(expected.begin(), expected.end(), inPlace.begin()))
                    << in << " to " << out << ", " << spp << " samples, in place";
            }
}

TEST_P(ReductionReference, AverageLinesXMatchesThePlainRuleColourSumsFromTheSecondPixel) {
    for (const Geometry& g : kGeometries)
        for (uint32_t channels : {1u, 3u})
            for (Fill fill : kFills) {
                const uint32_t lines = 2;
                const size_t inLine = size_t(g.in) * channels, outLine = size_t(g.out) * channels;
                const std::vector<uint8_t> source = Make(inLine * lines, fill, g.in + 3 * g.out, channels);
                std::vector<uint8_t> expected(outLine * lines);
                for (uint32_t l = 0; l < lines; ++l)
                    for (uint32_t c = 0; c < channels; ++c)
                        ReferenceX(&source[l * inLine], &expected[l * outLine], g.in, g.out, channels, c,
                                   channels == 3 ? 1 : 0);
                std::vector<uint8_t> out(outLine * lines);
                ASSERT_TRUE(AverageLinesX(out.data(), source.data(), channels, lines, uint16_t(g.out), uint16_t(g.in)));
                EXPECT_EQ(out, expected) << g.in << " to " << g.out << ", " << channels << " channels, fill "
                                         << int(fill);
            }
}

TEST_P(ReductionReference, VerticalAveragingMatchesThePlainRuleInPlaceAndApart) {
    // Line counts of a letter page at 300 to 200 dpi, one line fewer, factors
    // up to and past the point where 32-bit sums would no longer hold, and as
    // many lines out as in (the step just above the unit).
    const Geometry counts[] = {{3300, 2200}, {30, 20}, {5, 4},  {2, 1},   {3, 2},    {40, 2},
                               {16, 1},      {200, 13}, {64, 63}, {2, 2}, {64, 64}, {1320, 1320}};
    for (const Geometry& g : counts)
        for (uint32_t samples : {1u, 7u, 300u, 1000u})
            for (Fill fill : {Fill::Random, Fill::White, Fill::Stripes}) {
                std::vector<std::vector<uint8_t>> lines(g.in);
                for (uint32_t l = 0; l < g.in; ++l) lines[l] = Make(samples, fill, l * 31 + samples, 1 + l % 3);
                const auto expected = ReferenceY(lines, g.in, g.out);
                AverageYState state;
                ASSERT_TRUE(InitAverageY(state, g.in, g.out, 8, 1, samples));
                std::vector<std::vector<uint8_t>> got;
                for (uint32_t l = 0; l < g.in; ++l) {
                    std::vector<uint8_t> line = lines[l];
                    // Every other line in place.
                    std::vector<uint8_t> out(samples);
                    uint8_t* target = l % 2 ? line.data() : out.data();
                    if (AverageLineY(state, line.data(), target)) got.emplace_back(target, target + samples);
                }
                EXPECT_EQ(got, expected) << g.in << " to " << g.out << " lines of " << samples << ", fill "
                                         << int(fill);
            }
}

// Each line repeated k times, as the second family's enlarged lines come:
// the lines between a line's first and last are taken again (without a pass
// where the sums hold that line alone), the last as a line; the bytes are
// those of the plain rule on every line, averaged down (fewer lines, also
// past the 32-bit sums), kept in count, or with a page's worth left over.
TEST_P(ReductionReference, RepeatedLinesTakenAgainAverageAsThePlainRule) {
    const Geometry counts[] = {{1320, 1320}, {1320, 880}, {600, 200}, {436, 436}, {96, 95}, {96, 40}, {64, 3}};
    for (const Geometry& g : counts)
        for (uint32_t k : {2u, 3u, 4u, 6u, 8u})
            for (uint32_t samples : {1u, 7u, 300u}) {
                std::vector<std::vector<uint8_t>> lines(g.in);
                for (uint32_t l = 0; l < g.in; ++l) lines[l] = Make(samples, Fill::Random, l / k * 31 + samples, 1);
                const auto expected = ReferenceY(lines, g.in, g.out);
                AverageYState state;
                ASSERT_TRUE(InitAverageY(state, g.in, g.out, 8, 1, samples));
                std::vector<std::vector<uint8_t>> got;
                std::vector<uint8_t> out(samples);
                for (uint32_t l = 0; l < g.in; ++l) {
                    const bool again = l % k != 0 && l % k != k - 1 && l + 1 < g.in;
                    const bool given = again ? AverageLineYAgain(state, lines[l].data(), out.data())
                                             : AverageLineY(state, lines[l].data(), out.data());
                    if (given) got.push_back(out);
                }
                EXPECT_EQ(got, expected) << g.in << " to " << g.out << " lines of " << samples << ", each " << k
                                         << " times";
            }
}

TEST_P(ReductionReference, LineScalerYReducesChunksOfLinesAsThePlainRule) {
    const uint32_t in = 330, out = 220, samples = 2552 * 3 / 10;
    std::vector<std::vector<uint8_t>> lines(in);
    for (uint32_t l = 0; l < in; ++l) lines[l] = Make(samples, Fill::Random, l, 1);
    const auto expected = ReferenceY(lines, in, out);
    LineScalerY scaler;
    ASSERT_TRUE(scaler.Init(in, out, 8, 3, samples, samples));
    std::vector<uint8_t> ring;
    for (const auto& line : lines) ring.insert(ring.end(), line.begin(), line.end());
    std::vector<std::vector<uint8_t>> got;
    for (uint32_t first = 0; first < in; first += 64) {
        uint8_t* chunk = &ring[size_t(first) * samples];
        const uint32_t produced = scaler.Scale(chunk, chunk, std::min(64u, in - first));
        for (uint32_t i = 0; i < produced; ++i) got.emplace_back(chunk + size_t(i) * samples, chunk + size_t(i + 1) * samples);
    }
    scaler.Free();
    EXPECT_EQ(got, expected);
}

// A 32-bit Windows caller leaves the stack aligned to 4 bytes only; the
// SSE4.1 and AVX2 functions keep vectors there and must realign it
// themselves (an aligned store to a misaligned slot faults). Under Wine
// where the emulator offers them, and natively.
TEST(ReductionVectorPaths, SameBytesWhateverTheStacksAlignment) {
    if (orv::vectors::Offered() < orv::vectors::Level::Sse41) GTEST_SKIP() << "no SSE4.1 on this processor";
    for (const orv::vectors::Level level : {orv::vectors::Level::Sse41, orv::vectors::Level::Avx2}) {
        if (orv::vectors::Offered() < level) continue;
        const orv::vectors::ScopedLimit path(level);
        const char* name = orv::vectors::Name(level);
        const uint32_t in = 2552, out = 1696, lines = 2, samples = 2552 * 3;
        for (unsigned offset : {0u, 4u, 8u, 12u})
            for (uint32_t spp : {1u, 3u}) {
                const size_t inLine = size_t(in) * spp, outLine = size_t(out) * spp;
                const std::vector<uint8_t> source = Make(inLine * lines, Fill::Random, offset + spp, spp);
                std::vector<uint8_t> expected(outLine * lines);
                for (uint32_t l = 0; l < lines; ++l)
                    for (uint32_t c = 0; c < spp; ++c)
                        ReferenceX(&source[l * inLine], &expected[l * outLine], in, out, spp, c, 0);
                std::vector<uint8_t> got(outLine * lines);
                auto across = [&] { ScaleLinesX(in, out, source.data(), got.data(), spp, lines, kScaleReduce); };
                orvtest::RunWithStackOffset(offset, across);
                EXPECT_EQ(got, expected) << name << ", across, " << spp << " samples, stack offset " << offset;
            }
        for (unsigned offset : {0u, 4u, 8u, 12u}) {
            std::vector<std::vector<uint8_t>> lines(30);
            for (uint32_t l = 0; l < 30; ++l) lines[l] = Make(samples, Fill::Random, l + 100 * offset, 1);
            const auto expected = ReferenceY(lines, 30, 20);
            AverageYState state;
            ASSERT_TRUE(InitAverageY(state, 30, 20, 8, 1, samples));
            std::vector<std::vector<uint8_t>> got;
            for (auto& line : lines) {
                std::vector<uint8_t> target(samples);
                bool produced = false;
                auto down = [&] { produced = AverageLineY(state, line.data(), target.data()); };
                orvtest::RunWithStackOffset(offset, down);
                if (produced) got.push_back(target);
            }
            EXPECT_EQ(got, expected) << name << ", down, stack offset " << offset;
        }
    }
}
