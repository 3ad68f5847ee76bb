// The binarisers and binary filters through a recording orvip.dll (the real
// entries, each call kept, any entry told what to answer) and a recording
// Grellin_Ex.dll, both beside the test program, whose folder is the
// library's own here; and each step's code when orvip.dll cannot be loaded.
#include "BinaryResolutionFixture.h"

using namespace orv;
using namespace retouchtest;

namespace {

// CBinalize and CDither read their slice from PFS.ini at Init, under a key made of Slice and the
// brightness. Brightness 200 finds Slice200 and gets 90, 50 has no key and gets 128, while 0 and
// 300 end with the 100 stored under Slice128.
TEST_F(Steps, SliceFromPfsIniByBrightness) {
    WriteSlice("Slice128", "100");
    WriteSlice("Slice200", "90");
    // A null value deletes the key, so a Slice50 left by an earlier run cannot upset the
    // brightness 50 case.
    WriteSlice("Slice50", nullptr);
    struct Case {
        int32_t brightness, slice;
    } cases[] = {{0, 100}, {300, 100}, {128, 100}, {200, 90}, {50, 128}};
    for (const Case& c : cases) {
        MudAlmanac info;
        info.brightness = c.brightness;
        CBinalize binalize;
        CDither dither;
        ASSERT_EQ(0, binalize.Init(&info));
        ASSERT_EQ(0, dither.Init(&info));
        EXPECT_EQ(c.slice, binalize.params().slice) << "brightness " << c.brightness;
        EXPECT_EQ(c.slice, binalize.params().second_level);
        EXPECT_EQ(c.slice, dither.params().slice);
        EXPECT_EQ(ip::kBinalizeFixed, binalize.params().mode);
        EXPECT_EQ(ip::kBinalizeDither, dither.params().mode);
        EXPECT_EQ(24u, binalize.params().size);
    }
    // The ini file outlives the test and TearDown does not touch it, so a later step with
    // brightness 128 would otherwise read slice 100.
    WriteSlice("Slice128", nullptr);
    WriteSlice("Slice200", nullptr);
}

TEST_F(Steps, BinariserMakesAOneBitPageOfTheInputsGeometry) {
    WriteSlice("Slice128", "120");
    MudAlmanac info;
    CBinalize step;
    ASSERT_EQ(0, step.Init(&info));
    // Column 0 exactly at the slice, column 1 one below it.
    CImg* page = NewPage(13, 5, 200, 8, [](int32_t x, int32_t) { return x == 1 ? 119 : x == 0 ? 120 : 255; });
    StepRun run = Execute(step, page);
    ASSERT_EQ(0, run.code);
    ASSERT_NE(run.in, run.out);
    EXPECT_EQ(1, run.out->get_bpp());
    EXPECT_EQ(13, run.out->get_width());
    EXPECT_EQ(5, run.out->get_length());
    EXPECT_EQ(200, run.out->get_xres());
    EXPECT_EQ(200, run.out->get_yres());
    // The comparison is strict: with slice 120 a sample of 120 gives bit 0 and one of 119 gives
    // bit 1.
    EXPECT_FALSE(BitAt(run.out, 0, 2)) << "at the slice: white";
    EXPECT_TRUE(BitAt(run.out, 1, 2)) << "below it: black (1)";
    EXPECT_FALSE(BitAt(run.out, 2, 2));
    const std::vector<RecordedCall> recorded = calls("BinalizeRectEx");
    ASSERT_EQ(1u, recorded.size());
    EXPECT_EQ(1, recorded[0].dest.bps);
    EXPECT_EQ(8, recorded[0].source.bps);
    EXPECT_EQ(120, Before<BinalizeParams>(recorded[0]).slice);
    Release(run);

    // BinalizeRectEx reports failure with a non-zero result. The step turns the 7 into
    // kBadArgument instead of passing it on.
    Answer fail;
    fail.result = 7;
    script("BinalizeRectEx", fail);
    StepRun failed = Execute(step, NewPage(13, 5, 200, 8, Flat200));
    EXPECT_EQ(isis::kBadArgument, failed.code);
    EXPECT_EQ(failed.in, failed.out) << "the page stays the input";
    Release(failed);
    EXPECT_EQ(0, step.UnInit());
    WriteSlice("Slice128", nullptr);
}

// The parameter packs two levels, in its low and high 16 bits, each held to 1..255. 300 fits the
// low half and is cut to 255; 1 << 24 leaves 0 below, raised to 1, and 256 above, cut to 255.
TEST_F(Steps, TextEnhancementLevelsFromValue13) {
    struct Case {
        uint32_t value;
        int32_t low, high;
    } cases[] = {{(3u << 16) | 128u, 128, 3}, {0, 1, 1}, {1u << 24, 1, 255}, {300, 255, 1}, {(255u << 16) | 255u, 255, 255}};
    for (const Case& c : cases) {
        reset();
        MudAlmanac info;
        info.inner.value(AV_TEXT_ENHANCE_PARAM, static_cast<int32_t>(c.value));
        CVelmarTextEnhance step;
        ASSERT_EQ(0, step.Init(&info));
        const std::vector<RecordedCall> slices = calls("BrightnessToSlicelevel");
        ASSERT_EQ(1u, slices.size());
        EXPECT_EQ(c.low, slices[0].level) << std::hex << c.value;
        // The slice is the library's answer for the low level, not the level itself.
        EXPECT_EQ(slices[0].result, step.params().slice);
        EXPECT_EQ(c.high, step.params().second_level) << std::hex << c.value;
        EXPECT_EQ(ip::kBinalizeText, step.params().mode);
        // Init creates the handle and it has to live until UnInit, as the release count of 0
        // before that call shows.
        ASSERT_EQ(1u, calls("CreateBinalizeHandle").size());
        EXPECT_EQ(0u, calls("ReleaseBinalizeHandle").size());
        step.UnInit();
        EXPECT_EQ(1u, calls("ReleaseBinalizeHandle").size()) << "the handle goes at UnInit";
    }
}

TEST_F(Steps, TextEnhancementBinarisesAgainstTheBackground) {
    MudAlmanac info;
    info.inner.value(AV_TEXT_ENHANCE_PARAM, (3 << 16) | 1);
    CVelmarTextEnhance step;
    ASSERT_EQ(0, step.Init(&info));
    // A stroke of 150 on paper of 230.
    StepRun run = Execute(step, NewPage(40, 30, 300, 8, [](int32_t x, int32_t y) {
                          return y >= 10 && y < 13 && x >= 5 && x < 30 ? 150 : 230;
                      }));
    ASSERT_EQ(0, run.code);
    EXPECT_TRUE(BitAt(run.out, 10, 11));
    EXPECT_FALSE(BitAt(run.out, 10, 20));
    Release(run);
    step.UnInit();
}

// LibraryLevel turns 1..255 round into 50..-50, with 128 as the middle, 0. The second table shows
// what Init makes of the parameter: the high 16 bits are ignored, so 0x30080 gives 0x80 = 128, and
// the result is held to 1..255.
TEST_F(Steps, GrellinLevelsForTheLibrary) {
    struct Case {
        int32_t level, library;
    } cases[] = {{1, 50}, {2, 50}, {4, 49}, {128, 0}, {255, -50}};
    for (const Case& c : cases) EXPECT_EQ(c.library, CGrellin::LibraryLevel(c.level)) << c.level;
    struct Value {
        int32_t value, level;
    } values[] = {{0, 1}, {4, 4}, {256, 255}, {0x30080, 128}};
    for (const Value& v : values) {
        MudAlmanac info;
        info.inner.value(AV_TEXT_ENHANCE_PARAM, v.value);
        CGrellin step;
        ASSERT_EQ(0, step.Init(&info));
        EXPECT_EQ(v.level, step.level()) << v.value;
    }
}

// Lines of 1001 bytes are copied to lines of 1004, the next multiple of four, before the library
// sees them. The output needs 126 bytes for 1001 bits, is made with 128 and is compacted to 126
// afterwards.
TEST_F(Steps, GrellinWidensOddLinesAndAnswersOneForBlack) {
    MudAlmanac info;
    info.inner.value(AV_TEXT_ENHANCE_PARAM, 128);
    CGrellin step;
    ASSERT_EQ(0, step.Init(&info));
    // Width 1001, sync 1001: dark in the first 500 columns.
    CImg* page = NewPage(1001, 4, 300, 8, [](int32_t x, int32_t) { return x < 500 ? 20 : 240; }, 1001);
    // Without an unpadded line there would be nothing to widen, so the premise is checked first.
    ASSERT_EQ(1001, page->get_sync());
    StepRun run = Execute(step, page);
    ASSERT_EQ(0, run.code);
    const std::vector<RecordedCall> recorded = calls("Table_Bina_Ex", true);
    ASSERT_EQ(1u, recorded.size());
    const int32_t* a = recorded[0].grellin;
    EXPECT_EQ(1004, a[1]) << "source sync of the copy";
    EXPECT_EQ(4, a[2]);
    EXPECT_EQ(0, a[3]);
    EXPECT_EQ(0, a[4]);
    EXPECT_EQ(1001, a[5]);
    EXPECT_EQ(4, a[6]);
    EXPECT_EQ(128 * 4, a[8]) << "destination bytes";
    EXPECT_EQ(128, a[9]) << "destination sync before compaction";
    EXPECT_EQ(0, a[10]) << "level 128";
    EXPECT_EQ(1004, run.in->get_sync()) << "the copy took the input's place";
    EXPECT_EQ(126, run.out->get_sync()) << "compacted";
    EXPECT_EQ(1, run.out->get_bpp());
    // Columns 499 and 500 are the last dark and the first light one, so a shift of one pixel would
    // show.
    EXPECT_TRUE(BitAt(run.out, 0, 0) && BitAt(run.out, 499, 3)) << "dark is 1";
    EXPECT_FALSE(BitAt(run.out, 500, 0) || BitAt(run.out, 1000, 3));
    Release(run);

    // Table_Bina_Ex reports failure with 0, the reverse of BinalizeRectEx.
    Answer fail;
    fail.result = 0;
    script("Table_Bina_Ex", fail);
    StepRun failed = Execute(step, NewPage(8, 2, 300, 8, Flat200));
    EXPECT_EQ(isis::kBadArgument, failed.code);
    EXPECT_EQ(failed.in, failed.out);
    Release(failed);
}

// The level is held to 1..6 and added to 0x1000 to make the mode, so -5 gives 0x1001 and 9 gives
// 0x1006.
TEST_F(Steps, KindleLevelsAndFilterResults) {
    struct Case {
        int32_t level, mode;
    } cases[] = {{0, 0x1001}, {-5, 0x1001}, {1, 0x1001}, {3, 0x1003}, {6, 0x1006}, {9, 0x1006}};
    for (const Case& c : cases) EXPECT_EQ(c.mode, CKindle(c.level).params().mode) << c.level;
    EXPECT_EQ(3, CNotch().params().mode);
    std::unique_ptr<COrvIPModule> made(MakeStep(StepId::Kindle, 4));
    EXPECT_EQ(0x1004, static_cast<CKindle*>(made.get())->params().mode) << "the maker passes the level";

    MudAlmanac info;
    CKindle kindle(1);
    ASSERT_EQ(0, kindle.Init(&info));
    // NewPage leaves a 1-bit page all zero without calling the function, so the black pixels are
    // set one by one afterwards.
    CImg* page = NewPage(16, 8, 300, 1, [](int32_t, int32_t) { return 0; });
    page->set_pixel(5, 4, 1);  // a one-pixel speck
    page->set_pixel(0, 0, 1);
    page->set_pixel(1, 0, 1);  // not a speck of level 1
    StepRun run = Execute(kindle, page);
    ASSERT_EQ(0, run.code);
    ASSERT_NE(run.in, run.out);
    EXPECT_FALSE(BitAt(run.out, 5, 4));
    EXPECT_TRUE(BitAt(run.out, 0, 0) && BitAt(run.out, 1, 0));
    Release(run);

    Answer fail;
    fail.result = 3;
    script("BinFilter", fail);
    StepRun failed = Execute(kindle, NewPage(16, 8, 300, 1, [](int32_t, int32_t) { return 0; }));
    EXPECT_EQ(isis::kBadArgument, failed.code);
    EXPECT_EQ(failed.in, failed.out);
    Release(failed);
}

// CDotNotch runs BinFilter first and EraseDot after it. A failure of either is not reported: the
// code stays 0 and the page is the one from before the failing filter.
TEST_F(Steps, DotNotchFailuresLeaveThePageAsBefore) {
    MudAlmanac info;
    auto speckled = [] {
        CImg* page = NewPage(16, 8, 300, 1, [](int32_t, int32_t) { return 0; });
        page->set_pixel(8, 4, 1);
        return page;
    };
    {
        CDotNotch step;
        ASSERT_EQ(0, step.Init(&info));
        StepRun run = Execute(step, speckled());
        ASSERT_EQ(0, run.code);
        // The step sets the caller's pointer to null when it gives the input up, which keeps
        // Release from freeing it twice.
        EXPECT_EQ(nullptr, run.in) << "the input was released";
        EXPECT_FALSE(BitAt(run.out, 8, 4));
        ASSERT_EQ(1u, calls("BinFilter").size());
        ASSERT_EQ(1u, calls("EraseDot").size());
        Release(run);
    }
    // Clears the recorded calls and the scripted answers, so the next part starts from the real
    // entries.
    reset();
    Answer fail;
    fail.result = 5;
    script("BinFilter", fail);
    {
        CDotNotch step;
        ASSERT_EQ(0, step.Init(&info));
        StepRun run = Execute(step, speckled());
        EXPECT_EQ(0, run.code);
        EXPECT_EQ(run.in, run.out) << "a failing notch: the page exactly as binarised";
        EXPECT_TRUE(BitAt(run.out, 8, 4));
        EXPECT_EQ(0u, calls("EraseDot").size());
        Release(run);
    }
    reset();
    Answer dotFails;
    dotFails.result = 0;
    script("EraseDot", dotFails);
    {
        CDotNotch step;
        ASSERT_EQ(0, step.Init(&info));
        StepRun run = Execute(step, speckled());
        EXPECT_EQ(0, run.code);
        ASSERT_NE(nullptr, run.out);
        EXPECT_EQ(nullptr, run.in);
        EXPECT_FALSE(BitAt(run.out, 8, 4)) << "the notch result (its rule takes a lone pixel)";
        EXPECT_EQ(1u, calls("EraseDot").size());
        Release(run);
    }
}


// orvip.dll without a required entry: each step's own Init code.
TEST_F(Steps, EachStepsCodeWhenOrvipCannotBeLoaded) {
    // Windows does not let the file of a loaded DLL be overwritten, so the fixture's own handle
    // goes first. Setting m_ip to null keeps TearDown from freeing it again.
    FreeLibrary(m_ip);
    m_ip = nullptr;
    ASSERT_TRUE(CopyFileA(Beside("orvip_broken.dll").c_str(), Beside("orvip.dll").c_str(), FALSE));
    MudAlmanac info;
    info.side(ALMANAC_SCANNER, 300, 60, 60, 8).side(ALMANAC_APP, 150, 30, 30, 8);
    struct Case {
        StepId id;
        int expected;
    } cases[] = {
        {StepId::Binalize, kLoadFailed},
        {StepId::Dither, kLoadFailed},
        {StepId::VelmarTextEnhance, isis::kEmptyEntry},
        {StepId::Notch, isis::kEmptyEntry},
        {StepId::Kindle, isis::kEmptyEntry},
        {StepId::Dot, isis::kEmptyEntry},
        {StepId::DotNotch, isis::kEmptyEntry},
        {StepId::ReduceMoireResolutionConvert, isis::kEmptyEntry},
        {StepId::ReduceMoireResolutionConvertBlock, isis::kEmptyEntry},
        {StepId::AutoResolution, isis::kEmptyEntry},
        {StepId::Grellin, 0},
        {StepId::ResolutionConvert, 0},
    };
    // Grellin and ResolutionConvert initialise without orvip.dll; the two plain binarisers answer
    // the load error itself and the remaining steps kEmptyEntry. UnInit is called after a failed
    // Init too.
    for (const Case& c : cases) {
        std::unique_ptr<COrvIPModule> step(MakeStep(c.id, 2));
        ASSERT_NE(nullptr, step);
        EXPECT_EQ(c.expected, step->Init(&info)) << step->class_name();
        step->UnInit();
    }
}

}  // namespace
