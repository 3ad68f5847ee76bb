// The flatbed's reduction of the unit's lines to the asked window: a line
// worked out by hand, edges that both resolutions sample landing on their
// asked pixel, the unit's margin left unread, and every path (the vector
// paths, the plain table, 16-bit samples, lines in calls of any size, in
// place) against the plain rule of ReductionReference.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "ReductionReference.h"
#include "VectorPaths.h"
#include "WindowReduction.h"

using namespace kestrel;
using kestrel::reference::ReferenceWindowX;
using kestrel::reference::ReferenceWindowY;

namespace {

// A window asked at X dpi that the unit scans at D, `asked` pixels, the
// unit's line a pixel step (8) wider than the window covers.
struct Ratio {
    uint16_t X, D;
    uint32_t asked;
    uint32_t Device() const { return 8 * (asked * D / X / 8 + 1); }
    uint32_t DeviceLines() const { return asked * D / X; }
};

// Real windows (A4 across at 200, 100 and 400 dpi; the unit's 599 dpi case of
// one pixel), other ratios the flatbed meets (500, 240, 50, model 18's 74
// from 100), and short lines.
const Ratio kRatios[] = {{200, 300, 1654}, {100, 150, 827}, {400, 600, 3307}, {599, 600, 591}, {500, 600, 433},
                         {240, 300, 257},  {50, 75, 61},    {74, 100, 97},    {200, 300, 2},   {200, 300, 3},
                         {100, 150, 41}};

std::vector<uint8_t> Random(size_t bytes, uint32_t seed) {
    std::vector<uint8_t> v(bytes);
    std::mt19937 random(seed);
    for (uint8_t& b : v) b = uint8_t(random());
    return v;
}

std::string Name(const Ratio& r, Corner corner, uint32_t spp) {
    return std::to_string(r.asked) + " px at " + std::to_string(r.X) + " from " + std::to_string(r.D) + " dpi, corner " +
           (corner == Corner::First ? "first" : "last") + ", " + std::to_string(spp) + " samples";
}

}  // namespace

// 300 dpi to 200: the boxes are 1.5 unit pixels wide; asked pixel 1 takes
// half of unit pixels 1 and 2, pixel 2 a sixth of 2, four sixths of 3 and a
// sixth of 4, pixel 3 half of 4 and 5. The unit's two margin pixels are not
// read; with the corner last the line and its margin come turned.
TEST(WindowReduction, ALineWorkedOutByHand) {
    const std::vector<uint8_t> line = {0, 60, 120, 180, 240, 255, 7, 7};
    const std::vector<uint8_t> want = {0, 90, 180, 247};
    WindowScaleX first;
    ASSERT_TRUE(first.Prepare(8, 4, 200, 300, Corner::First));
    std::vector<uint8_t> got(4);
    first.Reduce(line.data(), got.data(), 1, 1);
    EXPECT_EQ(want, got);

    const std::vector<uint8_t> turned(line.rbegin(), line.rend());
    WindowScaleX last;
    ASSERT_TRUE(last.Prepare(8, 4, 200, 300, Corner::Last));
    last.Reduce(turned.data(), got.data(), 1, 1);
    EXPECT_EQ(std::vector<uint8_t>(want.rbegin(), want.rend()), got);
}

// A line dark from a place on: wherever that place is sampled by both the
// unit and the window, the first dark asked pixel is the one sampling it.
// Past the window the unit's margin is black, and never shows.
TEST(WindowReduction, EdgesBothResolutionsSampleLandOnTheirAskedPixel) {
    for (const Ratio& r : kRatios) {
        const uint32_t device = r.Device();
        // Unit pixel j samples j / D inch, asked pixel k k / X inch.
        auto inWindow = [&](uint32_t j) { return uint64_t(j) * r.X < uint64_t(r.asked) * r.D; };
        for (Corner corner : {Corner::First, Corner::Last}) {
            WindowScaleX scale;
            ASSERT_TRUE(scale.Prepare(device, r.asked, r.X, r.D, corner)) << Name(r, corner, 1);
            auto reduce = [&](std::vector<uint8_t> line) {
                if (corner == Corner::Last) std::reverse(line.begin(), line.end());
                std::vector<uint8_t> out(r.asked);
                scale.Reduce(line.data(), out.data(), 1, 1);
                if (corner == Corner::Last) std::reverse(out.begin(), out.end());
                return out;
            };
            // Places in whole 1/(X D) inch that both grids sample: k / X = j / D.
            const uint32_t common = std::gcd(uint32_t(r.X), uint32_t(r.D));
            for (uint32_t k = r.X / common; k < r.asked; k += r.X / common) {
                const uint32_t j = k * (r.D / common) / (r.X / common);
                std::vector<uint8_t> line(device, 0);
                for (uint32_t i = 0; i < j; ++i) line[i] = 250;
                const std::vector<uint8_t> out = reduce(line);
                const auto dark = std::find_if(out.begin(), out.end(), [](uint8_t v) { return v < 125; });
                ASSERT_EQ(k, uint32_t(dark - out.begin())) << Name(r, corner, 1) << ", dark from unit pixel " << j;
            }
            std::vector<uint8_t> paper(device, 0);
            for (uint32_t j = 0; j < device && inWindow(j); ++j) paper[j] = 250;
            EXPECT_EQ(std::vector<uint8_t>(r.asked, 250), reduce(paper)) << Name(r, corner, 1) << ": the margin shows";
        }
    }
}

class WindowReductionPaths : public orvtest::EveryVectorPath {};
ORV_EVERY_VECTOR_PATH(WindowReductionPaths);

// Across, apart and in place, 8-bit and 16-bit, against the plain rule.
TEST_P(WindowReductionPaths, AcrossAsThePlainRule) {
    for (const Ratio& r : kRatios)
        for (Corner corner : {Corner::First, Corner::Last})
            for (uint32_t spp : {1u, 3u}) {
                const uint32_t device = r.Device(), lines = 3;
                const size_t inLine = size_t(device) * spp, outLine = size_t(r.asked) * spp;
                const std::vector<uint8_t> source = Random(inLine * lines, device + spp);
                std::vector<uint8_t> expected(outLine * lines);
                for (uint32_t l = 0; l < lines; ++l)
                    ReferenceWindowX(&source[l * inLine], &expected[l * outLine], device, r.asked, r.X, r.D,
                                     corner == Corner::Last, spp);
                WindowScaleX scale;
                ASSERT_TRUE(scale.Prepare(device, r.asked, r.X, r.D, corner)) << Name(r, corner, spp);
                std::vector<uint8_t> apart(outLine * lines + 1, 0xA5);
                scale.Reduce(source.data(), apart.data(), spp, lines);
                std::vector<uint8_t> inPlace = source;
                scale.Reduce(inPlace.data(), inPlace.data(), spp, lines);
                ASSERT_TRUE(std::equal(expected.begin(), expected.end(), apart.begin())) << Name(r, corner, spp);
                ASSERT_EQ(0xA5, apart.back()) << Name(r, corner, spp);
                ASSERT_TRUE(std::equal(expected.begin(), expected.end(), inPlace.begin()))
                    << Name(r, corner, spp) << ", in place";

                std::vector<uint16_t> wide(inLine * lines), wideExpected(outLine * lines);
                for (size_t i = 0; i < wide.size(); ++i) wide[i] = uint16_t(source[i] * 257 + i % 251);
                for (uint32_t l = 0; l < lines; ++l)
                    ReferenceWindowX(&wide[l * inLine], &wideExpected[l * outLine], device, r.asked, r.X, r.D,
                                     corner == Corner::Last, spp);
                scale.Reduce16(wide.data(), wide.data(), spp, lines);
                ASSERT_TRUE(std::equal(wideExpected.begin(), wideExpected.end(), wide.begin()))
                    << Name(r, corner, spp) << ", 16-bit";
            }
}

// Down, the unit's lines in calls of one line, of seven and all at once, in
// place and apart: every asked line once, as the plain rule makes it.
TEST_P(WindowReductionPaths, DownAsThePlainRuleInCallsOfAnySize) {
    for (const Ratio& r : kRatios)
        for (Corner corner : {Corner::First, Corner::Last}) {
            const uint32_t deviceLines = r.DeviceLines(), samples = 37;
            if (deviceLines < 2) continue;
            const std::vector<uint8_t> page = Random(size_t(deviceLines) * samples, deviceLines);
            std::vector<std::vector<uint8_t>> lines(deviceLines);
            for (uint32_t l = 0; l < deviceLines; ++l)
                lines[l].assign(page.begin() + l * samples, page.begin() + (l + 1) * samples);
            std::vector<uint8_t> expected;
            for (const auto& line : ReferenceWindowY(lines, r.asked, r.X, r.D, corner == Corner::Last))
                expected.insert(expected.end(), line.begin(), line.end());
            for (uint32_t call : {1u, 7u, deviceLines}) {
                for (bool inPlace : {false, true}) {
                    WindowScaleY scale;
                    ASSERT_TRUE(scale.Init(deviceLines, r.asked, r.X, r.D, corner, samples, false));
                    std::vector<uint8_t> got;
                    for (uint32_t at = 0; at < deviceLines; at += call) {
                        // Each call's lines in a buffer of their own with a line
                        // to spare, as a ring segment whose page ends in it.
                        const uint32_t n = std::min(call, deviceLines - at);
                        std::vector<uint8_t> in(page.begin() + size_t(at) * samples,
                                                page.begin() + size_t(at + n) * samples);
                        in.resize(in.size() + samples, 0xA5);
                        std::vector<uint8_t> apart(size_t(n + 1) * samples, 0xA5);
                        uint8_t* out = inPlace ? in.data() : apart.data();
                        const uint32_t made = scale.Scale(in.data(), out, n, n + 1);
                        got.insert(got.end(), out, out + size_t(made) * samples);
                    }
                    ASSERT_EQ(expected, got) << Name(r, corner, 1) << ", calls of " << call << (inPlace ? ", in place" : "");
                }
            }
        }
}

// 16-bit lines down alike.
TEST(WindowReduction, WideSamplesDown) {
    const Ratio r{200, 300, 41};
    for (Corner corner : {Corner::First, Corner::Last}) {
        const uint32_t deviceLines = r.DeviceLines(), samples = 5;
        std::vector<std::vector<uint16_t>> lines(deviceLines, std::vector<uint16_t>(samples));
        std::mt19937 random(3);
        for (auto& line : lines)
            for (uint16_t& v : line) v = uint16_t(random());
        const auto expected = ReferenceWindowY(lines, r.asked, r.X, r.D, corner == Corner::Last);
        WindowScaleY scale;
        ASSERT_TRUE(scale.Init(deviceLines, r.asked, r.X, r.D, corner, samples, true));
        std::vector<std::vector<uint16_t>> got;
        for (auto line : lines) {
            std::vector<uint16_t> out(2 * samples);
            const uint32_t made = scale.Scale(reinterpret_cast<const uint8_t*>(line.data()),
                                              reinterpret_cast<uint8_t*>(out.data()), 1, 2);
            for (uint32_t i = 0; i < made; ++i) got.emplace_back(out.begin() + i * samples, out.begin() + (i + 1) * samples);
        }
        EXPECT_EQ(expected, got);
    }
}

// No reduction, no table: equal resolutions or an asked one above the unit's.
TEST(WindowReduction, OnlyReductions) {
    WindowScaleX x;
    EXPECT_FALSE(x.Prepare(100, 100, 300, 300, Corner::Last));
    EXPECT_FALSE(x.Prepare(100, 150, 450, 300, Corner::Last));
    EXPECT_FALSE(x.Prepare(149, 100, 200, 300, Corner::Last)) << "fewer unit pixels than the window covers";
    EXPECT_TRUE(x.Prepare(150, 100, 200, 300, Corner::Last));
    WindowScaleY y;
    EXPECT_FALSE(y.Init(100, 100, 300, 300, Corner::Last, 10, false));
}
