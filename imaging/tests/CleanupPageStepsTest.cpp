// The page clean-up steps against a recording orvip.dll (doubles/IpRecorder.*)
// copied beside the test program for each test, and the real Tessit.dll where
// a test asks for it: what lamp removal, back-page erasing, background
// smoothing, border removal and hole deletion pass and read back, and each
// step's code when its library cannot be loaded.
#include "CleanupStepsFixture.h"

using namespace orv;
using namespace retouchtest;

namespace {

// ---- CRemoveLamp -----------------------------------------------------------

TEST_F(CleanupSteps, LampRemovalMeasuresThenEndsWithTheBackImage) {
    // The store takes over the reference the image is created with. Its size of 12 x 20 comes back
    // in the step's parameters below, at offsets 84 and 88.
    auto* back = new CountedImage("back", 8, 12, 20);
    store.entries[INFO_BACK_IMAGE] = back;
    // This second reference keeps the object alive once the step has emptied the store's entry, so
    // that refs() can still be read at the end.
    back->AddRef();
    CRemoveLamp step;
    ASSERT_EQ(0, step.Init(&info));
    IOrvImage* in = Lines(16, 8);
    IOrvImage* out = nullptr;
    ASSERT_EQ(0, step.execute(in, &out, &store));
    EXPECT_EQ(in, out);
    // The numbers given to Field() are byte offsets into the parameter block as it stood before
    // the call.
    const std::vector<iprecorder::RecordedCall> lamp = calls("DetectSlantAndSizeEx");
    ASSERT_EQ(2u, lamp.size());
    // Both calls go to the same entry. The value at offset 12 tells them apart: 5 for the one with
    // the page's pixels, then 4 for the one without.
    EXPECT_EQ(5, Field<int32_t>(lamp[0], 12));
    EXPECT_EQ(in->get_data(), lamp[0].dest.data);
    EXPECT_EQ(4, Field<int32_t>(lamp[1], 12));
    EXPECT_EQ(nullptr, lamp[1].dest.data) << "the second call comes without the page's pixels";
    EXPECT_EQ(100u, Field<uint32_t>(lamp[0], 0));
    EXPECT_EQ(12, Field<int32_t>(lamp[0], 4));
    EXPECT_EQ(-1, Field<int32_t>(lamp[0], 76));
    EXPECT_EQ(-1, Field<int32_t>(lamp[0], 80));
    EXPECT_EQ(12, Field<int32_t>(lamp[0], 84));
    EXPECT_EQ(20, Field<int32_t>(lamp[0], 88));
    EXPECT_EQ(300, Field<int32_t>(lamp[0], 92));
    EXPECT_EQ(nullptr, store.entries[INFO_BACK_IMAGE]) << "key 0 emptied";
    // Two references before the step, one from creation and one from AddRef, less the one the step
    // drops with the store's entry, leave 1.
    EXPECT_EQ(1u, back->refs()) << "only the test's own reference is left";
    back->Release();
    in->Release();
}

TEST_F(CleanupSteps, LampRemovalStopsAtTheFirstFailureOrWithoutABackImage) {
    CRemoveLamp step;
    ASSERT_EQ(0, step.Init(&info));
    IOrvImage* in = Lines(16, 8);
    IOrvImage* out = nullptr;
    ASSERT_EQ(0, step.execute(in, &out, &store));
    EXPECT_TRUE(calls().empty()) << "no back image: no call";
    // No AddRef here, since the test does not look at the image again.
    store.entries[INFO_BACK_IMAGE] = new CountedImage("back", 8, 12, 20);
    answer("DetectSlantAndSizeEx", -8);
    ASSERT_EQ(0, step.execute(in, &out, &store));
    // One call instead of two: after the -8 the call with 4 at offset 12 is not made, yet execute
    // still answers 0.
    EXPECT_EQ(1u, calls("DetectSlantAndSizeEx").size());
    in->Release();
}

// ---- CEraseBackPage --------------------------------------------------------

TEST_F(CleanupSteps, EraseLevelsFromValue4) {
    // The table fits the high word less 1, held within 0 to 6: 0x30001 gives 3 - 1 = 2, 0x90000
    // gives 8 and is cut to 6, and -1 ends at 0. The low word changes nothing.
    const std::pair<int32_t, int32_t> levels[] = {{0xFFFF, 0}, {0x10000, 0}, {0x10001, 0}, {0x30001, 2},
                                                  {0x70000, 6}, {0x90000, 6}, {-1, 0}};
    for (const auto& [value, level] : levels) EXPECT_EQ(level, EraseBackPageLevel(value)) << std::hex << value;
}

TEST_F(CleanupSteps, EraseBackPageWorksOnThePageInPlaceAndAnswerZeroIsSuccess) {
    info.value(AV_ERASE_BACK_PAGE, 0x30001);
    CEraseBackPage step;
    ASSERT_EQ(0, step.Init(&info));
    IOrvImage* in = Lines(16, 8, 24);
    IOrvImage* out = nullptr;
    answer("EraseBackPage", -5);
    ASSERT_EQ(0, step.execute(in, &out, &store)) << "a library failure is logged, not returned";
    EXPECT_EQ(in, out);
    const std::vector<iprecorder::RecordedCall> erase = calls("EraseBackPage");
    ASSERT_EQ(1u, erase.size());
    EXPECT_EQ(8u, Field<uint32_t>(erase[0], 0));
    EXPECT_EQ(2, Field<int32_t>(erase[0], 4));
    // The same address as destination and source is what makes the work in place.
    EXPECT_EQ(in->get_data(), erase[0].dest.data);
    EXPECT_EQ(in->get_data(), erase[0].source.data);
    in->Release();
}

// ---- CBackgroundSmoothing ---------------------------------------------------

struct SmoothingCase {
    const char* what;
    int32_t x, y, w, h;                 // the area DetectWidth reports on a 40 x 50 page
    int32_t darkColumnsFrom;            // columns from here on are dark (40: none)
    // The eight numbers stand in the order in which the step writes them into its parameters, from
    // offset 20 on, so the order here must not change.
    int32_t points[8];                  // left x, y; top x, y; bottom x, y; right x, y
};

TEST_F(CleanupSteps, BackgroundSmoothingFindsFourPointsOnTheAreasEdges) {
    // In the first case the far edges are x + w = 10 + 20 = 30 and y + h = 5 + 30 = 35. In the
    // second 10 + 30 = 40 lies past the last column and becomes 39. In the third the top edge ends
    // at 24, the last bright column before 25.
    const SmoothingCase cases[] = {
        {"all background", 10, 5, 20, 30, 40, {10, 5, 30, 5, 10, 35, 30, 35}},
        {"area touching the right edge", 10, 5, 30, 30, 40, {10, 5, 39, 5, 10, 35, 39, 35}},
        // The right column is dark all down: its row stays as it was (0).
        {"dark from column 25 on", 10, 5, 20, 30, 25, {10, 5, 24, 5, 10, 35, 30, 0}},
    };
    for (const SmoothingCase& c : cases) {
        area(c.x, c.y, c.w, c.h);
        CBackgroundSmoothing step;
        ASSERT_EQ(0, step.Init(&info));
        // The slice is known right after Init, before a page is given, so it is not taken from the
        // page's own 50 lines.
        EXPECT_EQ(50, step.slice());
        CImg* page = Lines(40, 50);
        // Lines() leaves a ramp of grays; overwriting every pixel makes the split between
        // background (200) and dark (10) exact.
        for (int32_t y = 0; y < 50; ++y)
            for (int32_t x = 0; x < 40; ++x) page->set_pixel(x, y, x >= c.darkColumnsFrom ? 10 : 200);
        IOrvImage* in = page;
        IOrvImage* out = nullptr;
        ASSERT_EQ(0, step.execute(in, &out, &store));
        const std::vector<iprecorder::RecordedCall> smoothing = calls("ColorSaturation");
        ASSERT_EQ(1u, smoothing.size()) << c.what;
        EXPECT_EQ(50, Field<int32_t>(calls("DetectWidth").back(), 40)) << "the slice";
        const iprecorder::RecordedCall& s = smoothing[0];
        EXPECT_EQ(64u, Field<uint32_t>(s, 0));
        EXPECT_EQ(4, Field<int32_t>(s, 4));
        EXPECT_EQ(-1, Field<int32_t>(s, 12));
        EXPECT_EQ(18, Field<int32_t>(s, 16));
        // Field i lies at 20 + 4 * i, so the last one, the right point's y, is at offset 48.
        for (int i = 0; i < 8; ++i) EXPECT_EQ(c.points[i], Field<int32_t>(s, 20 + 4 * i)) << c.what << " field " << i;
        in->Release();
        // Without this the next case would count this case's ColorSaturation call too and fail on
        // the size of 1.
        reset();
    }
}

TEST_F(CleanupSteps, BackgroundSmoothingSkipsAPageWithoutArea) {
    CBackgroundSmoothing step;
    ASSERT_EQ(0, step.Init(&info));
    IOrvImage* in = Lines(40, 50);
    IOrvImage* out = nullptr;
    ASSERT_EQ(0, step.execute(in, &out, &store)) << "an area of zeros";
    // For this entry 0 is the failing answer. The area is set to 5 x 5 as well, so that the skip
    // can come from the answer alone and not from an empty area.
    answer("DetectWidth", 0);
    area(1, 1, 5, 5);
    ASSERT_EQ(0, step.execute(in, &out, &store)) << "DetectWidth failing";
    EXPECT_TRUE(calls("ColorSaturation").empty());
    // Both pages were measured, so the missing smoothing is the step's decision after DetectWidth
    // and not an earlier exit.
    EXPECT_EQ(2u, calls("DetectWidth").size());
    in->Release();
}

// ---- CRemoveBorder -----------------------------------------------------------

TEST_F(CleanupSteps, RemoveBorderDetectsMasksAndReleasesInThatOrder) {
    CRemoveBorder step;
    ASSERT_EQ(0, step.Init(&info));
    IOrvImage* in = Lines(16, 8);
    IOrvImage* out = nullptr;
    answer("DetectOutline", -4);
    ASSERT_EQ(0, step.execute(in, &out, &store));
    // ReleaseOutline has to follow the mask even after a failed detection, which is why the
    // failure is scripted here.
    const std::vector<std::string> expected = {"DetectOutline", "ImageMask", "ReleaseOutline"};
    EXPECT_EQ(expected, entries()) << "the mask comes whatever the detection answered";
    // Held by value, because calls() returns a temporary vector that is gone after this statement.
    const iprecorder::RecordedCall detect = calls("DetectOutline")[0];
    EXPECT_EQ(48u, Field<uint32_t>(detect, 0));
    EXPECT_EQ(1000, Field<int32_t>(detect, 4));
    EXPECT_EQ(1000, Field<int32_t>(detect, 8));
    EXPECT_EQ(128, Field<int32_t>(detect, 32));
    EXPECT_EQ(-800, Field<int32_t>(detect, 36));
    in->Release();
}

// ---- CDeleteHole with the real Tessit.dll ------------------------------------

TEST_F(CleanupSteps, DeleteHoleFillsAPunchHoleInPlace) {
    // The copy must be there before Init, which fails with kBadArgument when Tessit.dll is
    // missing. TearDown deletes it again.
    ASSERT_TRUE(CopyFileA(Beside("tessit_copy.dll").c_str(), Beside("Tessit.dll").c_str(), FALSE));
    CDeleteHole step;
    ASSERT_EQ(0, step.Init(&info));
    // A 300 dpi gray page of 2 x 3 inches, paper 220, with a 6 mm hole (71
    // pixels across) 10 mm from the left edge.
    CImg* page = Lines(600, 900);
    for (int32_t y = 0; y < 900; ++y)
        for (int32_t x = 0; x < 600; ++x) {
            // 10 mm at 300 dpi are 10 / 25.4 * 300 = 118 pixels, the centre's column. A radius of
            // 35 gives 35 + 1 + 35 = 71 pixels across.
            const int32_t dx = x - 118, dy = y - 450;
            page->set_pixel(x, y, dx * dx + dy * dy <= 35 * 35 ? 15 : 220);
        }
    IOrvImage* in = page;
    IOrvImage* out = nullptr;
    ASSERT_EQ(0, step.execute(in, &out, &store));
    EXPECT_EQ(in, out);
    EXPECT_EQ(220u, page->get_pixel(118, 450)) << "the hole's middle";
    // Column 148 is still inside the radius of 35 and was 15 before, so this shows that the fill
    // reaches towards the rim.
    EXPECT_EQ(220u, page->get_pixel(118 + 30, 450));
    in->Release();
}

// ---- Load failures -----------------------------------------------------------

TEST(CleanupStepLoads, EachStepAnswersItsOwnCodeWithoutItsLibrary) {
    // This test runs without the fixture, so no recorder is copied. Deleting both files also
    // removes copies left behind by an interrupted run.
    DeleteFileA(Beside("orvip.dll").c_str());
    DeleteFileA(Beside("Tessit.dll").c_str());
    ScriptedAlmanac info;
    // The HRESULT form of the Windows error 126, module not found. The literal does not fit a
    // signed 32-bit integer, hence the cast.
    const int32_t notFound = static_cast<int32_t>(0x8007007E);
    struct Row {
        const char* step;
        COrvIPModule* made;
        int32_t expected;
    };
    // Init's answer differs by step: lamp removal treats a missing library as success, the two
    // edge steps pass on the system's code, and the others answer a code of their own.
    const Row rows[] = {
        {"CRemoveLamp", new CRemoveLamp, 0},
        {"CEraseBackPage", new CEraseBackPage, isis::kEmptyEntry},
        {"COrvEdge", new COrvEdge, notFound},
        {"COrvEdgeBlock", new COrvEdgeBlock, notFound},
        {"CDeleteHole", new CDeleteHole, isis::kBadArgument},
        {"CBackgroundSmoothing", new CBackgroundSmoothing, isis::kEmptyEntry},
        {"CRemoveBorder", new CRemoveBorder, isis::kEmptyEntry},
    };
    for (const Row& row : rows) {
        // EXPECT rather than ASSERT, so that a wrong row is reported and the loop still deletes
        // this step and checks the rest.
        EXPECT_EQ(row.expected, row.made->Init(&info)) << row.step;
        EXPECT_STREQ(row.step, row.made->class_name());
        delete row.made;
    }
    // The lamp step then does nothing at all.
    CRemoveLamp lamp;
    ASSERT_EQ(0, lamp.Init(&info));
    // Init answered 0, so has_library() is what tells this state from a working step.
    EXPECT_FALSE(lamp.has_library());
    MemoryStore store;
    store.entries[INFO_BACK_IMAGE] = new CountedImage("back");
    IOrvImage* in = new CountedImage("page");
    IOrvImage* out = nullptr;
    EXPECT_EQ(0, lamp.execute(in, &out, &store));
    EXPECT_EQ(in, out);
    EXPECT_NE(nullptr, store.entries[INFO_BACK_IMAGE]) << "the back image stays";
    in->Release();
}

}  // namespace
