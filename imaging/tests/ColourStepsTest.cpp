// The colour steps on small 24-bit pages (pixels worked out by hand), and
// page-type detection with the recording orvip.dll: the records it passes
// and the store keys it leaves.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "ColorToGray.h"
#include "DetectPageType2.h"
#include "ImageFactory.h"
#include "InkSteps.h"
#include "RetouchDoubles.h"
#include "SRGB.h"
#include "StepDoubles.h"

using namespace orv;
using namespace retouchtest;

namespace {

using Rgb = std::array<uint8_t, 3>;

// One line of the given pixels, with two padding bytes of 0xEE.
CImg* Line(const std::vector<Rgb>& pixels) {
    ImageInfo info;
    info.width = static_cast<int32_t>(pixels.size());
    info.length = 1;
    // The line is two bytes longer than its pixels need: for five pixels sync is 17, and bytes 15
    // and 16 are padding.
    info.sync = info.width * 3 + 2;
    info.xres = info.yres = 200;
    info.bpp = 24;
    CImg* image = create_image(info);
    for (size_t i = 0; i < pixels.size(); ++i)
        for (int c = 0; c < 3; ++c) image->get_data()[3 * i + c] = pixels[i][c];
    // Through() looks for this marker after the step, so code that treats the whole line as pixels
    // changes it and fails.
    image->get_data()[info.sync - 2] = image->get_data()[info.sync - 1] = 0xEE;
    return image;
}

// Reads the first line only and takes three bytes per pixel, so it fits 24-bit images; the padding
// never gets into the result.
std::vector<Rgb> PixelsOf(IOrvImage* image) {
    std::vector<Rgb> pixels(static_cast<size_t>(image->get_width()));
    for (size_t i = 0; i < pixels.size(); ++i)
        for (int c = 0; c < 3; ++c) pixels[i][c] = image->get_data()[3 * i + c];
    return pixels;
}

// Runs a step over one line and answers its pixels; the padding must stay.
std::vector<Rgb> Through(COrvIPModule& step, IOrvAlmanac* info, const std::vector<Rgb>& pixels) {
    // EXPECT is used throughout because the ASSERT macros return without a value and so can't
    // stand in a function that returns one. A failed Init is therefore reported, but the run goes
    // on.
    EXPECT_EQ(0, step.Init(info));
    IOrvImage* page = Line(pixels);
    IOrvImage* out = nullptr;
    EXPECT_EQ(0, step.execute(page, &out, nullptr));
    // The step has to work in place. As out is the same object as page, the single Release below
    // is enough.
    EXPECT_EQ(page, out);
    const int32_t sync = page->get_sync();
    EXPECT_EQ(0xEE, page->get_data()[sync - 1]);
    EXPECT_EQ(0xEE, page->get_data()[sync - 2]);
    // The pixels are copied out before the page is released, so the answer doesn't depend on the
    // image's lifetime.
    std::vector<Rgb> result = PixelsOf(page);
    page->Release();
    return result;
}

using ColourSteps = StepTest;

TEST_F(ColourSteps, MatrixFromPfsIni) {
    ScriptedAlmanac info;
    {
        // This first object lives in its own block and runs before any SRGB entry is written, so
        // it shows the default matrix.
        CSRGB srgb;
        // Results are held to 0..255. With the default third row, the last pixel's blue is (11900
        // - 23650 + 275400 + 512) / 1024 = 257, stored as 255, and pure green gives a negative
        // blue, stored as 0.
        EXPECT_EQ((std::vector<Rgb>{{255, 255, 255}, {0, 0, 0}, {3, 255, 0}, {99, 47, 255}}),
                  Through(srgb, &info, {{255, 255, 255}, {0, 0, 0}, {0, 255, 0}, {100, 50, 200}}));
    }
    // R' = 2R, G' = G - B; the third row keeps its default (119, -473, 1377):
    // (11900 - 23650 + 82620 + 512) / 1024 = 69 and (15470 - 33110 + 82620 + 512) / 1024 = 63.
    Pfs("PFS", "SRGB00", "2048");
    Pfs("PFS", "SRGB01", "0");
    Pfs("PFS", "SRGB02", "0");
    Pfs("PFS", "SRGB10", "0");
    // Coefficients count in 1/1024, so 1024 and -1024 are factors of 1 and -1, which makes this
    // row G - B.
    Pfs("PFS", "SRGB11", "1024");
    Pfs("PFS", "SRGB12", "-1024");
    CSRGB srgb;
    // The first pixel's green is 50 - 60 = -10 and is held at 0. The second pixel's red is 2 x 130
    // = 260 and is held at 255, while its green is 70 - 60 = 10.
    EXPECT_EQ((std::vector<Rgb>{{200, 0, 69}, {255, 10, 63}}), Through(srgb, &info, {{100, 50, 60}, {130, 70, 60}}));
    EXPECT_EQ(2048, srgb.matrix()[0]);
    // UnInit gives the matrix up and leaves a null pointer, so the coefficient has to be read
    // before this call.
    EXPECT_EQ(0, srgb.UnInit());
    EXPECT_EQ(nullptr, srgb.matrix());
}

TEST_F(ColourSteps, DropOutAndEnhanceByValue) {
    // Two pixels are strongly green or blue, two are nearly gray with a slight green lead, and one
    // is mainly red. The near-grays show that drop-out 2 spares a weak lead.
    const std::vector<Rgb> in = {{0, 200, 0}, {40, 50, 40}, {120, 150, 120}, {0, 0, 200}, {200, 40, 60}};
    struct Case {
        bool dropOut;
        int32_t value;
        std::vector<Rgb> out;
    };
    // Drop-out 1 copies red into all three channels, so (200, 40, 60) becomes 200. Drop-out 2 and
    // 3 turn the strongly green or blue pixel white and keep the rest. Enhance 1, 2 and 3 average
    // the two channels other than red, green or blue: for (200, 40, 60) that is 100 / 2 = 50, 260
    // / 2 = 130 and 240 / 2 = 120. The values 9 and 4 change nothing.
    const Case cases[] = {
        {true, 1, {{0, 0, 0}, {40, 40, 40}, {120, 120, 120}, {0, 0, 0}, {200, 200, 200}}},
        {true, 2, {{255, 255, 255}, {40, 50, 40}, {120, 150, 120}, {0, 0, 200}, {200, 40, 60}}},
        {true, 3, {{0, 200, 0}, {40, 50, 40}, {120, 150, 120}, {255, 255, 255}, {200, 40, 60}}},
        {true, 9, in},
        {false, 1, {{100, 100, 100}, {45, 45, 45}, {135, 135, 135}, {100, 100, 100}, {50, 50, 50}}},
        {false, 2, {{0, 0, 0}, {40, 40, 40}, {120, 120, 120}, {100, 100, 100}, {130, 130, 130}}},
        {false, 3, {{100, 100, 100}, {45, 45, 45}, {135, 135, 135}, {0, 0, 0}, {120, 120, 120}}},
        {false, 4, in},
    };
    for (const Case& c : cases) {
        ScriptedAlmanac info;
        // One of the two values is always 0, so each case sets only the step it runs.
        info.value(AV_DROP_OUT, c.dropOut ? c.value : 0).value(AV_ENHANCE_COLOR, c.dropOut ? 0 : c.value);
        if (c.dropOut) {
            CDropOut step;
            EXPECT_EQ(c.out, Through(step, &info, in)) << "drop-out " << c.value;
        } else {
            CEnhanceColor step;
            EXPECT_EQ(c.out, Through(step, &info, in)) << "enhance " << c.value;
        }
    }
}

TEST_F(ColourSteps, ColourToGrayHandsOnAnEightBitView) {
    ScriptedAlmanac info;
    CColorToGray step;
    ASSERT_EQ(0, step.Init(&info));
    IOrvImage* page = Line({{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {10, 20, 30}});
    IOrvImage* out = nullptr;
    ASSERT_EQ(0, step.execute(page, &out, nullptr));
    // Unlike the other colour steps here, this one answers with a second image object, so page and
    // out each need their own Release.
    ASSERT_NE(page, out);
    EXPECT_EQ(8, out->get_bpp());
    EXPECT_EQ(1, out->get_spp());
    EXPECT_EQ(5, out->get_sync()) << "bytes per line = width";
    // The five gray bytes lie over the first five colour bytes, so the page can't be read as
    // colour once the step has run.
    EXPECT_EQ(page->get_data(), out->get_data()) << "in the colour page's own buffer";
    // (299 R + 587 G + 114 B) / 1000: 76, 149, 29, 255, (2990 + 11740 + 3420) / 1000 = 18.
    EXPECT_EQ((std::vector<uint8_t>{76, 149, 29, 255, 18}), std::vector<uint8_t>(out->get_data(), out->get_data() + 5));
    page->Release();  // the view keeps the colour page alive
    EXPECT_EQ(76, out->get_data()[0]);
    out->Release();
}

class PageType : public StepTest {
protected:
    // The two resolutions differ, 300 across and 200 down, so records that mix them up fail the
    // checks on xres, yres and the 5 mm counts.
    void SetUp() override {
        record = UseRecordingIp();
        info.sides[0].width = 1700;
        info.sides[0].length = 2200;
        info.sides[0].xres = 300;
        info.sides[0].yres = 200;
    }
    // Points at what the recording library noted. The tests assign a fresh IpRecording through it
    // before each case, so no count or record carries over.
    IpRecording* record = nullptr;
    ScriptedAlmanac info;
};

TEST_F(PageType, RecordsPassedByPageTypeValue) {
    info.value(AV_PAGE_TYPE_PARAM, 0x00040000).value(AV_PAGE_TYPE_PARAM2, 0x05030000);
    Pfs("PFS_AUTO", "gbmin_3", "10.7");
    Pfs("PFS_AUTO", "gbmax_3", "20.2");
    struct Case {
        int32_t pageType;
        int32_t mode;
        bool colour, gray;
    };
    // The mode of type 3 joins those of types 1 and 2: 0x800001 | 0x800080 = 0x800081. Type 4
    // still makes the call, but with mode 0 and neither record.
    const Case cases[] = {{1, 0x800001, true, false}, {2, 0x800080, true, false}, {3, 0x800081, true, true},
                          {4, 0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pageType);
        *record = IpRecording{};
        CDetectPageType2 step(c.pageType);
        ASSERT_EQ(0, step.Init(&info));
        MemoryStore store;
        IOrvImage* page = new CountedImage("page", 24, 4, 2);
        IOrvImage* out = nullptr;
        EXPECT_EQ(0, step.execute(page, &out, &store));
        EXPECT_EQ(page, out);
        page->Release();
        // The checks below read the recorded parameters, which mean something only if the call
        // took place, hence ASSERT.
        ASSERT_EQ(1, record->colourModeCalls);
        const DetectColorModeParams& p = record->colourModeParams;
        EXPECT_EQ(20u, p.size);
        EXPECT_EQ(c.mode, p.mode);
        EXPECT_EQ(c.colour, p.colour != nullptr);
        EXPECT_EQ(c.gray, p.gray != nullptr);
        // Type 4 passes no judge record, so there is nothing further to compare.
        if (!c.colour) continue;
        const ColorJudgeParams& judge = record->colourJudge;
        EXPECT_EQ(356u, judge.size);
        EXPECT_EQ(5, judge.value16);
        EXPECT_EQ(1700, judge.width);
        EXPECT_EQ(2200, judge.length);
        EXPECT_EQ(300, judge.xres);
        EXPECT_EQ(200, judge.yres);
        EXPECT_EQ(3, judge.table_state);
        // Level 1 is the second-highest byte of 0x00040000, which is 4.
        EXPECT_EQ(4, judge.level1);
        EXPECT_EQ(1, judge.level2) << "top byte 0 gives 1";
        EXPECT_EQ(1, judge.value320);
        // Level 4's table (y_offset_table4 = 0.18), worked out apart.
        EXPECT_EQ(13, judge.thresholds[20]);
        EXPECT_EQ(42, judge.thresholds[128]);
        EXPECT_EQ(122, judge.thresholds[255]);
        EXPECT_EQ(10, judge.thresholds[10]);
        if (!c.gray) {
            // The size is still 0 from the reset at the top of the loop, which shows that nothing
            // was recorded for gray.
            EXPECT_EQ(0u, record->grayJudge.size) << "no gray record below page type 3";
            continue;
        }
        const GrayJudgeParams& gray = record->grayJudge;
        EXPECT_EQ(64u, gray.size);
        EXPECT_EQ(1700, gray.width);
        EXPECT_EQ(200, gray.yres);
        EXPECT_EQ(135, gray.slice) << "Slice128 default";
        EXPECT_EQ(5, gray.level2);
        EXPECT_EQ(128, gray.white_point) << "the default second-version gray table ends at 253";
        EXPECT_EQ(125, gray.low_slice) << "135 - trunc(10.7)";
        EXPECT_EQ(155, gray.high_slice) << "135 + trunc(20.2)";
        EXPECT_EQ(39, gray.lines_5mm) << "200 x 50 / 254";
        // The pixel counts use the resolution across: 300 x 50 / 254 = 59, cut to a whole number.
        EXPECT_EQ(59, gray.pixels_5mm);
        EXPECT_EQ(59, gray.pixels_5mm2);
    }
}

TEST_F(PageType, LevelsFromValueSixAndTheWhitePoint) {
    // In 0x07020000 the second-highest byte gives level one, 2, and the top byte gives level two,
    // 7. In 0x00090000 the 9 is held at 7 and the top 0 becomes 1. With the lowest bit set, as in
    // 0x02030001, 3 and 2 come out as 5 and 3.
    const std::pair<uint32_t, std::pair<int32_t, int32_t>> cases[] = {
        {0x02030001u, {5, 3}}, {0x00090000u, {7, 1}}, {0x07020000u, {2, 7}}};
    for (auto [value, levels] : cases) {
        *record = IpRecording{};
        info.value(AV_PAGE_TYPE_PARAM, static_cast<int32_t>(value));
        CDetectPageType2 step(3);
        ASSERT_EQ(0, step.Init(&info));
        // Both levels are settled by Init; no page is run in this test.
        EXPECT_EQ(levels.first, step.colour_judge().level1) << std::hex << value;
        EXPECT_EQ(levels.second, step.colour_judge().level2) << std::hex << value;
    }
    // A gray table that reaches 255: Z1 = -100 lifts the defaults' top by 32.
    Pfs("PFS_Gray", "Z1", "-100");
    CDetectPageType2 step(3);
    ASSERT_EQ(0, step.Init(&info));
    EXPECT_LT(step.gray_judge().white_point, 255);
    EXPECT_GT(step.gray_judge().white_point, 200);
}

TEST_F(PageType, AnswersGoToStoreKeysFourAndSeven) {
    struct Case {
        int32_t answer, result;
        int32_t colour, gray;
    };
    // Bit 0x800000 means colour and bit 0x80 means gray. A result of -1 has both bits set, yet it
    // must give 0 and 0, so it has to be told apart before the bits are tested. A negative answer
    // also gives two zeros.
    const Case cases[] = {{0, 0x800000, 1, 0}, {0, 0x80, 0, 1}, {0, 0x1, 0, 0}, {-3, -1, 0, 0}, {0, -1, 0, 0}};
    for (const Case& c : cases) {
        *record = IpRecording{};
        record->colourModeAnswer = c.answer;
        record->colourModeResult = c.result;
        CDetectPageType2 step(3);
        ASSERT_EQ(0, step.Init(&info));
        MemoryStore store;
        IOrvImage* page = new CountedImage("page", 24, 4, 2);
        IOrvImage* out = nullptr;
        // A failed detection does not fail the page: execute returns 0 even for the answer -3, and
        // the zeros in the store are the only trace.
        EXPECT_EQ(0, step.execute(page, &out, &store));
        // Both keys must be present in every case, also when their value is 0.
        for (auto [key, expected] : {std::pair{4, c.colour}, std::pair{7, c.gray}}) {
            IUnknown* entry = store.entries[key];
            ASSERT_NE(nullptr, entry) << key;
            IOrvLongData* value = nullptr;
            ASSERT_EQ(S_OK, entry->QueryInterface(IID_IOrvLongData, reinterpret_cast<void**>(&value)));
            EXPECT_EQ(expected, value->get_long()) << "key " << key << " result " << std::hex << c.result;
            // QueryInterface hands out a reference of its own, which is given back here.
            value->Release();
        }
        EXPECT_EQ(-4433, step.execute(page, &out, nullptr)) << "no information store";
        page->Release();
    }
}

TEST_F(PageType, WithoutOrvipInitFails) {
    // Called by hand to take away the library that SetUp loaded. The framework calls TearDown
    // again after the test, so it has to bear a second call.
    TearDown();
    CDetectPageType2 step(3);
    EXPECT_EQ(-4514, step.Init(&info));
}

}  // namespace
