// The index-table converter: its tables for reduction, enlargement and equal
// sizes, and conversions of small pages whole and in bands.
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "OrvResCon.h"
#include "ResConReference.h"

namespace {

using orv::COrvResCon;
using orv::pixels::Raster;

// The first n entries, or the whole table when it is shorter, as with the single entry of the
// one-pixel source.
std::vector<int16_t> Head(const std::vector<int16_t>& table, size_t n) {
    return std::vector<int16_t>(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(std::min(n, table.size())));
}

// A table has one entry for each source pixel or line, telling how many outputs are made once it
// has been taken in. In a reduction, 0 means the group goes on and 1 closes it: 1, 0, 1 is a group
// of one followed by a group of two. In an enlargement the entry is the repeat count, so 1, 2
// turns two pixels into three.
TEST(ResConTable, EntriesForEachDirection) {
    struct Case {
        const char* what;
        int32_t source, dest;
        std::vector<int16_t> head;
    } cases[] = {
        {"300 to 200: groups of one and two", 300, 200, {1, 0, 1, 1, 0, 1, 1, 0, 1}},
        {"300 to 100 marks 2, 5, 8", 300, 100, {0, 0, 1, 0, 0, 1, 0, 0, 1}},
        {"300 to 150 marks every second", 300, 150, {0, 1, 0, 1, 0, 1}},
        {"300 to 450 repeats 1, 2, 1, 2", 300, 450, {1, 2, 1, 2, 1, 2}},
        {"300 to 600 doubles", 300, 600, {2, 2, 2, 2}},
        {"equal sizes", 5, 5, {1, 1, 1, 1, 1}},
        {"one source pixel to three", 1, 3, {3}},
    };
    for (const Case& c : cases) {
        const std::vector<int16_t> table = COrvResCon::MakeTable(c.source, c.dest);
        ASSERT_EQ(static_cast<size_t>(c.source), table.size()) << c.what;
        EXPECT_EQ(c.head, Head(table, c.head.size())) << c.what;
        // The sum is the number of outputs produced, so a wrong sum would leave the destination
        // short or run past its end.
        EXPECT_EQ(c.dest, std::accumulate(table.begin(), table.end(), 0)) << c.what << ": entries sum to the destination";
    }
}

// Ratios that do not divide evenly, such as 1000 to 999 and 999 to 1000, are where accumulated
// rounding could lose or add an output.
TEST(ResConTable, EntriesAlwaysSumToTheDestination) {
    const int32_t pairs[][2] = {{2400, 1600}, {3300, 1650}, {2550, 850}, {7, 3}, {3, 7}, {1000, 999}, {999, 1000},
                                {5, 1}, {1, 1}};
    for (const auto& p : pairs) {
        const std::vector<int16_t> table = COrvResCon::MakeTable(p[0], p[1]);
        EXPECT_EQ(p[1], std::accumulate(table.begin(), table.end(), 0)) << p[0] << " to " << p[1];
    }
}

TEST(ResConTable, NoSourceGivesNoTableAndTheSetUpFails) {
    EXPECT_TRUE(COrvResCon::MakeTable(0, 100).empty());
    EXPECT_TRUE(COrvResCon::MakeTable(-3, 100).empty());
    COrvResCon con;
    // The geometry begins with source width and length, then destination width and length.
    EXPECT_FALSE(con.set_up({0, 100, 50, 50, 150, 150})) << "no source width";
    EXPECT_FALSE(con.set_up({100, 0, 50, 50, 150, 150})) << "no source length";
    // The same object is used after two failed calls, so a failed set-up must not block a later
    // good one.
    EXPECT_TRUE(con.set_up({100, 100, 50, 50, 150, 150}));
}

// A gray page whose pixel (x, y) is `value(x, y)`.
struct Page {
    // With spp 3 this makes a colour page as well: value also receives the channel number. The
    // lines have no padding, so sync is w x spp.
    Page(int32_t w, int32_t h, int32_t spp, int (*value)(int32_t, int32_t, int32_t))
        : width(w), length(h), sync(w * spp), bytes(static_cast<size_t>(w * spp * h)) {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w * spp; ++x)
                bytes[static_cast<size_t>(y * sync + x)] = static_cast<uint8_t>(value(x / spp, y, x % spp));
    }
    // Both rasters point into the page's own bytes, so a conversion that writes to its source
    // changes the page, and the page must outlive the raster.
    Raster raster() { return {bytes.data(), width, length, sync}; }
    Raster band(int32_t first, int32_t lines) { return {bytes.data() + first * sync, width, lines, sync}; }
    int32_t width, length, sync;
    std::vector<uint8_t> bytes;
};

// Steps of 37, 11 and 5 along pixel, line and channel make neighbours differ, so that a value
// taken from the wrong place shows up.
int Ramp(int32_t x, int32_t y, int32_t c) { return (x * 37 + y * 11 + c * 5) % 251; }

// The order of the two truncations matters. For the first output the lines give (0 + 11) / 2 = 5
// and (37 + 48) / 2 = 42, then (5 + 42) / 2 = 23, whereas one division of the sum, 96 / 4, would
// give 24.
TEST(ResConConvert, HalvingAveragesTwoLinesThenTwoPixelsTruncated) {
    Page page(8, 6, 1, Ramp);
    // Taken before the conversion because reduce averages within the source's own lines, so the
    // page no longer holds its first values afterwards.
    const Page original = page;
    COrvResCon con;
    ASSERT_TRUE(con.set_up({8, 6, 4, 3, 150, 150}));
    std::vector<uint8_t> out(4 * 8, 0xEE);
    const int32_t lines = con.reduce(page.raster(), 1, {out.data(), 4, 8, 4});
    ASSERT_EQ(3, lines);
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            auto at = [&](int32_t px, int32_t py) { return original.bytes[static_cast<size_t>(py * 8 + px)]; };
            const int left = (at(2 * x, 2 * y) + at(2 * x, 2 * y + 1)) / 2;
            const int right = (at(2 * x + 1, 2 * y) + at(2 * x + 1, 2 * y + 1)) / 2;
            EXPECT_EQ((left + right) / 2, out[static_cast<size_t>(y * 4 + x)]) << x << "," << y;
        }
    }
}

TEST(ResConConvert, ColourChannelsAreAveragedApart) {
    Page page(4, 2, 3, Ramp);
    const Page original = page;
    COrvResCon con;
    ASSERT_TRUE(con.set_up({4, 2, 2, 1, 150, 150}));
    std::vector<uint8_t> out(6 * 2, 0);
    ASSERT_EQ(1, con.reduce(page.raster(), 3, {out.data(), 2, 2, 6}));
    for (int32_t x = 0; x < 2; ++x) {
        for (int32_t c = 0; c < 3; ++c) {
            // A line is 4 pixels x 3 bytes = 12 bytes, and c selects the channel, so a blend of
            // different channels would not match.
            auto at = [&](int32_t px, int32_t py) { return original.bytes[static_cast<size_t>(py * 12 + px * 3 + c)]; };
            const int left = (at(2 * x, 0) + at(2 * x, 1)) / 2;
            const int right = (at(2 * x + 1, 0) + at(2 * x + 1, 1)) / 2;
            EXPECT_EQ((left + right) / 2, out[static_cast<size_t>(x * 3 + c)]) << x << " channel " << c;
        }
    }
}

// The value depends on x alone, so averaging lines changes nothing and the result shows the pixel
// groups by themselves.
TEST(ResConConvert, ThreeHundredToTwoHundredAlternatesGroupsOfOneAndTwo) {
    // One line of 2400 pixels: pixel x has the value x % 6 * 10.
    Page page(2400, 3, 1, [](int32_t x, int32_t, int32_t) { return x % 6 * 10; });
    COrvResCon con;
    ASSERT_TRUE(con.set_up({2400, 3, 1600, 2, 200, 200}));
    std::vector<uint8_t> out(1600 * 4, 0xEE);
    ASSERT_EQ(2, con.reduce(page.raster(), 1, {out.data(), 1600, 4, 1600}));
    // Groups {0}, {1,2}, {3}, {4,5}: 0, (10+20)/2, 30, (40+50)/2.
    const std::vector<uint8_t> expected = {0, 15, 30, 45};
    // The pattern repeats after 6 source pixels and 4 outputs, which fits 400 times into 2400 and
    // 1600. The loop covers the first output line.
    for (int32_t g = 0; g < 1600; ++g) ASSERT_EQ(expected[static_cast<size_t>(g % 4)], out[static_cast<size_t>(g)]) << g;
}

TEST(ResConConvert, DoublingRepeatsEveryPixelAndLine) {
    Page page(3, 2, 1, Ramp);
    const Page original = page;
    COrvResCon con;
    ASSERT_TRUE(con.set_up({3, 2, 6, 4, 600, 600}));
    std::vector<uint8_t> out(6 * 9, 0xEE);
    ASSERT_EQ(4, con.enlarge(page.raster(), 1, {out.data(), 6, 9, 6}));
    // Integer division leads back to the source: outputs 0 and 1 come from pixel 0, 2 and 3 from
    // pixel 1, and the lines likewise.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(original.bytes[static_cast<size_t>(y / 2 * 3 + x / 2)], out[static_cast<size_t>(y * 6 + x)]);
    // Byte 24 is the first one after the four lines of 6 bytes. The buffer has room for nine
    // lines, so the table and not the buffer must end the output.
    EXPECT_EQ(0xEE, out[4 * 6]) << "nothing past the lines written";
}

// The converter keeps its place in the line table and the unfinished group between calls, so bands
// must be passed in page order to the same object.
TEST(ResConConvert, BandsContinueThePairingAcrossTheirBoundaries) {
    Page whole(4, 10, 1, Ramp);
    // Copied before either conversion runs, since each one alters its source lines.
    Page banded = whole;
    COrvResCon wholeCon;
    COrvResCon bandCon;
    const COrvResCon::Geometry g{4, 10, 2, 5, 150, 150};
    ASSERT_TRUE(wholeCon.set_up(g));
    ASSERT_TRUE(bandCon.set_up(g));
    std::vector<uint8_t> expected(2 * 15, 0);
    ASSERT_EQ(5, wholeCon.reduce(whole.raster(), 1, {expected.data(), 2, 15, 2}));

    struct Band {
        int32_t first, lines, produced;
    } bands[] = {{0, 3, 1}, {3, 1, 1}, {4, 1, 0}, {5, 5, 3}};
    std::vector<uint8_t> got;
    for (const Band& b : bands) {
        std::vector<uint8_t> out(2 * 8, 0);
        const int32_t produced = bandCon.reduce(banded.band(b.first, b.lines), 1, {out.data(), 2, 8, 2});
        EXPECT_EQ(b.produced, produced) << "band from line " << b.first;
        got.insert(got.end(), out.begin(), out.begin() + 2 * produced);
    }
    EXPECT_EQ(std::vector<uint8_t>(expected.begin(), expected.begin() + 10), got);
}

// The page has 6 lines but the set-up named 2, so the other four are ignored. The second call
// starts where the first one stopped, at the end of the table, and gives 0.
TEST(ResConConvert, LinesPastTheTableProduceNothing) {
    Page page(2, 6, 1, Ramp);
    COrvResCon con;
    ASSERT_TRUE(con.set_up({2, 2, 4, 4, 600, 600}));
    std::vector<uint8_t> out(4 * 10, 0);
    EXPECT_EQ(4, con.enlarge(page.raster(), 1, {out.data(), 4, 10, 4})) << "two table lines, each twice";
    EXPECT_EQ(0, con.enlarge(page.raster(), 1, {out.data(), 4, 10, 4}));
}

// Page sizes of real windows and awkward ones: groups of one, two and three
// pixels and lines, of up to 128 and past it (whose 16-bit sums wrap), in
// bands.
TEST(ResConConvert, ReductionsAsThePlainRuleOnEverySizeAndInBands) {
    // The groups of 129 reach the range where sums wrap: 128 x 255 = 32640 fits a signed 16-bit
    // number, 129 x 255 = 32895 does not.
    struct Case {
        int32_t sw, sl, dw, dl;
    } cases[] = {{2480, 40, 1653, 26}, {2400, 12, 1200, 6}, {2550, 30, 850, 10}, {7, 9, 3, 4},
                 {1000, 300, 7, 2},    {300, 3, 299, 2},    {5, 1, 2, 1},        {200, 200, 1, 1},
                 {1280, 128, 10, 1},   {390, 39, 10, 3},    {129, 129, 1, 1}};
    // A fixed seed gives the same pages on each run, so a failure can be repeated.
    std::mt19937 random(11);
    for (const Case& c : cases)
        for (int32_t spp : {1, 3})
            for (int32_t band : {0, 1, 7}) {
                std::vector<uint8_t> page(static_cast<size_t>(c.sw) * c.sl * spp);
                // At least about a third of the samples are 255, which pushes the sums of long
                // groups towards the 16-bit limit.
                for (uint8_t& b : page) b = static_cast<uint8_t>(random() % 3 == 0 ? 255 : random());
                std::vector<uint8_t> ours = page, plainPage = page;
                // The reference takes its tables from the same MakeTable, so this test compares
                // how the tables are applied; their contents are checked by the table tests above.
                // Its last member starts as one zero for each sample of a source line.
                orv::resconref::PlainReduction plain{COrvResCon::MakeTable(c.sw, c.dw), COrvResCon::MakeTable(c.sl, c.dl),
                                     std::vector<int16_t>(static_cast<size_t>(c.sw) * spp, 0)};
                COrvResCon con;
                ASSERT_TRUE(con.set_up({c.sw, c.sl, c.dw, c.dl, 200, 200}));
                const int32_t lineBytes = c.sw * spp, outBytes = c.dw * spp;
                // Band 0 stands for the whole page in one call.
                const int32_t step = band == 0 ? c.sl : band;
                std::vector<uint8_t> got, expected;
                for (int32_t first = 0; first < c.sl; first += step) {
                    // The last band may be shorter: 40 lines in bands of 7 end with a band of 5.
                    const int32_t lines = std::min(step, c.sl - first);
                    // A reduction gives at most one output line for each source line, so lines + 1
                    // leaves a spare one.
                    std::vector<uint8_t> out(static_cast<size_t>(outBytes) * (lines + 1), 0xEE);
                    const int32_t n = con.reduce({ours.data() + static_cast<size_t>(first) * lineBytes, c.sw, lines,
                                                  lineBytes},
                                                 spp, {out.data(), c.dw, lines + 1, outBytes});
                    got.insert(got.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n) * outBytes);
                    std::vector<uint8_t> bandLines(plainPage.begin() + static_cast<std::ptrdiff_t>(first) * lineBytes,
                                                   plainPage.begin() + static_cast<std::ptrdiff_t>(first + lines) * lineBytes);
                    std::vector<uint8_t> plainOut(out.size(), 0xEE);
                    const int32_t m = plain.reduce(bandLines, c.sw, lines, spp, plainOut, c.dw);
                    // The reference worked on a copy of the band, so its altered lines go back
                    // into plainPage for the comparison of the two sources at the end.
                    std::copy(bandLines.begin(), bandLines.end(),
                              plainPage.begin() + static_cast<std::ptrdiff_t>(first) * lineBytes);
                    expected.insert(expected.end(), plainOut.begin(),
                                    plainOut.begin() + static_cast<std::ptrdiff_t>(m) * outBytes);
                }
                const std::string what = std::to_string(c.sw) + " x " + std::to_string(c.sl) + " to " +
                                         std::to_string(c.dw) + " x " + std::to_string(c.dl) + ", " +
                                         std::to_string(spp) + " samples, bands of " + std::to_string(step);
                EXPECT_EQ(expected, got) << what;
                EXPECT_EQ(plainPage, ours) << what << ": the source's own lines averaged alike";
            }
}

}  // namespace
