// The band steps against a recording orvip.dll (doubles/IpRecorder.*) copied
// beside the test program for each test: the lines CCutOut hands out of each
// band, and what COrvEdge and COrvEdgeBlock pass and hold until the page ends.
#include "CleanupStepsFixture.h"

using namespace orv;
using namespace retouchtest;

namespace {

// ---- CCutOut -------------------------------------------------------------

struct CutCase {
    const char* what;
    int32_t appLeft, appTop, appWidth, appLength;  // 1/1200 inch; the scanner side at 0
    int32_t bands;                                 // of 100 lines, 40 pixels wide
    // Per band: lines handed out (0: dropped), and the first line's number.
    std::vector<std::pair<int32_t, int32_t>> out;
    // Columns left after the window is cut to the 40 of the band.
    int32_t outWidth;
    int32_t outLeft;  // the band's column the lines handed out start at
};

// Each case feeds one step its bands in page order, since the step has to know how many lines went
// by to place the window.
TEST_F(CleanupSteps, CutOutHandsOutTheWindowsLinesOfEachBand) {
    const CutCase cases[] = {
        {"2 inches below, 300 lines", 120, 2400, 40, 1200, 10,
         {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 600}, {100, 700}, {100, 800}, {0, 0}}, 10, 30},
        {"starting inside a band", 0, 200, 160, 480, 4, {{50, 50}, {70, 100}, {0, 0}, {0, 0}}, 40, 0},
        {"above the scanned area counts from its top", 0, -240, 160, 480, 3, {{100, 0}, {20, 100}, {0, 0}}, 40, 0},
        {"left of the scanned area: its columns in the band", -40, 0, 80, 400, 1, {{100, 0}}, 10, 0},
        {"past the right edge: cut at the band", 140, 0, 80, 400, 1, {{100, 0}}, 5, 35},
    };
    for (const CutCase& c : cases) {
        info.sides[1].left = c.appLeft;
        info.sides[1].top = c.appTop;
        info.sides[1].width = c.appWidth;
        info.sides[1].length = c.appLength;
        info.sides[0].left = info.sides[0].top = 0;
        CCutOut step;
        ASSERT_EQ(0, step.Init(&info)) << c.what;
        for (int32_t b = 0; b < c.bands; ++b) {
            CImg* band = Lines(40, 100, 8, b * 100);
            // The extra reference keeps the band readable after execute has given up the caller's
            // one, and lets the Release below show the count.
            band->AddRef();
            IOrvImage* in = band;
            IOrvImage* out = nullptr;
            ASSERT_EQ(0, step.execute(in, &out, &store)) << c.what << " band " << b;
            const auto [lines, first] = c.out[static_cast<size_t>(b)];
            if (lines == 0) {
                EXPECT_EQ(nullptr, out) << c.what << " band " << b;
                // A dropped band is consumed: execute clears the caller's pointer, so there is
                // nothing left here to release through it.
                EXPECT_EQ(nullptr, in);
                EXPECT_EQ(0u, band->Release()) << "the dropped band is released once";
                continue;
            }
            ASSERT_NE(nullptr, out);
            EXPECT_EQ(lines, out->get_length()) << c.what << " band " << b;
            EXPECT_EQ(c.outWidth, out->get_width()) << c.what;
            // Lines(): line y's byte i is y + i.
            EXPECT_EQ(static_cast<uint8_t>(first + c.outLeft), out->get_data()[0]) << c.what << " band " << b;
            EXPECT_EQ(static_cast<uint8_t>(first + c.outLeft + 1), out->get_data()[1]) << c.what << " band " << b;
            // Stepping by get_sync checks that the second line starts at the same column as the
            // first.
            if (lines > 1) { EXPECT_EQ(static_cast<uint8_t>(first + 1 + c.outLeft), out->get_data()[out->get_sync()]); }
            // When the step hands the band itself back, out carries no reference of its own, so
            // only a separate image is released.
            if (out != in) out->Release();
            in->Release();
            band->Release();
        }
    }
}

// ---- COrvEdge and COrvEdgeBlock ----------------------------------------

TEST_F(CleanupSteps, EdgeLevelsFromValue2) {
    // The level is the high 16 bits held to 1 through 5: 0x3FFFF still gives 3, 0x90000 drops to
    // 5, and zero or negative values rise to 1.
    const std::pair<int32_t, int32_t> levels[] = {{0, 1}, {0xFFFF, 1}, {0x10000, 1}, {0x30000, 3},
                                                  {0x3FFFF, 3}, {0x90000, 5}, {-0x10000, 1}};
    for (const auto& [value, level] : levels) EXPECT_EQ(level, EdgeLevel(value)) << std::hex << value;
}

TEST_F(CleanupSteps, EdgePageFormPassesTheLevelAndColourSetUp) {
    info.value(AV_EDGE, 0x30000);
    // Gray must run first: the expected list and edge[0] and edge[1] below depend on this order.
    for (int32_t bpp : {8, 24}) {
        COrvEdge step;
        ASSERT_EQ(0, step.Init(&info));
        IOrvImage* in = Lines(16, 8, bpp);
        IOrvImage* out = nullptr;
        ASSERT_EQ(0, step.execute(in, &out, &store));
        EXPECT_EQ(in, out);
        in->Release();
    }
    // Gray goes straight to EdgeFuncEx; only colour creates a handle first.
    const std::vector<std::string> expected = {"EdgeFuncEx", "CreateEdgeFuncHandle", "EdgeFuncEx"};
    EXPECT_EQ(expected, entries());
    const std::vector<iprecorder::RecordedCall> edge = calls("EdgeFuncEx");
    EXPECT_EQ(44u, Field<uint32_t>(edge[0], 0));
    EXPECT_EQ(3, Field<int32_t>(edge[0], 4)) << "gray: the level alone";
    EXPECT_EQ(0, Field<int32_t>(edge[0], 12));
    EXPECT_EQ(0x203, Field<int32_t>(edge[1], 4)) << "interleaved colour: level + 0x200";
    EXPECT_EQ(5, Field<int32_t>(edge[1], 12));
    EXPECT_EQ(edge[1].dest.data, edge[1].source.data) << "in place";
}

struct EdgeBandCase {
    const char* what;
    int32_t held, startLength, finishLength;  // as RecorderHold takes them
    int32_t lastBand;                         // lines of the band at the end of the page, 0 for none
    int32_t firstOut;                         // lines of the first band handed out (0: none)
    // The band's 100 lines less those handed out, as in 100 - 96 = 4. Above zero, it also means a
    // finish call is expected.
    int32_t heldLines;                        // what the step counts as held
    // Held lines plus the last band, unless the finish reports fewer: 4 + 50 = 54, but 2 when it
    // reports 2.
    int32_t endOut;                           // lines of the image at the end of the page (0: none)
};
// Leaves a length to the recorder: the start then gives the band less the held lines, the finish
// all the lines asked for.
constexpr int32_t kOwn = iprecorder::kUnset;

TEST_F(CleanupSteps, EdgeBandsHoldLinesUntilTheEndOfThePage) {
    const EdgeBandCase cases[] = {
        {"96 of 100 given, 4 flushed", 4, kOwn, kOwn, 0, 96, 4, 4},
        {"4 held, flushed with a last band of 50", 4, kOwn, kOwn, 50, 96, 4, 54},
        {"none held: the end passes the last band", 0, kOwn, kOwn, 30, 100, 0, 30},
        {"a length past the band counts as the band", 0, 150, kOwn, 0, 100, 0, 0},
        {"a negative length: none given, all held", 0, -3, kOwn, 0, 0, 100, 100},
        {"none given: all held", 0, 0, kOwn, 0, 0, 100, 100},
        {"a finish length past what was made is cut", 4, kOwn, 999, 0, 96, 4, 4},
        {"a finish giving fewer lines", 4, kOwn, 2, 0, 96, 4, 2},
    };
    for (const EdgeBandCase& c : cases) {
        // Set before the first execute, which makes the start call these lengths apply to.
        hold(c.held, c.startLength, c.finishLength);
        COrvEdgeBlock step;
        ASSERT_EQ(0, step.Init(&info)) << c.what;
        IOrvImage* in = Lines(16, 100);
        // Kept because execute can set in to null, and the view's data is compared with the
        // band's.
        IOrvImage* first = in;
        IOrvImage* out = nullptr;
        ASSERT_EQ(0, step.execute(in, &out, &store)) << c.what;
        if (c.firstOut == 0) {
            EXPECT_EQ(nullptr, out) << c.what;
            EXPECT_EQ(nullptr, in) << c.what;
        } else {
            ASSERT_NE(nullptr, out) << c.what;
            EXPECT_EQ(c.firstOut, out->get_length()) << c.what;
            EXPECT_EQ(first->get_data(), out->get_data()) << c.what << ": a view of the band";
            // The view goes first, while the band whose pixels it points into is still referenced.
            if (out != in) out->Release();
            in->Release();
        }
        // A second band goes through the continue call, as it is.
        in = Lines(16, 100);
        // Getting the same image back shows that the held lines stay as the first band left them.
        ASSERT_EQ(0, step.execute(in, &out, &store));
        EXPECT_EQ(in, out);
        in->Release();
        in = c.lastBand ? Lines(16, c.lastBand) : nullptr;
        // Cleared so that a pointer left from the second band can't pass for a result of
        // execute_end.
        out = nullptr;
        ASSERT_EQ(0, step.execute_end(in, &out, &store)) << c.what;
        if (c.endOut == 0) {
            EXPECT_EQ(nullptr, out) << c.what;
        } else {
            ASSERT_NE(nullptr, out) << c.what;
            EXPECT_EQ(c.endOut, out->get_length()) << c.what;
            // With nothing held, the last band itself comes back, so there is no new image to
            // check or release.
            if (out != in) {
                EXPECT_EQ(0x5A, out->get_data()[0]) << c.what << ": the finish filled the new image";
                out->Release();
            }
        }
        // Unlike a band dropped by execute, the last band stays the caller's to release.
        if (in) in->Release();
        // Checked before UnInit, so it is the end of the page that brings the count to zero.
        EXPECT_EQ(0, step.held_lines());
        step.UnInit();
        const std::vector<iprecorder::RecordedCall> starts = calls("EdgeFuncStartEx");
        // Two bands went through, yet only the first may start the library's run.
        ASSERT_EQ(1u, starts.size()) << c.what;
        EXPECT_EQ(100, starts[0].source.length);
        const std::vector<iprecorder::RecordedCall> finishes = calls("EdgeFuncFinishEx");
        if (c.heldLines > 0) {
            ASSERT_EQ(1u, finishes.size()) << c.what;
            const iprecorder::RecordedCall& f = finishes[0];
            // The finish is always offered room for all lines, 4 + 50 = 54 with a last band, even
            // where it reports fewer.
            EXPECT_EQ(c.heldLines + c.lastBand, f.dest.length) << c.what;
            if (c.lastBand == 0) {
                EXPECT_EQ(52u, f.source.size);
                EXPECT_EQ(nullptr, f.source.data);
                EXPECT_EQ(0, f.source.width) << "the descriptor of no image";
            } else {
                EXPECT_EQ(c.lastBand, f.source.length);
            }
        } else {
            // With no lines held, the library isn't called at the end, even when a last band
            // arrives.
            EXPECT_TRUE(finishes.empty()) << c.what;
        }
        // Empties the record, so the count of one start holds for each case alone.
        reset();
    }
}


}  // namespace
