// The pixel work of orvip's binarisation, binary filter, moire and
// resolution entries, on small pages whose expected result is drawn by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "PixelReference.h"
#include "IpEntries.h"
#include "VectorPaths.h"

namespace {

using namespace orv;

// A page with its own buffer and its descriptor (lines padded to 4 bytes).
struct Page {
    // The fill byte goes over whole lines, padding included, so a test can see what an entry
    // leaves behind there. On a 1-bit page a set bit is black, so the default fill of 0 gives a
    // white page.
    Page(int32_t width, int32_t length, int32_t bps, int32_t spp, uint8_t fill = 0) {
        desc.size = ip::kImageDescSize;
        desc.width = width;
        desc.length = length;
        desc.bps = bps;
        desc.spp = spp;
        // Bytes a line, rounded up to a multiple of 4. Eleven 1-bit pixels give (11 + 31) / 32 * 4
        // = 4 bytes; 37 pixels of three 8-bit samples give (888 + 31) / 32 * 4 = 112 bytes, of
        // which 111 hold samples.
        desc.sync = (width * bps * spp + 31) / 32 * 4;
        desc.data_size = desc.sync * length;
        desc.xres = desc.yres = 300;
        bytes.assign(static_cast<size_t>(desc.data_size), fill);
        // The descriptor points into the vector's own storage, so the vector must not be resized
        // after this, and a copied page has to point its descriptor at its own buffer.
        desc.data = bytes.data();
    }
    // A 1-bit page from rows of '#' (black) and '.' (white).
    static Page Bits(const std::vector<std::string>& rows) {
        // The first row sets the width, so there must be at least one row and the others should be
        // as long: a shorter one leaves white at its end, a longer one would set bits past the
        // page's width.
        Page p(static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()), 1, 1);
        for (size_t y = 0; y < rows.size(); ++y)
            for (size_t x = 0; x < rows[y].size(); ++x)
                if (rows[y][x] == '#') p.setBit(static_cast<int32_t>(x), static_cast<int32_t>(y));
        return p;
    }
    uint8_t* line(int32_t y) { return bytes.data() + static_cast<size_t>(y) * desc.sync; }
    // For 8-bit pages only: samples of a pixel lie side by side, so on a three-sample page x = 2,
    // c = 1 is byte 7 of the line.
    uint8_t& at(int32_t x, int32_t y, int32_t c = 0) { return line(y)[x * desc.spp + c]; }
    // The leftmost pixel is the top bit of its byte. Pixel 10 is in byte 1, shifted down by 7 - 2
    // = 5. Any x up to sync * 8 - 1 is within the line, which is how ExpectSame reads the padding.
    bool bit(int32_t x, int32_t y) { return (line(y)[x / 8] >> (7 - x % 8)) & 1; }
    // Only blackens; it cannot turn a black pixel white, so it suits pages that start out white.
    void setBit(int32_t x, int32_t y) { line(y)[x / 8] = static_cast<uint8_t>(line(y)[x / 8] | (0x80 >> (x % 8))); }
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (int32_t y = 0; y < desc.length; ++y) {
            std::string row;
            for (int32_t x = 0; x < desc.width; ++x) row += bit(x, y) ? '#' : '.';
            out.push_back(row);
        }
        return out;
    }
    // Counts within the width only. Black bits left in the padding do not show up here and need a
    // check of their own.
    int32_t blackCount() {
        int32_t n = 0;
        for (int32_t y = 0; y < desc.length; ++y)
            for (int32_t x = 0; x < desc.width; ++x) n += bit(x, y);
        return n;
    }
    // A memberwise copy would leave desc.data pointing into the other page's buffer, which dangles
    // once that page is gone. The same constructor serves a page returned by value when the
    // compiler does not build it in place.
    Page(const Page& other) : desc(other.desc), bytes(other.bytes) { desc.data = bytes.data(); }
    IPImageDesc desc{};
    std::vector<uint8_t> bytes;
};

// Pages that break packed code: widths on both sides of 8, 16, 32 and 64,
// one line, one column, marks on every edge, runs across word boundaries,
// all black, all white, pinholes, noise.
std::vector<ipref::BitPage> AwkwardBitPages() {
    std::vector<ipref::BitPage> pages;
    // A fixed seed keeps the noise the same from run to run, so the page number in a failure
    // message names the same page again.
    std::mt19937 random(42);
    using Draw = std::function<bool(int32_t x, int32_t y, int32_t w, int32_t l)>;
    const Draw draws[] = {
        [](int32_t, int32_t, int32_t, int32_t) { return false; },
        [](int32_t, int32_t, int32_t, int32_t) { return true; },
        [&](int32_t, int32_t, int32_t, int32_t) { return random() % 2 == 0; },
        [&](int32_t, int32_t, int32_t, int32_t) { return random() % 12 == 0; },
        [&](int32_t, int32_t, int32_t, int32_t) { return random() % 9 != 0; },  // pinholes
        [](int32_t x, int32_t y, int32_t w, int32_t l) {  // every edge, corners and middles
            // On a page one column wide, x == 0 and x == w - 1 are the same column, and the terms
            // simply overlap. The pixel at (1, 1) touches the corner pixel only diagonally, which
            // separates rules that look at four neighbours from rules that look at eight.
            return ((x == 0 || x == w - 1) && (y == 0 || y == l / 2 || y == l - 1)) ||
                   ((y == 0 || y == l - 1) && x == w / 2) || (x == 1 && y == 1);
        },
        [](int32_t x, int32_t y, int32_t, int32_t) {  // runs over the word boundaries, two lines thick
            // The runs 5 to 9, 28 to 36, 60 to 68 and 120 to 140 lie across the pixel boundaries
            // at 8, 32, 64 and 128, where packed code must carry bits from one word to the next.
            return (y % 5 < 2) && ((x >= 5 && x <= 9) || (x >= 28 && x <= 36) || (x >= 60 && x <= 68) ||
                                   (x >= 120 && x <= 140) || x == 63 || x == 64);
        },
        [](int32_t x, int32_t y, int32_t, int32_t) { return (x + y) % 2 == 0; },
        [](int32_t x, int32_t y, int32_t, int32_t) { return x % 7 == 3 || y % 6 == 2; },  // a grid
    };
    // 14 widths, 3 lengths and 9 draws make 378 pages, the draw changing fastest. To find a
    // failing page: number 100 is width 100 / 27 = 3 (8 pixels), then 19 / 9 = 2 (19 lines), then
    // draw 19 % 9 = 1 (all black).
    for (int32_t width : {1, 2, 7, 8, 9, 15, 17, 31, 32, 33, 63, 64, 65, 150})
        for (int32_t length : {1, 3, 19})
            for (const Draw& draw : draws) {
                // One byte a pixel, row by row, without padding. All draws share the one
                // generator, so adding a width or length in the middle also changes the noise on
                // the pages after it.
                ipref::BitPage p{width, length, {}};
                for (int32_t y = 0; y < length; ++y)
                    for (int32_t x = 0; x < width; ++x) p.black.push_back(draw(x, y, width, length) ? 1 : 0);
                pages.push_back(p);
            }
    return pages;
}

// The bits past the width and the padding set in the source (they must not
// count), the destination filled with black (all of it must be written).
Page PackedWithDirtyPadding(const ipref::BitPage& p) {
    // 0xA5 is 10100101, so the unused bits are a mix of black and white rather than one plain
    // colour.
    Page page(p.width, p.length, 1, 1, 0xA5);
    for (int32_t y = 0; y < p.length; ++y)
        for (int32_t x = 0; x < p.width; ++x) {
            uint8_t& byte = page.line(y)[x / 8];
            const uint8_t mask = static_cast<uint8_t>(0x80 >> (x % 8));
            // Both colours have to be written: the fill has already blackened half the bits, and
            // setBit alone would leave those black under white pixels.
            byte = static_cast<uint8_t>(p.at(x, y) ? byte | mask : byte & ~mask);
        }
    return page;
}

// Every pixel as the reference has it, and the line's bits past the width
// and its padding 0.
void ExpectSame(const ipref::BitPage& expected, Page& got, const std::string& what) {
    // Mismatches are summed and checked once, so a bad page gives one message instead of one for
    // each pixel. The page under test must have the reference's width and length.
    int32_t wrong = 0;
    for (int32_t y = 0; y < expected.length; ++y) {
        for (int32_t x = 0; x < expected.width; ++x) wrong += got.bit(x, y) != expected.at(x, y);
        // Goes on from the width to the last bit of the line. A page 9 pixels wide has 4-byte
        // lines, so bits 9 to 31 are looked at, and each one that is set counts as wrong.
        for (int32_t x = expected.width; x < got.desc.sync * 8; ++x) wrong += got.bit(x, y);
    }
    EXPECT_EQ(0, wrong) << what;
}

// The closing pair of zeros means no handle yet, which is enough for the fixed and dither modes;
// the text mode needs the pair filled before it can run.
BinalizeParams Binalize(int32_t mode, int32_t slice, int32_t second = 128) {
    return {ip::kBinalizeSize, mode, slice, second, {0, 0}};
}

TEST(BinalizePixels, FixedThresholdBlackOnlyBelowTheSlice) {
    // The pairs sit on each side of the strict comparison: 127 is below 128 and black, 128 is not.
    // Slice 0 blackens nothing since no sample is below it, and at slice 255 a sample of 255 stays
    // white.
    struct Case {
        uint8_t value;
        int32_t slice;
        bool black;
    } cases[] = {{127, 128, true}, {128, 128, false}, {0, 1, true}, {0, 0, false}, {254, 255, true}, {255, 255, false}};
    for (const Case& c : cases) {
        Page gray(11, 2, 8, 1, c.value);
        // Starting from 0xAA makes the entry write both colours and the padding itself; a byte it
        // skipped would keep its alternating bits and upset the count or the padding checks.
        Page bits(11, 2, 1, 1, 0xAA);
        BinalizeParams params = Binalize(ip::kBinalizeFixed, c.slice);
        ASSERT_EQ(ip::kOk, ipcore::BinalizeRectEx(&bits.desc, &gray.desc, &params));
        EXPECT_EQ(c.black ? 22 : 0, bits.blackCount()) << int{c.value} << " at slice " << c.slice;
        // Eleven pixels fill byte 0 and the top three bits of byte 1, so 0x1F masks the five bits
        // that are left over. Bytes 2 and 3 are padding.
        EXPECT_EQ(0, bits.line(0)[1] & 0x1F) << "padding bits are 0";
        EXPECT_EQ(0, bits.line(0)[2]) << "padding bytes are 0";
    }
}

TEST(BinalizePixels, ErrorDiffusionKeepsTheMeanGray) {
    // The black share should be near 1 - value / 255: about 50 % for 128, 75 % for 64 and 25 % for
    // 192, with five points or so allowed each way for the pattern's edges. Pure black and pure
    // white have no error to spread and must be exact.
    struct Case {
        uint8_t value;
        int32_t lowPercent, highPercent;
    } cases[] = {{0, 100, 100}, {255, 0, 0}, {128, 45, 55}, {64, 70, 80}, {192, 20, 30}};
    for (const Case& c : cases) {
        Page gray(64, 64, 8, 1, c.value);
        Page bits(64, 64, 1, 1);
        BinalizeParams params = Binalize(ip::kBinalizeDither, 128);
        ASSERT_EQ(ip::kOk, ipcore::BinalizeRectEx(&bits.desc, &gray.desc, &params));
        const int32_t percent = bits.blackCount() * 100 / (64 * 64);
        EXPECT_GE(percent, c.lowPercent) << int{c.value};
        EXPECT_LE(percent, c.highPercent) << int{c.value};
    }
}

TEST(BinalizePixels, TextEnhancementFollowsTheLocalBackground) {
    // A stroke of 150 on paper of 230, and the same 150 as the page's own
    // flat background: black only where it stands out from its surroundings.
    Page page(60, 40, 8, 1, 230);
    for (int32_t y = 10; y < 14; ++y)
        for (int32_t x = 5; x < 25; ++x) page.at(x, y) = 150;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 35; x < 60; ++x) page.at(x, y) = 150;
    BinalizeParams params = Binalize(ip::kBinalizeText, 32, 3);
    Page bits(60, 40, 1, 1);
    // The text mode is refused until CreateBinalizeHandle has filled the library pair. The order
    // is create, binarise, release, with the same params object passed to all three.
    EXPECT_EQ(ip::kErrParameter, ipcore::BinalizeRectEx(&bits.desc, &page.desc, &params)) << "no handle";
    ASSERT_EQ(ip::kOk, ipcore::CreateBinalizeHandle(&params));
    EXPECT_NE(0, params.library[0]);
    EXPECT_NE(0, params.library[1]);
    ASSERT_EQ(ip::kOk, ipcore::BinalizeRectEx(&bits.desc, &page.desc, &params));
    // Two opposite corners of the stroke, then the pixels just left of it and just above it: the
    // result must follow the stroke's outline without spreading.
    EXPECT_TRUE(bits.bit(5, 10) && bits.bit(24, 13)) << "the stroke";
    EXPECT_FALSE(bits.bit(4, 10) || bits.bit(15, 9) || bits.bit(15, 20)) << "the paper";
    // Column 50 is 15 columns inside the area's left edge at 35, so a window reaching 15 to each
    // side sees nothing but 150 and finds no contrast.
    EXPECT_FALSE(bits.bit(50, 20)) << "a flat area of the stroke's gray";
    Page fixed(60, 40, 1, 1);
    // 150 is below 160, so the fixed mode turns the whole flat area black. That shows the white
    // found above comes from the local comparison and not from the sample's value.
    BinalizeParams plain = Binalize(ip::kBinalizeFixed, 160);
    ASSERT_EQ(ip::kOk, ipcore::BinalizeRectEx(&fixed.desc, &page.desc, &plain));
    EXPECT_TRUE(fixed.bit(50, 20)) << "where a fixed threshold blackens it";
    ASSERT_EQ(ip::kOk, ipcore::ReleaseBinalizeHandle(&params));
    // Release clears the pair in the caller's own struct, which puts params back to the state in
    // which the text mode is refused.
    EXPECT_EQ(0, params.library[0]);
    EXPECT_EQ(0, params.library[1]);
}

// Gray pages for the binarisers: widths on both sides of 8 and 16, one line,
// one column; flat, noise, ramps across the line and down the page, strokes.
struct GrayCase {
    // The samples lie row by row without padding, as the reference functions take them; a test
    // copies them into a padded Page for the entry.
    int32_t width, length;
    std::vector<uint8_t> samples;
};

std::vector<GrayCase> AwkwardGrayPages(std::initializer_list<int32_t> widths = {1, 7, 8, 9, 15, 16, 17, 31, 33, 70}) {
    std::vector<GrayCase> pages;
    std::mt19937 random(470);
    // Three lengths and five kinds give 15 pages a width, the kind changing fastest. With the
    // default widths, page 37 is width 37 / 15 = 2 (8 pixels), then 7 / 5 = 1 (two lines), then
    // kind 7 % 5 = 2, the ramp across.
    for (int32_t width : widths)
        for (int32_t length : {1, 2, 23})
            for (int32_t kind = 0; kind < 5; ++kind) {
                GrayCase c{width, length, {}};
                for (int32_t y = 0; y < length; ++y)
                    for (int32_t x = 0; x < width; ++x) {
                        int32_t v = 0;
                        switch (kind) {
                        case 0: v = 128; break;
                        case 1: v = static_cast<int32_t>(random() % 256); break;
                        // The ramp ends at exactly 255 in the last column: at width 9, column 4 is
                        // 4 * 255 / 8 = 127. The max keeps a page of one column from dividing by
                        // 0.
                        case 2: v = x * 255 / std::max(1, width - 1); break;
                        // The remainder is taken before the subtraction, so the value stays within
                        // 0 to 255. The longest page ends at 255 - 22 * 11 = 13.
                        case 3: v = 255 - y * 11 % 256; break;
                        // Dark strokes of 40 to 69 on paper of 230: two columns in every nine,
                        // crossed by one line in every seven.
                        default: v = (x % 9 < 2 || y % 7 == 3) ? 40 + static_cast<int32_t>(random() % 30) : 230; break;
                        }
                        c.samples.push_back(static_cast<uint8_t>(v));
                    }
                pages.push_back(c);
            }
    return pages;
}

// Each vector path the processor offers gives the reference's bytes.
class BinalizePaths : public orvtest::EveryVectorPath {};
ORV_EVERY_VECTOR_PATH(BinalizePaths);

TEST_P(BinalizePaths, EveryModeAsThePlainReferenceOnAwkwardPages) {
    const std::vector<GrayCase> pages = AwkwardGrayPages();
    // Kept across pages on purpose. Seven windows a page against a cycle of four offsets means
    // each window meets all four offsets within four pages.
    unsigned offset = 0;  // of the caller's stack (i686), window after window
    for (size_t i = 0; i < pages.size(); ++i) {
        const GrayCase& g = pages[i];
        // The padding is 0x5A, or 90, which is black at slices of 100 and more. Padding read as
        // pixels would therefore show as set bits past the width.
        Page gray(g.width, g.length, 8, 1, 0x5A);
        for (int32_t y = 0; y < g.length; ++y)
            for (int32_t x = 0; x < g.width; ++x) gray.at(x, y) = g.samples[static_cast<size_t>(y) * g.width + x];
        const std::string what = "page " + std::to_string(i) + " (" + std::to_string(g.width) + " x " +
                                 std::to_string(g.length) + ")";
        // Slices outside the sample range count as they stand: -5 blackens nothing, 256 and 1000
        // blacken everything. Cut down to a byte they would become 251, 0 and 232 and give quite
        // different pages.
        for (int32_t slice : {-5, 0, 1, 100, 128, 255, 256, 1000}) {
            Page bits(g.width, g.length, 1, 1, 0xFF);
            BinalizeParams fixed = Binalize(ip::kBinalizeFixed, slice);
            ASSERT_EQ(ip::kOk, ipcore::BinalizeRectEx(&bits.desc, &gray.desc, &fixed));
            ExpectSame(ipref::Threshold(g.samples, g.width, g.length, slice), bits,
                       what + ", threshold at " + std::to_string(slice));
        }
        for (int32_t slice : {1, 128, 200}) {
            Page bits(g.width, g.length, 1, 1, 0xFF);
            BinalizeParams dither = Binalize(ip::kBinalizeDither, slice);
            ASSERT_EQ(ip::kOk, ipcore::BinalizeRectEx(&bits.desc, &gray.desc, &dither));
            ExpectSame(ipref::Diffusion(g.samples, g.width, g.length, slice), bits,
                       what + ", diffusion at " + std::to_string(slice));
        }
        // The window's half size and the contrast as the handle keeps them,
        // from the usual (15, 16 + second level) to ones beyond any sample.
        struct Window {
            // A half size of 255 is larger than any of these pages, so the window is cut off on
            // all four sides, and 40 does the same on most of them. A contrast of 300 is more than
            // two samples can differ by.
            int32_t half, contrast;
        } windows[] = {{15, 19}, {1, 1}, {3, 60}, {40, 5}, {2, 254}, {4, 300}, {255, 30}};
        for (const Window& w : windows) {
            Page bits(g.width, g.length, 1, 1, 0xFF);
            BinalizeParams text = Binalize(ip::kBinalizeText, 60);
            // Written directly instead of through CreateBinalizeHandle, so the half size and
            // contrast can be chosen freely, independent of the levels.
            text.library[0] = w.half;
            text.library[1] = w.contrast;
            // The wide path from callers whose stacks lie each way (i686).
            int32_t result = -1;
            // The answer is carried out of the lambda and checked afterwards, because an ASSERT
            // inside it would only leave the lambda and the test would go on.
            auto binalize = [&] { result = ipcore::BinalizeRectEx(&bits.desc, &gray.desc, &text); };
            // The assignment hands over the new value, so the offsets run 4, 8, 12, 0 and round
            // again.
            orvtest::RunWithStackOffset(offset = (offset + 4) % 16, binalize);
            ASSERT_EQ(ip::kOk, result);
            ExpectSame(ipref::Text(g.samples, g.width, g.length, 60, w.half, w.contrast), bits,
                       what + ", text, window " + std::to_string(w.half) + ", contrast " + std::to_string(w.contrast));
        }
    }
}

// The threshold packs 32 pixels a compare where the host allows, then 64 and
// 16 at a time, then one by one: lines whose ends fall in each of those steps.
TEST_P(BinalizePaths, ThresholdAsThePlainReferenceWhereLinesEndInEveryStep) {
    // 48 is three 16s; 80 is 64 + 16; 95 is 64 + 16 and 15 single pixels; 113 is 64 + 48 and 1;
    // 161 is two 64s, two 16s and 1; 2483 is thirty-eight 64s, three 16s and 3.
    const std::vector<GrayCase> pages = AwkwardGrayPages({48, 80, 95, 113, 161, 2483});
    for (size_t i = 0; i < pages.size(); ++i) {
        const GrayCase& g = pages[i];
        Page gray(g.width, g.length, 8, 1, 0x5A);
        for (int32_t y = 0; y < g.length; ++y)
            for (int32_t x = 0; x < g.width; ++x) gray.at(x, y) = g.samples[static_cast<size_t>(y) * g.width + x];
        for (int32_t slice : {1, 100, 128, 255}) {
            Page bits(g.width, g.length, 1, 1, 0xFF);
            BinalizeParams fixed = Binalize(ip::kBinalizeFixed, slice);
            ASSERT_EQ(ip::kOk, ipcore::BinalizeRectEx(&bits.desc, &gray.desc, &fixed));
            ExpectSame(ipref::Threshold(g.samples, g.width, g.length, slice), bits,
                       "page " + std::to_string(i) + " (" + std::to_string(g.width) + " x " +
                           std::to_string(g.length) + "), threshold at " + std::to_string(slice));
        }
    }
}

TEST(BinalizePixels, SliceLevelRisesWithTheLevel) {
    // Each slice is compared with the one before, so equal neighbours are allowed and only a fall
    // fails. The result must stay within 1 to 255, and the middle level must map to itself.
    int32_t previous = 0;
    for (int32_t level = 1; level <= 255; ++level) {
        const int32_t slice = ipcore::BrightnessToSlicelevel(level);
        ASSERT_GE(slice, previous) << level;
        ASSERT_GE(slice, 1);
        ASSERT_LE(slice, 255);
        previous = slice;
    }
    EXPECT_EQ(128, ipcore::BrightnessToSlicelevel(128));
}

TEST(BinaryFilterPixels, NotchesFilledAndBumpsCut) {
    // Filled are (4, 2) and (7, 2), with at least three black neighbours among the four; cut are
    // (8, 2), (7, 3) and (4, 5), with at least three white ones. (7, 3) goes although (7, 2) above
    // it is filled, so each pixel is judged by the source and not by results already written.
    Page source = Page::Bits({
        "..........",
        "..#####...",
        "..##.##.#.",
        "..######..",
        "..#####...",
        "....#.....",
        "..........",
    });
    Page dest(10, 7, 1, 1, 0xFF);
    const BinFilterParams notch{ip::kBinFilterSize, ip::kBinFilterNotch, {}};
    ASSERT_EQ(ip::kOk, ipcore::BinFilter(&dest.desc, &source.desc, &notch));
    EXPECT_EQ((std::vector<std::string>{
                  "..........",
                  "..#####...",
                  "..######..",
                  "..#####...",
                  "..#####...",
                  "..........",
                  "..........",
              }),
              dest.rows());
}

TEST(BinaryFilterPixels, KindleSpecksGrowWithTheLevel) {
    const std::vector<std::string> page = {
        "#.......................",
        "....##.......###........",
        "....##.......###........",
        ".............###........",
        "........................",
        "..####################..",
        "........................",
    };
    // Level 1 takes the single dot and leaves 4 + 9 + 20 = 33; level 2 also takes the 2 x 2 block,
    // leaving 29; level 3 also the 3 x 3 block, leaving 20. The rule is one line thick but 20 long
    // and must outlast even level 6.
    struct Case {
        int32_t level;
        int32_t black;  // what is left
    } cases[] = {{1, 4 + 9 + 20}, {2, 9 + 20}, {3, 20}, {6, 20}};
    for (const Case& c : cases) {
        Page source = Page::Bits(page);
        Page dest(24, 7, 1, 1);
        // The level travels inside the mode number, added to the base value, and not in a field of
        // its own.
        const BinFilterParams kindle{ip::kBinFilterSize, ip::kBinFilterKindle + c.level, {}};
        ASSERT_EQ(ip::kOk, ipcore::BinFilter(&dest.desc, &source.desc, &kindle));
        EXPECT_EQ(c.black, dest.blackCount()) << "level " << c.level;
        EXPECT_TRUE(dest.bit(2, 5) && dest.bit(21, 5)) << "a rule is no speck, level " << c.level;
    }
}

TEST(BinaryFilterPixels, EraseDotTakesDotsAndFillsPinholes) {
    // Two single dots in opposite corners and a 2 x 2 block must go, the pinhole at (8, 2) must
    // close, and the 5 x 3 block around it must keep its outline.
    Page source = Page::Bits({
        "#...........",
        "......#####.",
        "..##..##.##.",
        "..##..#####.",
        "............",
        "...........#",
    });
    Page dest(12, 6, 1, 1);
    const EraseDotParams dot{ip::kEraseDotSize, 1, 0};
    // Unlike the other entries here, success is 1 and not kOk, since 0 is this entry's answer to a
    // fault.
    EXPECT_EQ(1, ipcore::EraseDot(&dest.desc, &source.desc, &dot)) << "non-zero on success";
    EXPECT_EQ((std::vector<std::string>{
                  "............",
                  "......#####.",
                  "......#####.",
                  "......#####.",
                  "............",
                  "............",
              }),
              dest.rows());
}

TEST(BinaryFilterPixels, EveryRuleAsThePlainReferenceOnAwkwardPages) {
    const std::vector<ipref::BitPage> pages = AwkwardBitPages();
    for (size_t i = 0; i < pages.size(); ++i) {
        const ipref::BitPage& p = pages[i];
        const std::string what = "page " + std::to_string(i) + " (" + std::to_string(p.width) + " x " +
                                 std::to_string(p.length) + ")";
        // One source serves all eight calls below while the reference works from p, so an entry
        // that altered its source could spoil the comparisons after it.
        Page source = PackedWithDirtyPadding(p);
        {
            Page dest(p.width, p.length, 1, 1, 0xFF);
            const BinFilterParams notch{ip::kBinFilterSize, ip::kBinFilterNotch, {}};
            ASSERT_EQ(ip::kOk, ipcore::BinFilter(&dest.desc, &source.desc, &notch));
            ExpectSame(ipref::Notches(p), dest, what + ", notches");
        }
        for (int32_t level = 1; level <= 6; ++level) {
            Page dest(p.width, p.length, 1, 1, 0xFF);
            const BinFilterParams kindle{ip::kBinFilterSize, ip::kBinFilterKindle + level, {}};
            ASSERT_EQ(ip::kOk, ipcore::BinFilter(&dest.desc, &source.desc, &kindle));
            ExpectSame(ipref::Specks(p, level), dest, what + ", specks level " + std::to_string(level));
        }
        {
            Page dest(p.width, p.length, 1, 1, 0xFF);
            const EraseDotParams dot{ip::kEraseDotSize, 1, 0};
            ASSERT_EQ(1, ipcore::EraseDot(&dest.desc, &source.desc, &dot));
            ExpectSame(ipref::Dots(p), dest, what + ", dots");
        }
    }
}

// The resolutions stay at 300 and 200 whatever sizes are passed. The tests take the scale from the
// widths and lengths: 40 lines to 20 is 2 to 1 here.
ReduceMoireInfo MoireInfo(int32_t command, int32_t sw, int32_t sl, int32_t dw, int32_t dl) {
    ReduceMoireInfo info{};
    info.size = ip::kReduceMoireSize;
    info.command = command;
    info.dest_xres = info.dest_yres = 200;
    info.source_xres = info.source_yres = 300;
    info.dest_width = dw;
    info.dest_length = dl;
    info.source_width = sw;
    info.source_length = sl;
    return info;
}

// The page's samples without padding, for the plain rule.
std::vector<uint8_t> ReferenceMoire(Page& source, int32_t dw, int32_t dl) {
    // Takes width * spp bytes of each line and leaves the padding out, since the reference expects
    // samples packed without gaps.
    std::vector<uint8_t> samples;
    for (int32_t y = 0; y < source.desc.length; ++y)
        samples.insert(samples.end(), source.line(y), source.line(y) + source.desc.width * source.desc.spp);
    return ipref::Moire(samples, source.desc.width, source.desc.length, source.desc.spp, dw, dl);
}

// Each vector path the processor offers gives the plain rule's bytes.
class MoirePaths : public orvtest::EveryVectorPath {};
ORV_EVERY_VECTOR_PATH(MoirePaths);

TEST_P(MoirePaths, WholePagesAsThePlainReferenceOnAwkwardSizes) {
    struct Case {
        int32_t sw, sl, dw, dl;
    } cases[] = {{1, 1, 1, 1}, {3, 1, 2, 1}, {1, 5, 1, 3}, {7, 5, 5, 3}, {17, 9, 11, 6},
                 {33, 12, 22, 8}, {40, 7, 13, 7}, {16, 16, 16, 16}, {9, 4, 6, 3},
                 // Up to two source pixels a destination pixel (enlarging), up to
                 // three (300 to 200 dpi, not an exact ratio), one column, one row.
                 {5, 4, 13, 9}, {62, 6, 41, 4}, {1, 9, 1, 4}, {29, 1, 19, 1},
                 // Lines long enough for several of the vector steps and their
                 // ends: 3 to 2 exactly and not, 2 to 1, about 3 to 1 and 5 to 1
                 // (wider taps), enlarging.
                 {300, 7, 200, 5}, {251, 5, 167, 4}, {130, 4, 65, 3}, {97, 3, 31, 2}, {200, 3, 39, 2},
                 {40, 3, 97, 5}};
    // There are 19 cases, not a multiple of the four offsets, so each case has a different stack
    // offset with three samples than it had with one.
    unsigned offset = 0;  // of the caller's stack (i686), case after case
    for (int32_t spp : {1, 3})
        for (const Case& c : cases) {
            Page source(c.sw, c.sl, 8, spp);
            // Seeded from the size alone, so a case has the same noise wherever it stands in the
            // list and can be rerun by itself.
            uint32_t seed = static_cast<uint32_t>(c.sw * 131 + c.sl);
            for (int32_t y = 0; y < c.sl; ++y)
                for (int32_t i = 0; i < c.sw * spp; ++i) {
                    // Unsigned arithmetic wraps at 32 bits by definition. The sample is taken from
                    // bits 16 to 23 because the lowest bits of such a generator repeat after very
                    // few steps.
                    seed = seed * 1103515245u + 12345u;
                    source.line(y)[i] = static_cast<uint8_t>(seed >> 16);
                }
            Page dest(c.dw, c.dl, 8, spp);
            // Only size and command are set. The sizes in info stay 0, so for a whole page the
            // scale has to come from the two descriptors.
            ReduceMoireInfo info{};
            info.size = ip::kReduceMoireSize;
            info.command = ip::kMoireWholePage;
            int32_t result = -1;
            auto reduce = [&] { result = ipcore::ReduceMoire(&dest.desc, &source.desc, &info); };
            orvtest::RunWithStackOffset(offset = (offset + 4) % 16, reduce);
            ASSERT_EQ(ip::kOk, result);
            std::vector<uint8_t> got;
            for (int32_t y = 0; y < c.dl; ++y) got.insert(got.end(), dest.line(y), dest.line(y) + c.dw * spp);
            EXPECT_EQ(ReferenceMoire(source, c.dw, c.dl), got)
                << c.sw << " x " << c.sl << " to " << c.dw << " x " << c.dl << ", " << spp << " samples";
        }
}

TEST(MoirePixels, ScreensBecomeTheirMeanGrayAndFlatStaysFlat) {
    struct Case {
        const char* what;
        uint8_t a, b;  // checkerboard of two values
        int32_t low, high;
    } cases[] = {{"flat 200", 200, 200, 200, 200}, {"screen of 0 and 255", 0, 255, 126, 129},
                 {"screen of 100 and 140", 100, 140, 119, 121}};
    for (const Case& c : cases) {
        Page source(30, 30, 8, 1);
        // The checkerboard averages (0 + 255) / 2 = 127.5 and (100 + 140) / 2 = 120, and the
        // limits allow a step or so around that. A flat page has no such margin and must stay
        // exactly 200.
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 30; ++x) source.at(x, y) = (x + y) % 2 ? c.b : c.a;
        // The fill of 7 is below every lower limit, so an inner pixel that is never written fails.
        // The outermost ring is left unchecked.
        Page dest(20, 20, 8, 1, 7);
        ReduceMoireInfo info = MoireInfo(ip::kMoireWholePage, 30, 30, 20, 20);
        ASSERT_EQ(ip::kOk, ipcore::ReduceMoire(&dest.desc, &source.desc, &info)) << c.what;
        for (int32_t y = 1; y < 19; ++y)
            for (int32_t x = 1; x < 19; ++x) {
                EXPECT_GE(dest.at(x, y), c.low) << c.what << " at " << x << "," << y;
                EXPECT_LE(dest.at(x, y), c.high) << c.what << " at " << x << "," << y;
            }
    }
}

TEST(MoirePixels, AreaResamplingKeepsEdgesWhereTheyFall) {
    // Left half black, right half white, 300 to 150 dpi: the edge pixel of
    // the result is between, the rest stays near black and white.
    Page source(40, 8, 8, 1, 255);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 20; ++x) source.at(x, y) = 0;
    Page dest(20, 4, 8, 1);
    ReduceMoireInfo info = MoireInfo(ip::kMoireWholePage, 40, 8, 20, 4);
    ASSERT_EQ(ip::kOk, ipcore::ReduceMoire(&dest.desc, &source.desc, &info));
    EXPECT_LE(dest.at(5, 2), 5);
    EXPECT_GE(dest.at(15, 2), 250);
    // At 2 to 1, pixel 9 lies over source columns 18 and 19, both black, and pixel 10 over 20 and
    // 21, both white. That neither is pure shows that the weights reach past a pixel's own two
    // columns.
    EXPECT_GT(dest.at(9, 2), 5);
    EXPECT_LT(dest.at(10, 2), 250);
}

// A colour page with some structure in every channel.
Page Pattern(int32_t width, int32_t length) {
    // The three channels differ by 71 at each point, so swapped or mixed channels change the
    // result.
    Page p(width, length, 8, 3);
    for (int32_t y = 0; y < length; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t c = 0; c < 3; ++c) p.at(x, y, c) = static_cast<uint8_t>((x * 29 + y * 13 + c * 71) % 256);
    return p;
}

TEST_P(MoirePaths, BandsGiveTheWholePageResult) {
    // Neither 37 to 25 nor 50 to 33 is a whole ratio, so band edges fall at changing positions
    // between destination lines. The bands of each plan must add up to the 50 source lines.
    const int32_t sw = 37, sl = 50, dw = 25, dl = 33;
    Page page = Pattern(sw, sl);
    Page whole(dw, dl, 8, 3);
    ReduceMoireInfo wholeInfo = MoireInfo(ip::kMoireWholePage, sw, sl, dw, dl);
    ASSERT_EQ(ip::kOk, ipcore::ReduceMoire(&whole.desc, &page.desc, &wholeInfo));

    struct Plan {
        const char* what;
        std::vector<int32_t> bands;
        bool lastBandAtTheEnd;  // the last band comes with command 3
    } plans[] = {{"bands of 10, end without a band", {10, 10, 10, 10, 10}, false},
                 {"uneven bands, last with the end", {1, 7, 13, 2, 27}, true},
                 {"one band", {50}, false}};
    for (const Plan& plan : plans) {
        ReduceMoireInfo info = MoireInfo(ip::kMoireSetUp, sw, sl, dw, dl);
        // Set-up takes no images; it prepares the state that the later band calls use through the
        // same info. Each plan sets up and releases its own.
        ASSERT_EQ(ip::kOk, ipcore::ReduceMoire(nullptr, nullptr, &info));
        ASSERT_NE(0, info.allocated) << "something to release";
        std::vector<uint8_t> got;
        int32_t first = 0;
        for (size_t i = 0; i < plan.bands.size(); ++i) {
            const int32_t lines = plan.bands[i];
            const bool last = i + 1 == plan.bands.size();
            Page band(sw, lines, 8, 3);
            for (int32_t y = 0; y < lines; ++y)
                std::copy(page.line(first + y), page.line(first + y) + page.desc.sync, band.line(y));
            // Room for the band's share of lines plus a margin: 10 lines give 10 * 33 / 50 + 5 =
            // 11. A last band also needs room for the lines held from before, and held_lines is
            // read here before the call changes it.
            Page dest(dw, lines * dl / sl + 5 + (last ? info.held_lines : 0), 8, 3);
            // The first band's command wins even when that band is also the last, so a plan of one
            // band needs the separate end call and must leave lastBandAtTheEnd false.
            info.command = i == 0 ? ip::kMoireFirstBand
                                  : (last && plan.lastBandAtTheEnd ? ip::kMoireEndOfPage : ip::kMoireLaterBand);
            ASSERT_EQ(ip::kOk, ipcore::ReduceMoire(&dest.desc, &band.desc, &info)) << plan.what << " band " << i;
            // The call sets dest.desc.length to the lines it really wrote, so only that part of
            // the buffer is kept; the spare lines behind it would break the comparison with the
            // whole page.
            got.insert(got.end(), dest.bytes.begin(), dest.bytes.begin() + dest.desc.length * dest.desc.sync);
            first += lines;
        }
        if (!plan.lastBandAtTheEnd) {
            EXPECT_GT(info.held_lines, 0) << plan.what << ": lines held for the end";
            Page dest(dw, info.held_lines + 10, 8, 3);
            // An end without a band still passes a source descriptor, with its size filled in and
            // no lines or data. This call writes out the lines that were waiting for more source.
            IPImageDesc none{};
            none.size = ip::kImageDescSize;
            info.command = ip::kMoireEndOfPage;
            ASSERT_EQ(ip::kOk, ipcore::ReduceMoire(&dest.desc, &none, &info)) << plan.what;
            EXPECT_LE(dest.desc.length, info.held_lines + 10);
            got.insert(got.end(), dest.bytes.begin(), dest.bytes.begin() + dest.desc.length * dest.desc.sync);
        }
        EXPECT_EQ(0, info.held_lines) << plan.what << ": nothing held after the end";
        // Compares whole lines, including the one padding byte after 75 sample bytes; both sides
        // start from buffers filled with 0.
        EXPECT_EQ(whole.bytes, got) << plan.what;
        info.command = ip::kMoireRelease;
        ASSERT_EQ(ip::kOk, ipcore::ReduceMoire(nullptr, nullptr, &info));
        EXPECT_EQ(0, info.allocated);
    }
}

TEST(MoirePixels, BandFaults) {
    Page band(40, 10, 8, 1);
    Page dest(20, 10, 8, 1);
    ReduceMoireInfo info = MoireInfo(ip::kMoireSetUp, 40, 40, 20, 20);
    ASSERT_EQ(ip::kOk, ipcore::ReduceMoire(nullptr, nullptr, &info));
    // Set-up has been done, but a later band has no earlier lines to join on to. The refusal
    // leaves the state usable, as the first band below still succeeds with it.
    info.command = ip::kMoireLaterBand;
    EXPECT_EQ(ip::kErrParameter, ipcore::ReduceMoire(&dest.desc, &band.desc, &info)) << "a later band before a first";
    // One line too few for what this band yields. The same first band then goes through with a
    // larger destination, so the refused call must not have used up any lines.
    Page tiny(20, 3, 8, 1);
    info.command = ip::kMoireFirstBand;
    EXPECT_EQ(ip::kErrGeometry, ipcore::ReduceMoire(&tiny.desc, &band.desc, &info)) << "4 lines into 3";
    ASSERT_EQ(ip::kOk, ipcore::ReduceMoire(&dest.desc, &band.desc, &info));
    // Ten lines at 2 to 1 would make five, but the fifth also needs source lines from the next
    // band and is held. The call has shortened dest to 4 lines, hence the fresh dest2 for the
    // calls after it.
    EXPECT_EQ(4, dest.desc.length) << "10 lines at 2:1, the last held";
    Page wider(41, 10, 8, 1);
    Page dest2(20, 10, 8, 1);
    info.command = ip::kMoireLaterBand;
    EXPECT_EQ(ip::kErrGeometry, ipcore::ReduceMoire(&dest2.desc, &wider.desc, &info)) << "another width";
    // The copy is taken before the release, which clears allocated only in info. The copy still
    // carries the old value and must be refused, not followed.
    ReduceMoireInfo stale = info;
    info.command = ip::kMoireRelease;
    ASSERT_EQ(ip::kOk, ipcore::ReduceMoire(nullptr, nullptr, &info));
    stale.command = ip::kMoireLaterBand;
    EXPECT_EQ(ip::kErrParameter, ipcore::ReduceMoire(&dest2.desc, &band.desc, &stale)) << "a released state";
}

TEST(ResolutionDetection, SmallTextAsksForMoreDots) {
    // The names convert lines at 300 dpi to height: 20 / 300 * 25.4 = 1.7 mm, 40 gives 3.4 mm and
    // 71 gives 6 mm. A page without text gets 200, the same answer as text of middle size.
    struct Case {
        const char* what;
        int32_t textLines;  // height of each text line, lines at 300 dpi
        int32_t expected;
    } cases[] = {{"1.7 mm text", 20, 300}, {"3.4 mm text", 40, 200}, {"6 mm text", 71, 150}, {"no text", 0, 200}};
    for (const Case& c : cases) {
        Page page(200, 600, 8, 1, 240);
        // Each text line is followed by a gap of its own height. The test for textLines > 0 also
        // ends the loop for the empty page, where the step would be 0 and top would never move on.
        for (int32_t top = 20; c.textLines > 0 && top + c.textLines < 600; top += 2 * c.textLines)
            for (int32_t y = top; y < top + c.textLines; ++y)
                for (int32_t x = 10; x < 190; x += 7) page.at(x, y) = page.at(x + 1, y) = 20;
        DetectResolutionParams params{};
        params.size = ip::kDetectResolutionSize;
        ASSERT_EQ(ip::kOk, ipcore::DetectResolution(&page.desc, &params)) << c.what;
        EXPECT_EQ(c.expected, params.detected) << c.what;
    }
}

TEST(ResolutionDetection, OneBitAndColourPagesToo) {
    Page bits(64, 300, 1, 1);
    Page colour(64, 300, 8, 3, 250);
    // Text 20 lines high at 300 dpi, the height for which the gray page above also expects 300, so
    // all three pixel formats must agree.
    for (int32_t top = 10; top + 20 < 300; top += 40)
        for (int32_t y = top; y < top + 20; ++y)
            for (int32_t x = 4; x < 60; x += 3) {
                bits.setBit(x, y);
                colour.at(x, y, 0) = colour.at(x, y, 1) = colour.at(x, y, 2) = 10;
            }
    for (Page* p : {&bits, &colour}) {
        DetectResolutionParams params{};
        params.size = ip::kDetectResolutionSize;
        ASSERT_EQ(ip::kOk, ipcore::DetectResolution(&p->desc, &params));
        EXPECT_EQ(300, params.detected);
    }
    // Without a vertical resolution a height in lines cannot be turned into a real size. The
    // horizontal one is still 300 and must not be used in its place.
    colour.desc.yres = 0;
    DetectResolutionParams params{};
    params.size = ip::kDetectResolutionSize;
    EXPECT_EQ(ip::kErrParameter, ipcore::DetectResolution(&colour.desc, &params)) << "no vertical resolution";
}

}  // namespace
