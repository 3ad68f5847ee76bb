// The resolution converters through a recording orvip.dll (the real entries,
// each call kept, any entry told what to answer) beside the test program,
// whose folder is the library's own here.
#include "BinaryResolutionFixture.h"

using namespace orv;
using namespace retouchtest;

namespace {

// 300 to 200 dpi turns three source pixels into two, across and down. The page arrives in two
// bands through one step, so the test also checks that the line grouping carries on properly from
// band to band.
TEST_F(Steps, ResolutionConvertThreeHundredToTwoHundred) {
    MudAlmanac info;
    info.side(ALMANAC_SCANNER, 300, 2400, 30, 8).side(ALMANAC_APP, 200, 1600, 20, 8);
    CResolutionConvert step;
    EXPECT_EQ(kKindResolution, step.get_kind());
    ASSERT_EQ(0, step.Init(&info));
    const std::vector<int16_t>& h = step.converter()->horizontal();
    ASSERT_EQ(2400u, h.size());
    // The table has one entry per source pixel, and a 1 marks the pixel that completes an output
    // pixel. The entries 1, 0, 1, 1, 0, 1 make the groups {0}, {1,2}, {3}, {4,5}: four output
    // pixels from six, hence 1600 from 2400.
    EXPECT_EQ((std::vector<int16_t>{1, 0, 1, 1, 0, 1}), std::vector<int16_t>(h.begin(), h.begin() + 6));
    // Two bands of 15 lines: pixel x of line y is x % 6 * 10 + y.
    auto value = [](int32_t x, int32_t y) { return x % 6 * 10 + y; };
    int32_t produced = 0;
    for (int32_t band = 0; band < 2; ++band) {
        CImg* page = NewPage(2400, 15, 300, 8, [](int32_t x, int32_t y) { return x % 6 * 10 + y; });
        if (band == 1)
            for (int32_t y = 0; y < 15; ++y)
                for (int32_t x = 0; x < 2400; ++x) page->get_data()[y * 2400 + x] = static_cast<uint8_t>(value(x, y + 15));
        StepRun run = Execute(step, page);
        ASSERT_EQ(0, run.code);
        ASSERT_NE(nullptr, run.out);
        EXPECT_EQ(1600, run.out->get_width());
        EXPECT_EQ(200, run.out->get_xres());
        EXPECT_EQ(10, run.out->get_length()) << "band " << band << ": 15 lines in groups of one and two";
        // Line groups {0}, {1,2}, {3}, {4,5}...: the first output line of each
        // band is source line 15 x band alone; pixel groups likewise.
        const int32_t y0 = 15 * band;
        // The first output line comes from a single source line, so only pixels are averaged in
        // it. In band 0 pixels 1 and 2 are 10 and 20 and give 15; in band 1 they are 25 and 35 and
        // give 30.
        const uint8_t* line = run.out->get_data();
        EXPECT_EQ(value(0, y0), line[0]);
        EXPECT_EQ((value(1, y0) + value(2, y0)) / 2, line[1]);
        EXPECT_EQ(value(3, y0), line[2]);
        produced += run.out->get_length();
        Release(run);
    }
    EXPECT_EQ(20, produced);
}

TEST_F(Steps, ResolutionConvertPassesEqualResolutionsAndFailsWithoutATable) {
    MudAlmanac info;
    info.side(ALMANAC_SCANNER, 300, 90, 30, 8).side(ALMANAC_APP, 300, 90, 15, 8);
    // Only the application side's vertical resolution is halved. The page still passes through
    // untouched, which shows that the horizontal resolutions alone decide whether to convert.
    info.inner.sides[1].yres = 150;
    CResolutionConvert step;
    ASSERT_EQ(0, step.Init(&info));
    StepRun run = Execute(step, NewPage(90, 30, 300, 8, Ramp));
    EXPECT_EQ(0, run.code);
    EXPECT_EQ(run.in, run.out) << "equal horizontal resolutions: unchanged";
    Release(run);

    MudAlmanac empty;
    empty.side(ALMANAC_SCANNER, 300, 0, 0, 8).side(ALMANAC_APP, 200, 0, 0, 8);
    CResolutionConvert none;
    // With a width and length of 0 there is nothing to build a table from. The error comes from
    // Init, before any page is given.
    EXPECT_EQ(isis::kBadArgument, none.Init(&empty)) << "a set-up with no entry";
}

TEST_F(Steps, IndirectConverterTakesSamplesPerPixelFromThePage) {
    MudAlmanac info;
    // The scanner side is colour; the page converted is the 8-bit gray copy.
    info.side(ALMANAC_SCANNER, 600, 40, 20, 24).side(ALMANAC_APP, 600, 40, 20, 24);
    // The target is the 300 x 300 given here and not the application side's resolution, which is
    // 600 like the scanner's.
    CResolutionConvertIndirect step(300, 300);
    ASSERT_EQ(0, step.Init(&info));
    StepRun run = Execute(step, NewPage(40, 20, 600, 8, Ramp));
    ASSERT_EQ(0, run.code);
    ASSERT_NE(run.in, run.out);
    EXPECT_EQ(8, run.out->get_bpp());
    EXPECT_EQ(20, run.out->get_width());
    EXPECT_EQ(10, run.out->get_length());
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            // The two lines are averaged first and the two columns after that, each time dropping
            // the fraction, so the order shows in the result. A left column of 0 and 1 gives 0 and
            // a right one of 1 and 2 gives 1, which together make 0, while one average over all
            // four would be 1.
            const int left = (Ramp(2 * x, 2 * y) + Ramp(2 * x, 2 * y + 1)) / 2;
            const int right = (Ramp(2 * x + 1, 2 * y) + Ramp(2 * x + 1, 2 * y + 1)) / 2;
            ASSERT_EQ((left + right) / 2, run.out->get_data()[y * run.out->get_sync() + x]) << x << "," << y;
        }
    Release(run);

    CResolutionConvertIndirect high(300, 300);
    ASSERT_EQ(0, high.Init(&info));
    // The almanac still says 600 dpi, but the page's own 200 decides. The step scales down to its
    // target and does not enlarge.
    StepRun passed = Execute(high, NewPage(40, 20, 200, 8, Ramp));
    EXPECT_EQ(passed.in, passed.out) << "a 200 dpi page is below the target";
    Release(passed);
}

TEST_F(Steps, MoireConverterCommandsAndTheLinesItReadsBack) {
    MudAlmanac info;
    info.side(ALMANAC_SCANNER, 300, 60, 60, 8).side(ALMANAC_APP, 150, 30, 30, 8);
    {
        // The block form takes a page in bands and keeps state between them, so its calls have an
        // order: command 0 from Init, 1 for the first band, 2 for later ones, 3 from execute_end
        // and 4 from UnInit. The recorded calls add up over the whole block, which is why the
        // expected count grows from 1 to 6.
        CReduceMoireResolutionConvertBlock step;
        ASSERT_EQ(0, step.Init(&info));
        std::vector<RecordedCall> c = calls("ReduceMoire");
        ASSERT_EQ(1u, c.size());
        const ReduceMoireInfo setUp = Before<ReduceMoireInfo>(c[0]);
        EXPECT_FALSE(c[0].hasDest || c[0].hasSource);
        EXPECT_EQ(76u, setUp.size);
        EXPECT_EQ(0, setUp.command);
        EXPECT_EQ(150, setUp.dest_xres);
        EXPECT_EQ(150, setUp.dest_yres);
        EXPECT_EQ(30, setUp.dest_width);
        EXPECT_EQ(30, setUp.dest_length);
        EXPECT_EQ(300, setUp.source_xres);
        EXPECT_EQ(300, setUp.source_yres);
        EXPECT_EQ(60, setUp.source_width);
        EXPECT_EQ(60, setUp.source_length);
        EXPECT_NE(0, step.info().allocated);

        int32_t lines = 0;
        for (int32_t band = 0; band < 3; ++band) {
            StepRun run = Execute(step, NewPage(60, 20, 300, 8, Flat200));
            ASSERT_EQ(0, run.code);
            ASSERT_NE(nullptr, run.out);
            lines += run.out->get_length();
            // A band may give fewer or more lines than its exact share of 10, because lines are
            // held back for the next band. The bound is the room made for the output: 20 x 30 / 60
            // + 5 = 15.
            EXPECT_LE(run.out->get_length(), 15) << "within the 20 x 30 / 60 + 5 lines made";
            EXPECT_EQ(200, run.out->get_data()[0]);
            Release(run);
        }
        c = calls("ReduceMoire");
        ASSERT_EQ(4u, c.size());
        EXPECT_EQ(1, Before<ReduceMoireInfo>(c[1]).command);
        EXPECT_EQ(2, Before<ReduceMoireInfo>(c[2]).command);
        EXPECT_EQ(2, Before<ReduceMoireInfo>(c[3]).command);
        // Lines still held here mean that the bands so far gave fewer than 30. Without execute_end
        // the bottom of the page would be lost.
        EXPECT_GT(step.info().held_lines, 0);
        // The end of the page with no band: the held lines come out.
        IOrvImage* in = nullptr;
        IOrvImage* out = nullptr;
        ASSERT_EQ(0, step.execute_end(in, &out, nullptr));
        ASSERT_NE(nullptr, out);
        lines += out->get_length();
        out->Release();
        EXPECT_EQ(30, lines) << "the whole page, nothing invented";
        c = calls("ReduceMoire");
        ASSERT_EQ(5u, c.size());
        EXPECT_EQ(3, Before<ReduceMoireInfo>(c[4]).command);
        EXPECT_FALSE(c[4].source.data) << "no band: the descriptor of no image";
        // The zero count is what a second execute_end goes by: it hands out nothing and makes no
        // library call.
        EXPECT_EQ(0, step.info().held_lines);
        in = nullptr;
        out = nullptr;
        ASSERT_EQ(0, step.execute_end(in, &out, nullptr));
        EXPECT_EQ(nullptr, out) << "a second end hands out nothing";
        EXPECT_EQ(5u, calls("ReduceMoire").size());
        step.UnInit();
        c = calls("ReduceMoire");
        ASSERT_EQ(6u, c.size());
        EXPECT_EQ(4, Before<ReduceMoireInfo>(c[5]).command);
    }
    reset();
    {
        // Counts a library writes: more than was made is cut to what was made.
        struct Case {
            // An expected value of -1 stands for no output page. A count of 0 or below gives none
            // and yet no error, and 999 is cut to the 15 lines there is room for.
            int32_t written, expected;
        } cases[] = {{3, 3}, {0, -1}, {999, 15}, {-4, -1}};
        for (const Case& k : cases) {
            CReduceMoireResolutionConvertBlock step;
            ASSERT_EQ(0, step.Init(&info));
            // The script is set after Init, so the set-up still runs in the real entry and only
            // the bands get the false counts.
            Answer answer;
            answer.destLength = k.written;
            answer.heldLines = 2;
            script("ReduceMoire", answer);
            // Two bands, because the first goes out as command 1 and the later one as command 2;
            // both have to limit the count.
            for (int32_t band = 0; band < 2; ++band) {
                StepRun run = Execute(step, NewPage(60, 20, 300, 8, Flat200));
                ASSERT_EQ(0, run.code);
                if (k.expected < 0) EXPECT_EQ(nullptr, run.out) << k.written << " band " << band;
                else EXPECT_EQ(k.expected, run.out->get_length()) << k.written << " band " << band;
                Release(run);
            }
            // Takes the script away, so that UnInit and the next case's Init reach the real entry
            // again.
            bind<iprecorder::ScriptFn>(m_ip, "RecorderScript")("ReduceMoire", nullptr);
            step.UnInit();
        }
    }
    reset();
    {
        Answer answer;
        // The set-up reports that it allocated nothing. UnInit goes by this field and sends
        // command 4 only when it is not zero.
        answer.allocated = 0;
        script("ReduceMoire", answer);
        CReduceMoireResolutionConvert step;
        ASSERT_EQ(0, step.Init(&info));
        step.UnInit();
        EXPECT_EQ(1u, calls("ReduceMoire").size()) << "nothing to release: no command 4";
        bind<iprecorder::ScriptFn>(m_ip, "RecorderScript")("ReduceMoire", nullptr);
        // The whole-page form converts in a single call, command 5, and all 30 lines come out at
        // once with no end step.
        CReduceMoireResolutionConvert whole;
        ASSERT_EQ(0, whole.Init(&info));
        StepRun run = Execute(whole, NewPage(60, 60, 300, 8, Flat200));
        ASSERT_EQ(0, run.code);
        EXPECT_EQ(30, run.out->get_width());
        EXPECT_EQ(30, run.out->get_length());
        EXPECT_EQ(5, Before<ReduceMoireInfo>(calls("ReduceMoire").back()).command);
        Release(run);
        Answer fail;
        // A result other than 0 becomes kBadArgument, and the output is the unconverted input, so
        // the caller still holds a page.
        fail.result = 9;
        script("ReduceMoire", fail);
        StepRun failed = Execute(whole, NewPage(60, 60, 300, 8, Flat200));
        EXPECT_EQ(isis::kBadArgument, failed.code);
        EXPECT_EQ(failed.in, failed.out);
        Release(failed);
        // The failing script is still in force, so here it meets the set-up call.
        CReduceMoireResolutionConvert broken;
        EXPECT_EQ(isis::kBadArgument, broken.Init(&info)) << "a failing set-up";
    }
}

TEST_F(Steps, AutoResolutionConvertsToTheDetectedResolution) {
    struct Case {
        // One-bit output is kept at 300 dpi although 150 was detected, while 8-bit output follows
        // the detection. The width scales along: 40 x 150 / 600 = 10 pixels, or 20 at 300 dpi.
        int32_t appBpp, detected, expectedRes;
    } cases[] = {{1, 150, 300}, {8, 150, 150}, {8, 300, 300}};
    for (const Case& c : cases) {
        // Drops the calls and the script of the case before, so that exactly one detection is
        // counted below. It has to come before the new script is set.
        reset();
        MudAlmanac info;
        info.side(ALMANAC_SCANNER, 600, 40, 40, 8).side(ALMANAC_APP, 600, 40, 40, c.appBpp);
        Answer answer;
        answer.detected = c.detected;
        script("DetectResolution", answer);
        CAutoResolution step;
        EXPECT_EQ(kKindOther, step.get_kind());
        ASSERT_EQ(0, step.Init(&info));
        StepRun run = Execute(step, NewPage(40, 40, 600, 8, Ramp));
        ASSERT_EQ(0, run.code);
        ASSERT_NE(nullptr, run.out);
        EXPECT_EQ(c.expectedRes, run.out->get_xres()) << c.appBpp << " bits, " << c.detected;
        EXPECT_EQ(40 * c.expectedRes / 600, run.out->get_width());
        const std::vector<RecordedCall> d = calls("DetectResolution");
        ASSERT_EQ(1u, d.size());
        // These are the parameters as they stood when the call was made, before the library wrote
        // its answer into them.
        const DetectResolutionParams p = Before<DetectResolutionParams>(d[0]);
        EXPECT_EQ(72u, p.size);
        EXPECT_EQ(4, p.value4);
        EXPECT_EQ(40, p.width);
        EXPECT_EQ(600, p.xres);
        EXPECT_EQ(45, p.value32);
        EXPECT_EQ(-1, p.value36);
        EXPECT_EQ(-1, p.value40);
        Release(run);
    }
    // When detection fails the step returns success and passes the page on at its own resolution.
    Answer fail;
    fail.result = 4;
    script("DetectResolution", fail);
    MudAlmanac info;
    CAutoResolution step;
    ASSERT_EQ(0, step.Init(&info));
    StepRun run = Execute(step, NewPage(40, 40, 600, 8, Ramp));
    EXPECT_EQ(0, run.code) << "a failed detection is no error";
    EXPECT_EQ(run.in, run.out);
    Release(run);
}

}  // namespace
