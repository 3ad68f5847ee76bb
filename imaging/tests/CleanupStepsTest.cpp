// The page clean-up steps and the detection images against a recording
// orvip.dll (doubles/IpRecorder.*) copied beside the test program for each
// test, and the real Tessit.dll where a test asks for it: what the steps
// pass, how they read the answers, the lines they hand out, and each
// step's code when its library cannot be loaded.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "BackgroundSmoothing.h"
#include "CreateImageForIP.h"
#include "CutOut.h"
#include "DeleteHole.h"
#include "EraseBackPage.h"
#include "ImageFactory.h"
#include "ModuleFolder.h"
#include "OrvEdgeBlock.h"
#include "RemoveBorder.h"
#include "RemoveLamp.h"
#include "RetouchDoubles.h"
#include "doubles/IpRecorder.h"
#include "orv/IsisErrors.h"

using namespace orv;
using namespace retouchtest;

namespace {

// SetUp and TearDown take their paths from here too, so the file copied, loaded and deleted is one
// and the same.
std::string Beside(const char* name) { return FileBesideModule(ThisModule(), name); }

// The offset counts bytes into the parameter block noted before the call. memcpy is used because
// the block is plain bytes with no promise of alignment; the caller must keep offset + sizeof(T)
// inside it.
template <class T>
T Field(const iprecorder::RecordedCall& call, size_t offset) {
    T value{};
    std::memcpy(&value, call.before + offset, sizeof(T));
    return value;
}

// A gray (or colour) image whose line y starts with byte y + first.
CImg* Lines(int32_t width, int32_t length, int32_t bpp = 8, int32_t first = 0, int32_t dpi = 300) {
    ImageInfo info;
    info.width = width;
    info.length = length;
    info.xres = info.yres = dpi;
    info.bpp = bpp;
    CImg* image = create_image(info);
    // The ramp makes each byte tell its place: byte i of line y is (y + first + i) modulo 256.
    // Tests use it to see which line and column a result starts at. The image belongs to the
    // caller.
    for (int32_t y = 0; y < length; ++y) {
        uint8_t* line = image->get_data() + static_cast<size_t>(y) * image->get_sync();
        for (int32_t i = 0; i < width * bpp / 8; ++i) line[i] = static_cast<uint8_t>(y + first + i);
        // The loop has written this value already, unless the width comes to less than one byte,
        // as with 4 pixels at 1 bit.
        line[0] = static_cast<uint8_t>(y + first);
    }
    return image;
}

// The copy covers the full stride of each row, padding included, and stays valid after the image
// is changed or released.
std::vector<uint8_t> BytesOf(IOrvImage* image) {
    const uint8_t* data = image->get_data();
    return std::vector<uint8_t>(data, data + static_cast<size_t>(image->get_sync()) * image->get_length());
}

// The recorder's notes live in the loaded DLL. The handle held here keeps it loaded from SetUp to
// TearDown, so a test may read calls() after a step's UnInit.
class CleanupSteps : public ::testing::Test {
protected:
    void SetUp() override {
        // An older copy is overwritten (FALSE), so a run that was cut short does not block the
        // next one.
        ASSERT_TRUE(CopyFileA(Beside("orvip_recorder.dll").c_str(), Beside("orvip.dll").c_str(), FALSE));
        m_module = LoadLibraryA(Beside("orvip.dll").c_str());
        ASSERT_NE(nullptr, m_module);
        m_count = entry<iprecorder::CountFn>("RecorderCount");
        m_call = entry<iprecorder::GetFn>("RecorderGet");
        m_script = entry<iprecorder::ScriptFn>("RecorderScript");
        hold = entry<iprecorder::HoldFn>("RecorderHold");
        area = entry<iprecorder::AreaFn>("RecorderArea");
        m_reset = entry<iprecorder::ResetFn>("RecorderReset");
        m_standIn = entry<iprecorder::StandInFn>("RecorderStandIn");
        reset();
    }
    // GetProcAddress gives a generic function pointer; the way through void* turns it into the
    // entry's own type without a compiler warning about mismatched signatures.
    template <class Fn>
    Fn entry(const char* name) const {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m_module, name)));
    }
    // The steps' calls without pixel work: the recorder's stand-in mode.
    void reset() const {
        m_reset();
        m_standIn(1);
    }
    // The code an entry answers from now on.
    void answer(const char* entry, int32_t code) const {
        // Only the result is set; the other members of the answer keep their defaults.
        iprecorder::Answer a;
        a.result = code;
        m_script(entry, &a);
    }
    void TearDown() override {
        // The library is freed before its file is deleted, because Windows refuses to delete a
        // loaded DLL. After a SetUp that stopped early the handle may be null, and TearDown still
        // runs.
        if (m_module) FreeLibrary(m_module);
        DeleteFileA(Beside("orvip.dll").c_str());
        DeleteFileA(Beside("Tessit.dll").c_str());
    }

    // The calls noted, of one entry or of all.
    std::vector<iprecorder::RecordedCall> calls(const char* entry = nullptr) const {
        std::vector<iprecorder::RecordedCall> all;
        for (int32_t i = 0; i < m_count(); ++i) {
            iprecorder::RecordedCall call{};
            m_call(i, &call);
            // Compared as a whole name, so EdgeFuncEx does not pick up EdgeFuncStartEx or
            // EdgeFuncFinishEx.
            if (!entry || std::strcmp(call.entry, entry) == 0) all.push_back(call);
        }
        return all;
    }
    // One name per call in calling order, repeats included.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const iprecorder::RecordedCall& c : calls()) names.push_back(c.entry);
        return names;
    }

    iprecorder::HoldFn hold = nullptr;
    iprecorder::AreaFn area = nullptr;
    ScriptedAlmanac info;
    MemoryStore store;

private:
    HMODULE m_module = nullptr;
    iprecorder::CountFn m_count = nullptr;
    iprecorder::GetFn m_call = nullptr;
    iprecorder::ScriptFn m_script = nullptr;
    iprecorder::ResetFn m_reset = nullptr;

protected:
    iprecorder::StandInFn m_standIn = nullptr;
};

// ---- CCutOut -------------------------------------------------------------

struct CutCase {
    const char* what;
    int32_t appLeft, appTop, appWidth, appLength;  // 1/1200 inch; the scanner side at 0
    int32_t bands;                                 // of 100 lines, 40 pixels wide
    // Per band: lines handed out (0: dropped), and the first line's number.
    std::vector<std::pair<int32_t, int32_t>> out;
    int32_t outWidth;
    int32_t outLeft;  // the band's column the lines handed out start at
};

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
        // With the scanner side at 0, the window's position is also its position in the bands.
        info.sides[0].left = info.sides[0].top = 0;
        // One step takes all the bands of a case. The bands have the same size, so it has to count
        // the lines that went by to know where the window starts.
        CCutOut step;
        ASSERT_EQ(0, step.Init(&info)) << c.what;
        for (int32_t b = 0; b < c.bands; ++b) {
            // The first byte goes on from band to band, so the bytes handed out show the line of
            // the page they came from.
            CImg* band = Lines(40, 100, 8, b * 100);
            // The extra reference keeps the band alive after the step has dropped it, so that its
            // count can be checked.
            band->AddRef();
            IOrvImage* in = band;
            IOrvImage* out = nullptr;
            ASSERT_EQ(0, step.execute(in, &out, &store)) << c.what << " band " << b;
            const auto [lines, first] = c.out[static_cast<size_t>(b)];
            // For a dropped band the step releases the caller's reference and clears both
            // pointers. Of the two references the test's own is left, and releasing it must give
            // 0.
            if (lines == 0) {
                EXPECT_EQ(nullptr, out) << c.what << " band " << b;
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
            // The next row starts one stride on, and the stride of the output may differ from that
            // of the band.
            if (lines > 1) EXPECT_EQ(static_cast<uint8_t>(first + 1 + c.outLeft), out->get_data()[out->get_sync()]);
            // When the step hands the band back as it is, in and out share one reference, and a
            // second Release would be one too many.
            if (out != in) out->Release();
            in->Release();
            band->Release();
        }
    }
}

// ---- COrvEdge and COrvEdgeBlock ----------------------------------------

TEST_F(CleanupSteps, EdgeLevelsFromValue2) {
    // The table fits the high word held within 1 to 5: 0x3FFFF gives 3 whatever the low word,
    // 0x90000 gives 9 and is cut to 5, and 0 or a negative word becomes 1.
    const std::pair<int32_t, int32_t> levels[] = {{0, 1}, {0xFFFF, 1}, {0x10000, 1}, {0x30000, 3},
                                                  {0x3FFFF, 3}, {0x90000, 5}, {-0x10000, 1}};
    for (const auto& [value, level] : levels) EXPECT_EQ(level, EdgeLevel(value)) << std::hex << value;
}

TEST_F(CleanupSteps, EdgePageFormPassesTheLevelAndColourSetUp) {
    info.value(AV_EDGE, 0x30000);
    // There is no reset between the two passes, so the calls of the gray page and of the colour
    // page stand in one list below.
    for (int32_t bpp : {8, 24}) {
        COrvEdge step;
        ASSERT_EQ(0, step.Init(&info));
        IOrvImage* in = Lines(16, 8, bpp);
        IOrvImage* out = nullptr;
        ASSERT_EQ(0, step.execute(in, &out, &store));
        EXPECT_EQ(in, out);
        in->Release();
    }
    // The gray page makes the first call alone. The colour page needs a handle, which has to be
    // created before its EdgeFuncEx call.
    const std::vector<std::string> expected = {"EdgeFuncEx", "CreateEdgeFuncHandle", "EdgeFuncEx"};
    EXPECT_EQ(expected, entries());
    const std::vector<iprecorder::RecordedCall> edge = calls("EdgeFuncEx");
    EXPECT_EQ(44u, Field<uint32_t>(edge[0], 0));
    EXPECT_EQ(3, Field<int32_t>(edge[0], 4)) << "gray: the level alone";
    EXPECT_EQ(0, Field<int32_t>(edge[0], 12));
    // The high word of 0x30000 gives level 3, and 3 + 0x200 is 0x203.
    EXPECT_EQ(0x203, Field<int32_t>(edge[1], 4)) << "interleaved colour: level + 0x200";
    EXPECT_EQ(5, Field<int32_t>(edge[1], 12));
    EXPECT_EQ(edge[1].dest.data, edge[1].source.data) << "in place";
}

struct EdgeBandCase {
    const char* what;
    int32_t held, startLength, finishLength;  // as RecorderHold takes them
    int32_t lastBand;                         // lines of the band at the end of the page, 0 for none
    int32_t firstOut;                         // lines of the first band handed out (0: none)
    // The lines of the first band that were not handed out: 100 - firstOut.
    int32_t heldLines;                        // what the step counts as held
    // With lines held this is normally the held lines plus the last band, 4 + 50 = 54, unless the
    // finish reports fewer.
    int32_t endOut;                           // lines of the image at the end of the page (0: none)
};
// Leaves a length to the recorder itself: with 4 held and no length scripted it gives 100 - 4 = 96
// lines.
constexpr int32_t kOwn = iprecorder::kUnset;

TEST_F(CleanupSteps, EdgeBandsHoldLinesUntilTheEndOfThePage) {
    // Lengths the library reports are brought into range before use: 150 counts as the band's 100,
    // so nothing is held; -3 counts as 0, so all 100 are held; a finish length of 999 is cut to
    // the 4 lines there are. A smaller one, 2, is taken as it is.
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
        // Has to come before the band is given to the step, as the start call already answers with
        // these lengths.
        hold(c.held, c.startLength, c.finishLength);
        COrvEdgeBlock step;
        ASSERT_EQ(0, step.Init(&info)) << c.what;
        IOrvImage* in = Lines(16, 100);
        // execute may clear in, so the band's address is kept. It is read again just in the branch
        // where the band is still there.
        IOrvImage* first = in;
        IOrvImage* out = nullptr;
        ASSERT_EQ(0, step.execute(in, &out, &store)) << c.what;
        // When no line can be given yet, the step takes the band over and clears in, so there is
        // nothing left to release here.
        if (c.firstOut == 0) {
            EXPECT_EQ(nullptr, out) << c.what;
            EXPECT_EQ(nullptr, in) << c.what;
        } else {
            ASSERT_NE(nullptr, out) << c.what;
            EXPECT_EQ(c.firstOut, out->get_length()) << c.what;
            EXPECT_EQ(first->get_data(), out->get_data()) << c.what << ": a view of the band";
            // The view goes before the band, because it shows the band's own pixels.
            if (out != in) out->Release();
            in->Release();
        }
        // A second band goes through the continue call, as it is.
        in = Lines(16, 100);
        ASSERT_EQ(0, step.execute(in, &out, &store));
        EXPECT_EQ(in, out);
        in->Release();
        in = c.lastBand ? Lines(16, c.lastBand) : nullptr;
        out = nullptr;
        // in may be null here: the page can end without a further band, and the held lines still
        // have to come out.
        ASSERT_EQ(0, step.execute_end(in, &out, &store)) << c.what;
        // Nothing held and no last band: the page's end has nothing to give.
        if (c.endOut == 0) {
            EXPECT_EQ(nullptr, out) << c.what;
        } else {
            ASSERT_NE(nullptr, out) << c.what;
            EXPECT_EQ(c.endOut, out->get_length()) << c.what;
            // With nothing held the last band itself comes back, and it is released once, through
            // in, further down. Otherwise out is a new image with a reference of its own.
            if (out != in) {
                EXPECT_EQ(0x5A, out->get_data()[0]) << c.what << ": the finish filled the new image";
                out->Release();
            }
        }
        if (in) in->Release();
        // Checked before UnInit, so it is the end of the page that clears the count and not the
        // clean-up.
        EXPECT_EQ(0, step.held_lines());
        step.UnInit();
        const std::vector<iprecorder::RecordedCall> starts = calls("EdgeFuncStartEx");
        // One start call for the page although two bands went through: the step remembers that it
        // has started.
        ASSERT_EQ(1u, starts.size()) << c.what;
        EXPECT_EQ(100, starts[0].source.length);
        const std::vector<iprecorder::RecordedCall> finishes = calls("EdgeFuncFinishEx");
        // The finish call is made for held lines alone. With a count of 0 it is left out, even if
        // a last band of 30 lines came.
        if (c.heldLines > 0) {
            ASSERT_EQ(1u, finishes.size()) << c.what;
            const iprecorder::RecordedCall& f = finishes[0];
            // The destination has room for both parts: 4 held lines and a last band of 50 make 54.
            EXPECT_EQ(c.heldLines + c.lastBand, f.dest.length) << c.what;
            // Without a last band the library still gets a source descriptor with its size filled
            // in, but with no pixels and no width.
            if (c.lastBand == 0) {
                EXPECT_EQ(52u, f.source.size);
                EXPECT_EQ(nullptr, f.source.data);
                EXPECT_EQ(0, f.source.width) << "the descriptor of no image";
            } else {
                EXPECT_EQ(c.lastBand, f.source.length);
            }
        } else {
            EXPECT_TRUE(finishes.empty()) << c.what;
        }
        // Clears the calls and the scripted lengths' effect on the counts, so that the next case
        // again finds one start call.
        reset();
    }
}

// ---- CRemoveLamp -----------------------------------------------------------

TEST_F(CleanupSteps, LampRemovalMeasuresThenEndsWithTheBackImage) {
    auto* back = new CountedImage("back", 8, 12, 20);
    store.entries[INFO_BACK_IMAGE] = back;
    // Taken so that the image outlives the store's entry; refs() could not be read from a deleted
    // object.
    back->AddRef();
    CRemoveLamp step;
    ASSERT_EQ(0, step.Init(&info));
    IOrvImage* in = Lines(16, 8);
    IOrvImage* out = nullptr;
    ASSERT_EQ(0, step.execute(in, &out, &store));
    EXPECT_EQ(in, out);
    // The call is made twice for one page. Offset 12 holds 5 the first time and 4 the second, and
    // the pixels go along with the first one alone.
    const std::vector<iprecorder::RecordedCall> lamp = calls("DetectSlantAndSizeEx");
    ASSERT_EQ(2u, lamp.size());
    EXPECT_EQ(5, Field<int32_t>(lamp[0], 12));
    EXPECT_EQ(in->get_data(), lamp[0].dest.data);
    EXPECT_EQ(4, Field<int32_t>(lamp[1], 12));
    EXPECT_EQ(nullptr, lamp[1].dest.data) << "the second call comes without the page's pixels";
    EXPECT_EQ(100u, Field<uint32_t>(lamp[0], 0));
    EXPECT_EQ(12, Field<int32_t>(lamp[0], 4));
    EXPECT_EQ(-1, Field<int32_t>(lamp[0], 76));
    EXPECT_EQ(-1, Field<int32_t>(lamp[0], 80));
    // 12 and 20 are the width and length of the back image, not of the 16 x 8 page.
    EXPECT_EQ(12, Field<int32_t>(lamp[0], 84));
    EXPECT_EQ(20, Field<int32_t>(lamp[0], 88));
    EXPECT_EQ(300, Field<int32_t>(lamp[0], 92));
    EXPECT_EQ(nullptr, store.entries[INFO_BACK_IMAGE]) << "key 0 emptied";
    // The image had two references; the step gave up the store's one when it emptied the key.
    EXPECT_EQ(1u, back->refs()) << "only the test's own reference is left";
    back->Release();
    in->Release();
}

TEST_F(CleanupSteps, LampRemovalStopsAtTheFirstFailureOrWithoutABackImage) {
    CRemoveLamp step;
    ASSERT_EQ(0, step.Init(&info));
    IOrvImage* in = Lines(16, 8);
    IOrvImage* out = nullptr;
    // The first run has an empty store, so the step leaves before it calls the library.
    ASSERT_EQ(0, step.execute(in, &out, &store));
    EXPECT_TRUE(calls().empty()) << "no back image: no call";
    store.entries[INFO_BACK_IMAGE] = new CountedImage("back", 8, 12, 20);
    // From here on each call of this entry answers -8. The step gives up after the first one, but
    // still answers 0 so that the page goes on.
    answer("DetectSlantAndSizeEx", -8);
    ASSERT_EQ(0, step.execute(in, &out, &store));
    EXPECT_EQ(1u, calls("DetectSlantAndSizeEx").size());
    in->Release();
}

// ---- CEraseBackPage --------------------------------------------------------

TEST_F(CleanupSteps, EraseLevelsFromValue4) {
    // One less than the high word, kept between 0 and 6. So 0x70000 gives 6, 0x90000 would give 8
    // and stays at 6, and both 0xFFFF and 0x10000 end at 0.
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
    // Value 4 is 0x30001: its high word 3 becomes level 2.
    EXPECT_EQ(2, Field<int32_t>(erase[0], 4));
    // Destination and source are the page's own pixels, so no second image is made.
    EXPECT_EQ(in->get_data(), erase[0].dest.data);
    EXPECT_EQ(in->get_data(), erase[0].source.data);
    in->Release();
}

// ---- CBackgroundSmoothing ---------------------------------------------------

struct SmoothingCase {
    const char* what;
    int32_t x, y, w, h;                 // the area DetectWidth reports on a 40 x 50 page
    int32_t darkColumnsFrom;            // columns from here on are dark (40: none)
    // Written to the parameters in this order from offset 20, four bytes each, so a point is found
    // by its place alone.
    int32_t points[8];                  // left x, y; top x, y; bottom x, y; right x, y
};

TEST_F(CleanupSteps, BackgroundSmoothingFindsFourPointsOnTheAreasEdges) {
    // The area gives the corners: 10 + 20 = 30 and 5 + 30 = 35. An area ending at 10 + 30 = 40 is
    // pulled back to 39, the last column of the page. With dark columns from 25 on, the top point
    // moves left to 24.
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
        // Read before any page has been seen, so the 50 is not the page's length, which happens to
        // be the same.
        EXPECT_EQ(50, step.slice());
        CImg* page = Lines(40, 50);
        // Each pixel is set, which wipes out the ramp from Lines(); otherwise its dark lines would
        // count as non-background.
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
        for (int i = 0; i < 8; ++i) EXPECT_EQ(c.points[i], Field<int32_t>(s, 20 + 4 * i)) << c.what << " field " << i;
        in->Release();
        // Each case expects exactly one ColorSaturation call, so the earlier ones have to go.
        reset();
    }
}

TEST_F(CleanupSteps, BackgroundSmoothingSkipsAPageWithoutArea) {
    CBackgroundSmoothing step;
    ASSERT_EQ(0, step.Init(&info));
    IOrvImage* in = Lines(40, 50);
    IOrvImage* out = nullptr;
    ASSERT_EQ(0, step.execute(in, &out, &store)) << "an area of zeros";
    // DetectWidth reports failure with 0, unlike the entries above that are scripted with a
    // negative code.
    answer("DetectWidth", 0);
    // A usable area next to the failing answer: if the step looked at the area alone, it would
    // smooth here.
    area(1, 1, 5, 5);
    ASSERT_EQ(0, step.execute(in, &out, &store)) << "DetectWidth failing";
    EXPECT_TRUE(calls("ColorSaturation").empty());
    EXPECT_EQ(2u, calls("DetectWidth").size());
    in->Release();
}

// ---- CRemoveBorder -----------------------------------------------------------

TEST_F(CleanupSteps, RemoveBorderDetectsMasksAndReleasesInThatOrder) {
    CRemoveBorder step;
    ASSERT_EQ(0, step.Init(&info));
    IOrvImage* in = Lines(16, 8);
    IOrvImage* out = nullptr;
    // Scripted to fail, to show that masking and releasing do not depend on the detection.
    answer("DetectOutline", -4);
    ASSERT_EQ(0, step.execute(in, &out, &store));
    // The outline is released after the mask has used it, so the order is part of the check.
    const std::vector<std::string> expected = {"DetectOutline", "ImageMask", "ReleaseOutline"};
    EXPECT_EQ(expected, entries()) << "the mask comes whatever the detection answered";
    // A copy, as the vector returned by calls() lives no longer than this statement.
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
    // Init needs the library in place, so the file is copied first; TearDown removes it.
    ASSERT_TRUE(CopyFileA(Beside("tessit_copy.dll").c_str(), Beside("Tessit.dll").c_str(), FALSE));
    CDeleteHole step;
    ASSERT_EQ(0, step.Init(&info));
    // A 300 dpi gray page of 2 x 3 inches, paper 220, with a 6 mm hole (71
    // pixels across) 10 mm from the left edge.
    CImg* page = Lines(600, 900);
    for (int32_t y = 0; y < 900; ++y)
        for (int32_t x = 0; x < 600; ++x) {
            const int32_t dx = x - 118, dy = y - 450;
            page->set_pixel(x, y, dx * dx + dy * dy <= 35 * 35 ? 15 : 220);
        }
    IOrvImage* in = page;
    IOrvImage* out = nullptr;
    ASSERT_EQ(0, step.execute(in, &out, &store));
    EXPECT_EQ(in, out);
    EXPECT_EQ(220u, page->get_pixel(118, 450)) << "the hole's middle";
    // 30 columns from the centre is near the rim but inside the hole, so a fill of the middle
    // alone would fail here.
    EXPECT_EQ(220u, page->get_pixel(118 + 30, 450));
    in->Release();
}

// ---- Load failures -----------------------------------------------------------

TEST(CleanupStepLoads, EachStepAnswersItsOwnCodeWithoutItsLibrary) {
    // No fixture here, so nothing puts the libraries in place, and leftovers are removed before
    // the first Init.
    DeleteFileA(Beside("orvip.dll").c_str());
    DeleteFileA(Beside("Tessit.dll").c_str());
    ScriptedAlmanac info;
    // HRESULT for Windows error 126, a module that was not found; cast because the unsigned
    // literal is too large for int32_t.
    const int32_t notFound = static_cast<int32_t>(0x8007007E);
    struct Row {
        const char* step;
        // Owned by the row and deleted in the loop through this base pointer, which calls for a
        // virtual destructor in COrvIPModule.
        COrvIPModule* made;
        int32_t expected;
    };
    // The codes are not uniform, so a caller cannot test for one value: 0 for the lamp step, the
    // system's code for the edge steps, kBadArgument for the hole step and kEmptyEntry for the
    // rest.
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
        EXPECT_EQ(row.expected, row.made->Init(&info)) << row.step;
        EXPECT_STREQ(row.step, row.made->class_name());
        delete row.made;
    }
    // The lamp step then does nothing at all.
    CRemoveLamp lamp;
    ASSERT_EQ(0, lamp.Init(&info));
    // The step's Init hides the missing library behind a 0, so this is the place where it shows.
    EXPECT_FALSE(lamp.has_library());
    MemoryStore store;
    store.entries[INFO_BACK_IMAGE] = new CountedImage("back");
    IOrvImage* in = new CountedImage("page");
    IOrvImage* out = nullptr;
    EXPECT_EQ(0, lamp.execute(in, &out, &store));
    EXPECT_EQ(in, out);
    // With the library the step empties this key; without it the entry is left alone.
    EXPECT_NE(nullptr, store.entries[INFO_BACK_IMAGE]) << "the back image stays";
    in->Release();
}

// ---- CCreateImageForIP ---------------------------------------------------------

std::vector<std::string> NamesOf(const CStepList& list) {
    // Reads the names through the steps' class_name(), in list order; the steps stay the list's.
    std::vector<std::string> names;
    for (COrvIPModule* step : list.steps()) names.push_back(step->class_name());
    return names;
}

struct DetectionListCase {
    const char* what;
    int32_t scannerDpi;
    int32_t customGamma, autoSize, deskew;
    std::vector<std::string> steps;
};

TEST_F(CleanupSteps, DetectionListFollowsResolutionGammaAndDeskew) {
    // 600 and 301 dpi bring in the resolution step, 300 and 200 do not, so the limit lies just
    // above 300. Custom gamma takes the place of CGamma and is not added to it. Auto size and
    // deskew together become one combined step at the end, and with neither the list ends at the
    // binariser.
    const DetectionListCase cases[] = {
        {"600 dpi, deskew", 600, 0, 0, 1, {"CResolutionConvertIndirect", "CGamma", "CBinalize", "COrvDeskew"}},
        {"300 dpi, auto size", 300, 0, 1, 0, {"CGamma", "CBinalize", "CAutoSize"}},
        {"200 dpi, both, custom gamma", 200, 1, 1, 1, {"CCustomGamma", "CBinalize", "CAutoSizeAndDeskew"}},
        {"301 dpi, neither", 301, 0, 0, 0, {"CResolutionConvertIndirect", "CGamma", "CBinalize"}},
    };
    // The custom gamma step wants the window's tables.
    for (int32_t key : {AS_GAMMA_1384, AS_GAMMA_1385, AS_GAMMA_1386, AS_GAMMA_1387})
        info.strings[key] = std::vector<uint8_t>(256, 0x80);
    for (const DetectionListCase& c : cases) {
        info.sides[0].xres = info.sides[0].yres = c.scannerDpi;
        info.value(AV_CUSTOM_GAMMA, c.customGamma).value(AV_AUTO_SIZE, c.autoSize).value(AV_DESKEW, c.deskew);
        CCreateImageForIP step;
        ASSERT_EQ(0, step.Init(&info)) << c.what;
        // The list is ready after Init, before any page has come, and is read while the step is
        // still set up.
        EXPECT_EQ(c.steps, NamesOf(step.builder()->steps())) << c.what;
        step.UnInit();
    }
}

TEST_F(CleanupSteps, DetectionImageGoesToKey2ForOrientationOnlyAndThePagePasses) {
    info.sides[0].xres = info.sides[0].yres = 600;
    info.value(AV_ORIENTATION, kOrientationAuto).value(AV_DESKEW, 1);
    // The window is the page: 40 x 30 pixels at 600 dpi, in 1/1200 inch.
    for (auto& side : info.sides) {
        // 80 / 1200 * 600 = 40 pixels and 60 / 1200 * 600 = 30 lines, the size of the page made
        // below.
        side.width = 80;
        side.length = 60;
    }
    m_standIn(0);  // the detection list's steps do their real work
    CCreateImageForIP step;
    ASSERT_EQ(0, step.Init(&info));
    EXPECT_TRUE(step.builder()->for_orientation());
    EXPECT_FALSE(step.builder()->for_barcode());
    IOrvImage* in = Lines(40, 30, 24, 0, 600);
    // A snapshot from before the step runs, since the page is to pass through with the same bytes.
    const std::vector<uint8_t> before = BytesOf(in);
    IOrvImage* out = nullptr;
    ASSERT_EQ(0, step.execute(in, &out, &store));
    EXPECT_EQ(in, out);
    EXPECT_EQ(before, BytesOf(in)) << "the page is unchanged";
    ASSERT_NE(nullptr, store.entries[INFO_ORIENTATION_IMAGE]);
    // count() and not [], because looking a key up with [] would add it to the map.
    EXPECT_EQ(0u, store.entries.count(INFO_BARCODE_IMAGE));
    IOrvImage* detection = nullptr;
    // QueryInterface adds a reference, which the test has to give back. When it does so below,
    // Release must answer 1, the store's own.
    ASSERT_EQ(S_OK, store.entries[INFO_ORIENTATION_IMAGE]->QueryInterface(IID_IOrvImage,
                                                                          reinterpret_cast<void**>(&detection)));
    // Halved to 300 dpi, through gamma and the binariser to 1 bit, then
    // straightened by the list's last step.
    EXPECT_EQ(20, detection->get_width());
    // 30 lines at 600 dpi become 15 at 300, as the 40 columns become 20.
    EXPECT_EQ(15, detection->get_length());
    EXPECT_EQ(1, detection->get_bpp());
    EXPECT_EQ(300, detection->get_xres());
    EXPECT_EQ(300, detection->get_yres());
    EXPECT_EQ("COrvDeskew", NamesOf(step.builder()->steps()).back());
    EXPECT_EQ(1u, calls("BinalizeRectEx").size());
    EXPECT_EQ(1u, detection->Release()) << "the store holds the only reference";
    // The page is in colour, so it would qualify for erasing; it is the setting that keeps the
    // calls away.
    EXPECT_TRUE(calls("EraseBackPage").empty()) << "value 4 is 0";
    step.UnInit();
    in->Release();
}

TEST_F(CleanupSteps, DetectionImageAt200DpiStays200AndBarcodeFillsKey5) {
    info.sides[0].xres = info.sides[0].yres = 200;
    info.value(AV_BARCODE, 1);
    CCreateImageForIP step;
    ASSERT_EQ(0, step.Init(&info));
    // A page at 200 dpi is below the limit of 300 and goes into the list without a change of
    // resolution.
    IOrvImage* in = Lines(40, 30, 8, 0, 200);
    IOrvImage* out = nullptr;
    ASSERT_EQ(0, step.execute(in, &out, &store));
    // Barcode alone is asked for, so the orientation key must not exist at all, not even with an
    // empty value.
    EXPECT_EQ(0u, store.entries.count(INFO_ORIENTATION_IMAGE));
    ASSERT_NE(nullptr, store.entries[INFO_BARCODE_IMAGE]);
    IOrvImage* detection = nullptr;
    ASSERT_EQ(S_OK,
              store.entries[INFO_BARCODE_IMAGE]->QueryInterface(IID_IOrvImage, reinterpret_cast<void**>(&detection)));
    EXPECT_EQ(200, detection->get_xres());
    detection->Release();
    in->Release();
}

TEST_F(CleanupSteps, ColourPagesAreErasedIn100LineChunksWithTheStepsLevel) {
    info.value(AV_ORIENTATION, kOrientationAuto).value(AV_ERASE_BACK_PAGE, 0x30001);
    CCreateImageForIP step;
    ASSERT_EQ(0, step.Init(&info));
    IOrvImage* in = Lines(8, 1050, 24);
    IOrvImage* out = nullptr;
    ASSERT_EQ(0, step.execute(in, &out, &store));
    const std::vector<iprecorder::RecordedCall> erase = calls("EraseBackPage");
    // 1050 lines make ten chunks of 100 and a last one of 50.
    ASSERT_EQ(11u, erase.size());
    for (size_t i = 0; i < erase.size(); ++i) {
        EXPECT_EQ(i < 10 ? 100 : 50, erase[i].dest.length) << i;
        EXPECT_EQ(2, Field<int32_t>(erase[i], 4)) << "value 4 high word 3: level 2";
        // Line y starts with y modulo 256, so chunk 3 must begin with 300 - 256 = 44. A chunk that
        // always held the first lines would show 0.
        EXPECT_EQ(static_cast<int32_t>(i * 100 & 0xFF), erase[i].firstByte) << "chunk " << i << " holds its own lines";
    }
    in->Release();
    // A gray page is never erased.
    in = Lines(8, 1050, 8);
    ASSERT_EQ(0, step.execute(in, &out, &store));
    // Still the 11 calls of the colour page, as the recorder was not reset in between.
    EXPECT_EQ(11u, calls("EraseBackPage").size());
    in->Release();
}

TEST_F(CleanupSteps, ErasedGrayCopyTakesTheGreenOfEachErasedChunk) {
    // 230 lines are erased in three chunks, 100 + 100 + 30, which is the count checked at the end.
    CImg* page = Lines(5, 230, 24);
    CImg* gray = ErasedGrayCopy(*page, 4);
    ASSERT_NE(nullptr, gray);
    EXPECT_EQ(8, gray->get_bpp());
    EXPECT_EQ(230, gray->get_length());
    for (int32_t y = 0; y < 230; ++y)
        for (int32_t x = 0; x < 5; ++x) {
            // Byte 1 of a three-byte pixel is green whether the order is RGB or BGR.
            const uint8_t green = page->get_data()[static_cast<size_t>(y) * page->get_sync() + x * 3 + 1];
            EXPECT_EQ(static_cast<uint32_t>(255 - green), gray->get_pixel(x, y)) << x << "," << y;
        }
    EXPECT_EQ(3u, calls("EraseBackPage").size());
    EXPECT_EQ(4, Field<int32_t>(calls("EraseBackPage")[0], 4));
    gray->Release();
    page->Release();
}

TEST_F(CleanupSteps, DetectionImageNeedsAnImageAndAStore) {
    info.value(AV_ORIENTATION, kOrientationAuto);
    CCreateImageForIP step;
    ASSERT_EQ(0, step.Init(&info));
    // execute takes the image pointer by reference, since it may clear it, so the null needs a
    // variable.
    IOrvImage* none = nullptr;
    IOrvImage* out = nullptr;
    EXPECT_EQ(isis::kOutOfMemory, step.execute(none, &out, &store));
    IOrvImage* in = Lines(8, 8);
    EXPECT_EQ(isis::kBadArgument, step.execute(in, &out, nullptr));
    // Even when it fails for want of a store, the step hands the page on, so the caller still has
    // it to release.
    EXPECT_EQ(in, out);
    in->Release();
}

}  // namespace
