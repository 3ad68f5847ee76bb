// The pixel work of GammaFuncEx, DetectWidth, RotateImage and
// DetectColorMode on small generated pages: expected results come from how
// the pages were drawn (tables, rectangles, known angles measured by the
// skew samples' exhaustive meter).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "IpEntries.h"
#include "RotatePixels.h"
#include "SkewMeter.h"
#include "TextPage.h"
#include "VectorPaths.h"
#include "orv/OrvIpApi.h"

using namespace orv;

namespace {

// The descriptor's data pointer aims into the page's own vector. Returning or moving a Page keeps
// the heap buffer, so the pointer holds, but a copied Page would still describe the source page's
// pixels. Replacing the bytes means setting the pointer again, as FromGray does.
struct Page {
    std::vector<uint8_t> bytes;
    IPImageDesc desc{};
};

// Builds a page whose rows end in spare bytes, so that a routine which takes the row step for the
// pixel width shows up. The whole buffer gets the fill, padding included. The descriptor is
// complete enough to go straight to the entries under test.
Page Blank(int32_t bpp, int32_t width, int32_t length, uint8_t fill, int32_t padding = 3) {
    Page page;
    // Pixel bits are rounded up to whole bytes before the padding is added: 5 pixels of 24 bits
    // give 15 + 3 = 18 bytes a row, 301 pixels of 24 bits give 906.
    const int32_t sync = (width * bpp + 7) / 8 + padding;
    page.bytes.assign(static_cast<size_t>(sync) * length, fill);
    page.desc.size = ip::kImageDescSize;
    page.desc.data = page.bytes.data();
    page.desc.width = width;
    page.desc.length = length;
    page.desc.sync = sync;
    page.desc.data_size = sync * length;
    page.desc.bps = bpp == 1 ? 1 : 8;
    page.desc.spp = bpp == 24 ? 3 : 1;
    page.desc.xres = page.desc.yres = 200;
    return page;
}

// Gives the byte that holds a pixel. On a 1-bit page eight pixels share it, so the caller still
// has to pick the bit with 0x80 >> (x & 7). An x equal to the width gives the first padding byte
// when pixels are whole bytes.
uint8_t* At(Page& page, int32_t x, int32_t y) {
    return page.bytes.data() + static_cast<size_t>(y) * page.desc.sync + x * page.desc.bps * page.desc.spp / 8;
}

TEST(IpPixels, GammaTablesPerChannelAndPaddingUntouched) {
    uint8_t inverse[256], plus[256], half[256];
    for (int i = 0; i < 256; ++i) {
        inverse[i] = static_cast<uint8_t>(255 - i);
        // The cast wraps the last entry, 255 + 1, to 0. The pages here hold only 100, so that
        // entry is not reached.
        plus[i] = static_cast<uint8_t>(i + 1);
        half[i] = static_cast<uint8_t>(i / 2);
    }
    struct Case {
        int32_t bpp;
        // A null entry is passed on as it stands, which puts the fallback to table 0 under test.
        const uint8_t* tables[3];
        uint8_t expected[3];  // for a pixel of 100 in every sample
    };
    const Case cases[] = {
        {8, {inverse, nullptr, nullptr}, {155, 155, 155}},
        {24, {inverse, plus, half}, {155, 101, 50}},
        {24, {inverse, nullptr, half}, {155, 155, 50}},  // a null table takes table 0
        {24, {plus, nullptr, nullptr}, {101, 101, 101}},
    };
    for (const Case& c : cases) {
        Page page = Blank(c.bpp, 5, 3, 100);
        // The padding gets a value other than the pixels' 100, and none of the tables' results for
        // 100 equals it, so a row mapped too far is seen.
        for (int32_t y = 0; y < 3; ++y) memset(At(page, 5, y), 0xA5, 3);  // padding
        GammaParams params{ip::kGammaSize, {c.tables[0], c.tables[1], c.tables[2]}};
        // Source and destination are the same descriptor: the mapping has to work in place.
        ASSERT_EQ(ip::kOk, ipcore::GammaFuncEx(&page.desc, &page.desc, &params));
        for (int32_t y = 0; y < 3; ++y) {
            for (int32_t x = 0; x < 5; ++x)
                for (int k = 0; k < page.desc.spp; ++k) EXPECT_EQ(c.expected[k], At(page, x, y)[k]) << c.bpp;
            for (int i = 0; i < 3; ++i) EXPECT_EQ(0xA5, At(page, 5, y)[i]) << "padding";
        }
    }
    // One-bit pages are refused, and the refusal must come before a byte is changed.
    Page binary = Blank(1, 16, 2, 0x5A);
    GammaParams params{ip::kGammaSize, {inverse, nullptr, nullptr}};
    EXPECT_EQ(ip::kErrNotSupported, ipcore::GammaFuncEx(&binary.desc, &binary.desc, &params));
    EXPECT_EQ(0x5A, binary.bytes[0]);
}

// A light sheet with some dark text marks on a dark backing.
Page Sheet(int32_t bpp, int32_t left, int32_t top, int32_t width, int32_t length) {
    const bool binary = bpp == 1;
    Page page = Blank(bpp, 160, 120, binary ? 0xFF : 25);  // 1 bit: set bits are black
    for (int32_t y = top; y < top + length; ++y)
        for (int32_t x = left; x < left + width; ++x) {
            // Marks lie on every tenth row, starting at the sixth, four columns out of each seven,
            // and stay more than 8 pixels from the sheet's left side. With left = 20 and width =
            // 100 they can fall on columns 29 to 111, so the sheet's side edges are plain paper.
            const bool mark = (y - top) % 10 == 5 && (x - left) % 7 < 4 && x > left + 8 && x < left + width - 8;
            uint8_t* p = At(page, x, y);
            if (binary) {
                // The backing starts as all ones, which is black, so paper is made by clearing
                // bits and a mark by leaving its bit set.
                const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
                *p = mark ? (*p | bit) : (*p & ~bit);
            } else {
                memset(p, mark ? 30 : 235, static_cast<size_t>(bpp / 8));
            }
        }
    return page;
}

// The wide path keeps vectors on the stack: it realigns a 32-bit Windows
// caller's stack of 4-byte alignment itself (i686 under Wine).
TEST(GammaWidePath, SameBytesWhateverTheStacksAlignment) {
    // The limit below can only hold the code to a level the processor has, so without AVX2 there
    // is nothing to test.
    if (orv::vectors::Offered() < orv::vectors::Level::Avx2) GTEST_SKIP() << "no AVX2 on this processor";
    const orv::vectors::ScopedLimit wide(orv::vectors::Level::Avx2);
    uint8_t table[256];
    // 37 is odd, so the table is a permutation of the 256 values: two different samples cannot map
    // to the same result and hide a mistake.
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>((i * 37 + 11) % 256);
    for (unsigned offset : {0u, 4u, 8u, 12u}) {
        // A row has 903 sample bytes, 28 blocks of 32 and 7 over, so the end of a row that does
        // not fill a whole vector is covered too.
        Page page = Blank(24, 301, 4, 0);
        for (size_t i = 0; i < page.bytes.size(); ++i) page.bytes[i] = static_cast<uint8_t>(i * 7 + offset);
        // Worked out sample by sample from a copy of the whole buffer. The padding keeps its
        // generated bytes there, so the comparison at the end also catches writes past a row's
        // samples.
        std::vector<uint8_t> expected = page.bytes;
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t i = 0; i < 301 * 3; ++i) {
                uint8_t& sample = expected[static_cast<size_t>(y) * page.desc.sync + i];
                sample = table[sample];
            }
        GammaParams params{ip::kGammaSize, {table, nullptr, nullptr}};
        int32_t result = -1;
        auto map = [&] { result = ipcore::GammaFuncEx(&page.desc, &page.desc, &params); };
        // The call is wrapped in a lambda so that it runs on the shifted stack, while the result
        // and the page stay in this frame and are checked after the return.
        orvtest::RunWithStackOffset(offset, map);
        EXPECT_EQ(ip::kOk, result);
        EXPECT_EQ(expected, page.bytes) << "stack offset " << offset;
    }
}

TEST(IpPixels, DetectWidthFindsTheSheet) {
    // Left, top, width and length. The second sheet fills the page and has no backing around it;
    // the last leaves a single column and a single row of backing at the right and bottom. Left
    // edges of 20, 57 and 100 fall inside a byte on 1-bit pages.
    const int32_t areas[][4] = {{20, 10, 100, 90}, {0, 0, 160, 120}, {57, 33, 60, 40}, {100, 2, 59, 117}};
    for (int32_t bpp : {1, 8, 24}) {
        for (const auto& a : areas) {
            Page page = Sheet(bpp, a[0], a[1], a[2], a[3]);
            DetectWidthParams params{};
            params.size = ip::kDetectWidthSize;
            params.slice = 50;
            ASSERT_NE(0, ipcore::DetectWidth(&page.desc, &params)) << bpp;
            EXPECT_NEAR(a[0], params.x, 2) << bpp;
            EXPECT_NEAR(a[1], params.y, 2) << bpp;
            EXPECT_NEAR(a[2], params.width, 2) << bpp;
            EXPECT_NEAR(a[3], params.length, 2) << bpp;
        }
        // The white wedges a page straightened within its frame leaves along
        // the frame's edges stay out of the area.
        Page wedged = Sheet(bpp, 30, 25, 100, 70);
        // The wedge is 160 pixels wide on row 0 and 13 narrower on each row down, 17 on row 11.
        // Rows 12 to 24 stay backing, so it does not touch the sheet that starts at row 25.
        // Counted as paper, it would pull the top up to 0.
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = 0; x < 160 - y * 13; ++x) {
                uint8_t* p = At(wedged, x, y);
                if (bpp == 1)
                    *p = static_cast<uint8_t>(*p & ~(0x80 >> (x & 7)));
                else
                    memset(p, 255, static_cast<size_t>(bpp / 8));
            }
        DetectWidthParams wedgeParams{};
        wedgeParams.size = ip::kDetectWidthSize;
        wedgeParams.slice = 50;
        ASSERT_NE(0, ipcore::DetectWidth(&wedged.desc, &wedgeParams));
        EXPECT_NEAR(25, wedgeParams.y, 2) << bpp;
        EXPECT_NEAR(70, wedgeParams.length, 2) << bpp;
        EXPECT_NEAR(30, wedgeParams.x, 2) << bpp;

        Page dark = Blank(bpp, 40, 30, bpp == 1 ? 0xFF : 25);
        DetectWidthParams params{};
        params.size = ip::kDetectWidthSize;
        params.slice = 50;
        EXPECT_EQ(0, ipcore::DetectWidth(&dark.desc, &params)) << "nothing brighter than the slice";
        // The backing of 25 lies under the slice of 50 but over 20, so the gray and colour pages
        // turn into paper as a whole. A 1-bit page of set bits is black at either slice and still
        // gives 0.
        params.slice = 20;
        EXPECT_EQ(bpp == 1 ? 0 : 1, ipcore::DetectWidth(&dark.desc, &params)) << "a lower slice takes it as paper";
    }
}

// A 24-bit page drawn by a function of the position.
template <typename Draw>
Page Drawn(Draw draw) {
    Page page = Blank(24, 120, 90, 255);
    for (int32_t y = 0; y < 90; ++y)
        for (int32_t x = 0; x < 120; ++x) draw(x, y, At(page, x, y));
    return page;
}

TEST(IpPixels, DetectColorModeTellsColourGrayAndText) {
    // The three samples run differently over the page: the corner pixel is 60, 200, 90, far from
    // gray.
    const Page colourPhoto = Drawn([](int32_t x, int32_t y, uint8_t* p) {
        p[0] = static_cast<uint8_t>(60 + x);
        p[1] = static_cast<uint8_t>(200 - y);
        p[2] = static_cast<uint8_t>(90 + (x + y) % 60);
    });
    // Equal samples in each pixel, with levels running through 40 to 219, so many pixels lie
    // between the low and high slices of 60 and 200.
    const Page grayPhoto = Drawn([](int32_t x, int32_t y, uint8_t* p) {
        memset(p, static_cast<uint8_t>(40 + (x + y) % 180), 3);
    });
    // Only the levels 10 and 250 occur, both outside the slices of 60 and 200: nothing here looks
    // like a halftone.
    const Page text = Drawn([](int32_t x, int32_t y, uint8_t* p) {
        memset(p, y % 12 < 3 && x % 9 < 6 ? 10 : 250, 3);
    });
    struct Case {
        const char* name;
        const Page* page;
        int32_t mode;
        int32_t result;
    };
    // The same page can get different answers, because the mode limits which ones are allowed: the
    // gray photo comes out as gray in the first mode and as 0x1 where gray is not offered.
    const Case cases[] = {
        {"colour photo", &colourPhoto, ip::kDetectColourGrayBinary, ip::kPageColour},
        {"gray photo", &grayPhoto, ip::kDetectColourGrayBinary, ip::kPageGray},
        {"text", &text, ip::kDetectColourGrayBinary, 0x1},
        {"gray photo, no gray allowed", &grayPhoto, ip::kDetectColour, 0x1},
        {"text, no black-and-white allowed", &text, ip::kDetectColourGray, ip::kPageGray},
        {"colour photo, colour or binary", &colourPhoto, ip::kDetectColour, ip::kPageColour},
    };
    // Both table states have to give the same answers. The records are built anew for each case,
    // so nothing a call writes into them can reach the next one.
    for (bool builtTable : {false, true}) {
        for (const Case& c : cases) {
            ColorJudgeParams colour{};
            colour.size = ip::kColorJudgeSize;
            colour.table_state = builtTable ? 3 : 2;
            for (int i = 0; i < 256; ++i) colour.thresholds[i] = static_cast<uint8_t>(i / 4);
            colour.level1 = colour.level2 = 4;
            GrayJudgeParams gray{};
            gray.size = ip::kGrayJudgeSize;
            gray.slice = 135;
            gray.level2 = 2;
            gray.low_slice = 60;
            gray.high_slice = 200;
            // The gray record goes along only in the mode that tells all three kinds apart; the
            // other modes must manage with a null pointer.
            DetectColorModeParams params{ip::kDetectColorModeSize, c.mode, 0, &colour,
                                         c.mode == ip::kDetectColourGrayBinary ? &gray : nullptr};
            // The entry takes a descriptor it may change, while the pages are const and shared by
            // several cases. The copy still points to the page's own pixels.
            IPImageDesc desc = c.page->desc;
            ASSERT_EQ(ip::kOk, ipcore::DetectColorMode(&desc, &params)) << c.name;
            EXPECT_EQ(c.result, params.result) << c.name << (builtTable ? ", table" : ", no table");
        }
    }
}

// Lines of a gray text page as 1 bit (1 = black), 8 or 24 bits.
Page FromGray(const skew::samples::GrayPage& gray, int32_t bpp) {
    // No padding: the row step is the bare pixel width, and the sample helpers below fill the
    // buffer by that same step.
    Page page = Blank(bpp, gray.width, gray.length, 0, 0);
    if (bpp == 1)
        page.bytes = skew::samples::ToOneBit(gray, page.desc.sync, true);
    else if (bpp == 24)
        page.bytes = skew::samples::ToColour(gray, page.desc.sync);
    else
        page.bytes = skew::samples::ToEightBit(gray, page.desc.sync);
    // The assignment replaced the vector's buffer, so the pointer set by Blank is stale and has to
    // be taken again.
    page.desc.data = page.bytes.data();
    return page;
}

// Fills a record for turning a page into a destination of the given shape. The record points to
// the extension and the extension to the data, both owned by the caller, so they must outlive the
// call that uses the record.
RotateImageParams RotateRecord(const IPImageDesc& dest, RotateImageExtension* extension,
                               RotateImageExtensionData* data) {
    *data = {ip::kRotateExtensionSize, {0, 128, 128, 0, 0}};
    *extension = {ip::kRotateExtensionSize, data, {}};
    RotateImageParams params{};
    params.size = ip::kRotateImageSize;
    params.dest_length = params.dest_length2 = params.dest_length3 = dest.length;
    params.dest_width = params.dest_width2 = params.dest_width3 = dest.width;
    // Taken from the destination, so the record suits only a source of the same width, as in both
    // tests here.
    params.source_width = dest.width;
    params.dest_bpp = dest.bps * dest.spp;
    params.flag61 = params.flag80 = 1;
    params.option92 = 7;
    params.extension = extension;
    for (int32_t& s : params.scale) s = 1000;
    return params;
}

struct TurnedPage {
    double degrees;
    int32_t bpp;
};

// Inside the tests this name means the fixture, so the function under test has to be called with
// its ipcore namespace.
class RotateImage : public testing::TestWithParam<TurnedPage> {};

TEST_P(RotateImage, StraightensATurnedPage) {
    skew::samples::TextPageShape shape;
    shape.widthInches = 3.0;
    shape.lengthInches = 2.4;
    shape.dpi = 200;
    const auto [degrees, bpp] = GetParam();
    const Page source = FromGray(skew::samples::TextPage(shape, degrees), bpp);
    // Same size as the source, without padding, and zeroed, so the ink measured below comes from
    // what the call wrote.
    Page dest = Blank(bpp, source.desc.width, source.desc.length, 0, 0);
    RotateImageExtension extension;
    RotateImageExtensionData data;
    const RotateImageParams params = RotateRecord(dest.desc, &extension, &data);
    IPImageDesc sourceDesc = source.desc;
    ASSERT_EQ(ip::kOk, ipcore::RotateImage(&sourceDesc, &dest.desc, &params));
    const auto ink =
        skew::samples::InkOf(dest.bytes.data(), dest.desc.width, dest.desc.length, dest.desc.sync, bpp, true);
    // The angle left over is measured on the result itself, not read from the call: a page turned
    // by 7 degrees must end within 0.06 of level.
    EXPECT_LT(std::fabs(skew::samples::MeasureSkew(ink, -0.3, 0.3)), 0.06);
}

// Named by bits and angle (Bits8_minus7_0degrees).
INSTANTIATE_TEST_SUITE_P(IpPixels, RotateImage,
                         testing::Values(TurnedPage{-7, 8}, TurnedPage{-2.5, 1}, TurnedPage{0.4, 24}, TurnedPage{4, 1},
                                         TurnedPage{7, 8}),
                         [](const testing::TestParamInfo<TurnedPage>& info) {
                             const double d = info.param.degrees;
                             // Test names may hold only letters, digits and underscores, so sign
                             // and decimal point are spelled out. For -2.5 the rounded tenths are
                             // 25, which gives _minus2_5degrees.
                             const int tenths = int(std::lround(std::fabs(d) * 10));
                             return "Bits" + std::to_string(info.param.bpp) + (d < 0 ? "_minus" : "_") +
                                    std::to_string(tenths / 10) + "_" + std::to_string(tenths % 10) + "degrees";
                         });

TEST(IpPixels, RotateImageCopiesABlankPage) {
    // A blank page gives nothing to measure: a positive answer, the
    // destination a whole copy.
    const Page blank = Blank(8, 200, 150, 240, 0);
    // Starts at 0 against the source's 240, so equal buffers prove that the copy was made. Without
    // padding, the comparison covers pixels alone.
    Page dest = Blank(8, 200, 150, 0, 0);
    RotateImageExtension extension;
    RotateImageExtensionData data;
    const RotateImageParams params = RotateRecord(dest.desc, &extension, &data);
    IPImageDesc sourceDesc = blank.desc;
    EXPECT_EQ(ipcore::kRotateNothingToMeasure, ipcore::RotateImage(&sourceDesc, &dest.desc, &params));
    EXPECT_EQ(blank.bytes, dest.bytes);
}

}  // namespace
