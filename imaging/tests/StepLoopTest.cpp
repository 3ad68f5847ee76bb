// How images pass from step to step: the page loop, the band loop and the end
// of a page in band mode, with spy steps and images that count themselves;
// the band holder; and the ownership rules of the processing object's calls.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "EnumImage.h"
#include "ModuleFolder.h"
#include "OrvRetouch.h"
#include "RetouchDoubles.h"
#include "StepList.h"
#include "StockImage.h"

using namespace orv;
using retouchtest::CountedImage;
using retouchtest::LabelOf;
using retouchtest::MemoryStore;
using retouchtest::ScriptedAlmanac;
using retouchtest::SpyStep;
using Act = SpyStep::Act;

namespace {

using Record = std::vector<std::string>;

// CountedImage::alive is one counter shared by all tests, so it is set to 0 before a test and
// checked after it. gtest runs TearDown before it destroys the fixture's members, so an image
// still held by a step in m_list or by m_store counts as a leak. A test has to empty them before
// it returns.
class Loops : public ::testing::Test {
protected:
    void SetUp() override { CountedImage::alive = 0; }
    void TearDown() override { EXPECT_EQ(0, CountedImage::alive) << "every image released"; }

    // The steps share one m_record, so it shows the order of calls across the steps as well as the
    // image each of them saw.
    void add(const char* name, Act act, int code = 0) { m_list.append(new SpyStep(name, act, &m_record, code)); }

    CStepList m_list;
    Record m_record;
    MemoryStore m_store;
};

// RunPageSteps changes cur in place, and what is left in it belongs to the caller. With Act::New
// the page is released and "page+A" takes its place, so B records "B:page+A" and one image
// remains. With Act::Fail the code -4500 comes back, B is not called and cur is null.
TEST_F(Loops, PageLoopPassesSameNewOrNoImage) {
    struct Case {
        const char* what;
        Act first;
        int code;
        int result;
        Record record;
        std::string out;
    } cases[] = {
        {"same image", Act::Same, 0, 0, {"A:page", "B:page"}, "page"},
        {"a new image replaces the page", Act::New, 0, 0, {"A:page", "B:page+A"}, "page+A"},
        {"no image: the later steps get none", Act::None, 0, 0, {"A:page", "B:-"}, "-"},
        {"a failure ends the page", Act::Fail, -4500, -4500, {"A:page"}, "-"},
        {"a step that takes the page over", Act::Take, 0, 0, {"A:page", "B:-"}, "-"},
    };
    for (const Case& c : cases) {
        m_list.destroy_all();
        m_record.clear();
        add("A", c.first, c.code);
        add("B", Act::Same);
        IOrvImage* cur = new CountedImage("page");
        EXPECT_EQ(c.result, RunPageSteps(m_list, cur, &m_store)) << c.what;
        EXPECT_EQ(c.record, m_record) << c.what;
        EXPECT_EQ(c.out, LabelOf(cur)) << c.what;
        if (cur) cur->Release();
        m_list.destroy_all();  // a taking step gives its page back here
        // Counting here as well as in TearDown ties a leak to the case that caused it.
        EXPECT_EQ(0, CountedImage::alive) << c.what;
    }
}

// Act::Keep hands out nothing but leaves the loop's own pointer set. The loop then stops for this
// band: it returns 0, sets cur to null and does not call B. Releasing the band at that point would
// destroy an image the step still needs at the end of the page.
TEST_F(Loops, BandLoopStopsWhenAStepKeepsTheBandWithoutClearingIt) {
    add("A", Act::Keep);
    add("B", Act::Same);
    IOrvImage* cur = new CountedImage("band");
    EXPECT_EQ(0, RunBandSteps(m_list, cur, &m_store));
    EXPECT_EQ(nullptr, cur);
    EXPECT_EQ((Record{"A:band"}), m_record);
    EXPECT_EQ(1, CountedImage::alive) << "the step holds the band; the loop did not release it";

    // What the step kept comes out of the end of the page, through B.
    m_record.clear();
    // A has no input at the end of the page, hence "A end:-". The band it gives out then goes
    // through B's ordinary execute, which is why B records "B:band" and not an end call.
    EXPECT_EQ(0, RunBandEnd(m_list, cur, &m_store));
    EXPECT_EQ("band", LabelOf(cur));
    EXPECT_EQ((Record{"A end:-", "B:band"}), m_record);
    cur->Release();
}

// Act::Take clears the loop's pointer, unlike Act::Keep. The loop has nothing to release and goes
// on, so B is still called, with no image.
TEST_F(Loops, BandLoopGoesOnAfterAStepThatTookTheBand) {
    add("A", Act::Take);
    add("B", Act::Same);
    IOrvImage* cur = new CountedImage("band");
    EXPECT_EQ(0, RunBandSteps(m_list, cur, &m_store));
    EXPECT_EQ((Record{"A:band", "B:-"}), m_record);
    EXPECT_EQ(nullptr, cur);
    m_list.destroy_all();  // A gives back the band it took
}

TEST_F(Loops, BandLoopReleasesTheBandOnlyForANewOne) {
    add("A", Act::New);
    add("B", Act::Same);
    IOrvImage* cur = new CountedImage("band");
    EXPECT_EQ(0, RunBandSteps(m_list, cur, &m_store));
    EXPECT_EQ("band+A", LabelOf(cur));
    // Two images were made, the band and "band+A". A count of 1 shows that the loop released the
    // band when the new image replaced it.
    EXPECT_EQ(1, CountedImage::alive);
    cur->Release();

    m_list.destroy_all();
    add("A", Act::Fail, -4433);
    cur = new CountedImage("band");
    // A failing step leaves the caller nothing to release: cur is null, and the count in TearDown
    // shows that the band is gone.
    EXPECT_EQ(-4433, RunBandSteps(m_list, cur, &m_store));
    EXPECT_EQ(nullptr, cur);
}

// The bands come out in the order they went in, and B runs once for each. Three bands need four
// end calls, because only a null image tells the caller that the page is finished.
TEST_F(Loops, EachEndOfPageCallHandsOutOneImage) {
    add("A", Act::Take);
    add("B", Act::Same);
    for (const char* band : {"1", "2", "3"}) {
        IOrvImage* cur = new CountedImage(band);
        ASSERT_EQ(0, RunBandSteps(m_list, cur, &m_store));
    }
    Record out;
    for (int call = 0; call < 4; ++call) {
        // The pointer starts with an invalid value, so the call has to write it even when there is
        // nothing to hand out. If it were left alone, LabelOf would work on address 1.
        IOrvImage* cur = reinterpret_cast<IOrvImage*>(1);
        ASSERT_EQ(0, RunBandEnd(m_list, cur, &m_store));
        out.push_back(LabelOf(cur));
        if (cur) cur->Release();
    }
    EXPECT_EQ((Record{"1", "2", "3", "-"}), out);
}

TEST_F(Loops, AFailingEndOfPageReleasesWhatCameOut) {
    add("A", Act::Take);
    add("B", Act::Fail, -4509);
    IOrvImage* cur = new CountedImage("band");
    // A takes the band and B is then called with no image and fails, so the error already comes
    // back here while A goes on holding the band.
    EXPECT_EQ(-4509, RunBandSteps(m_list, cur, &m_store));
    EXPECT_EQ(1, CountedImage::alive) << "A holds the band";
    EXPECT_EQ(-4509, RunBandEnd(m_list, cur, &m_store));
    EXPECT_EQ(nullptr, cur);
    EXPECT_EQ(0, CountedImage::alive) << "the band A flushed was released when B failed";
}

// The band holder with the bands of one page.
class Stock : public Loops {
protected:
    void Init(int32_t orientation) {
        m_info.value(AV_ORIENTATION, orientation);
        ASSERT_EQ(0, m_stock.Init(&m_info));
    }
    // Plays the part of the loop for one band. The label is copied before the release, since the
    // image may be gone afterwards. A step that took the band over has cleared in, so there is
    // nothing left to release for it.
    std::string Band(const char* label) {
        IOrvImage* in = new CountedImage(label);
        IOrvImage* out = reinterpret_cast<IOrvImage*>(1);
        EXPECT_EQ(0, m_stock.execute(in, &out, &m_store));
        std::string result = LabelOf(out);
        if (out) out->Release();
        if (in && in != out) in->Release();  // a band passed on is one reference, not two
        return result;
    }
    // One end call hands out at most one band, and "-" stands for none. The bands held have to be
    // fetched this way or dropped with UnInit before TearDown counts the images.
    std::string Last() {
        IOrvImage* in = nullptr;
        IOrvImage* out = reinterpret_cast<IOrvImage*>(1);
        EXPECT_EQ(0, m_stock.execute_end(in, &out, &m_store));
        std::string result = LabelOf(out);
        if (out) out->Release();
        return result;
    }

    ScriptedAlmanac m_info;
    CStockImage m_stock;
};

TEST_F(Stock, UpsideDownPageComesOutLastBandFirst) {
    Init(kOrientationNone);  // "EnableUpsideDown" defaults to on: every page but a 180-degree one is turned
    EXPECT_EQ("-", Band("A"));
    EXPECT_EQ("-", Band("B"));
    EXPECT_EQ("-", Band("C"));
    EXPECT_EQ(3u, m_stock.held());
    EXPECT_EQ("C", Last());
    EXPECT_EQ("B", Last());
    EXPECT_EQ("A", Last());
    EXPECT_EQ("-", Last());
}

TEST_F(Stock, PageTurnedBy180PassesEachBandOn) {
    Init(kOrientation180);
    EXPECT_EQ("A", Band("A"));
    EXPECT_EQ("B", Band("B"));
    EXPECT_EQ("-", Last());
}

TEST_F(Stock, UnInitReleasesWhatIsHeld) {
    Init(kOrientationNone);
    Band("A");
    Band("B");
    EXPECT_EQ(2, CountedImage::alive);
    // UnInit has to release the bands itself, as no end call fetched them.
    m_stock.UnInit();
    EXPECT_EQ(0, CountedImage::alive);
}

// The processing object's calls: what the caller hands over is taken over on
// every way out.
class Calls : public Loops {
protected:
    ScriptedAlmanac m_info;
};

// The caller's pointer is cleared and the image released even when a call is refused, so a caller
// must not release its input after an error. The output pointer is cleared too where one was
// given.
TEST_F(Calls, RefusedCallsStillTakeTheInputOver) {
    COrvRetouch* retouch = new COrvRetouch;
    IOrvImage* in = new CountedImage("page");
    IOrvImage* out = reinterpret_cast<IOrvImage*>(1);
    EXPECT_EQ(-4433, retouch->execute(&in, &out, &m_store)) << "no pipeline yet";
    EXPECT_EQ(nullptr, in);
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(0, CountedImage::alive);
    EXPECT_EQ(-4433, retouch->execute_last(&out, &m_store));
    EXPECT_EQ(-4433, retouch->execute_last(nullptr, &m_store));
    EXPECT_EQ(-4433, retouch->Init(nullptr));

    for (int32_t bandMode : {0, 1}) {
        m_info.value(AV_WINDOWS_NOT_READ, bandMode);
        ASSERT_EQ(0, retouch->Init(&m_info));
        in = new CountedImage("page");
        EXPECT_EQ(-4433, retouch->execute(&in, nullptr, &m_store)) << bandMode;
        EXPECT_EQ(nullptr, in);
        EXPECT_EQ(0, CountedImage::alive);
        in = new CountedImage("page");
        // The inner object is called directly here, to show that it keeps the same rule without
        // help from the outer one.
        EXPECT_EQ(-4433, retouch->core()->execute(&in, nullptr, &m_store)) << bandMode;
        EXPECT_EQ(nullptr, in);
        EXPECT_EQ(0, CountedImage::alive);
        retouch->UnInit();
    }
    retouch->Release();
}

TEST_F(Calls, PageKindsHaveNoEndOfPage) {
    for (int32_t detect : {0, 1}) {
        m_info.value(AV_DETECT_PAGE_TYPE, detect);
        COrvRetouch* retouch = new COrvRetouch;
        ASSERT_EQ(0, retouch->Init(&m_info));
        IOrvImage* out = reinterpret_cast<IOrvImage*>(1);
        EXPECT_EQ(-4433, retouch->execute_last(&out, &m_store)) << detect;
        EXPECT_EQ(nullptr, out);
        retouch->UnInit();
        retouch->Release();
    }
}

TEST_F(Calls, PagePipelineHandsThePageOn) {
    COrvRetouch* retouch = new COrvRetouch;
    ASSERT_EQ(0, retouch->Init(&m_info));
    IOrvImage* in = new CountedImage("page", 24);
    IOrvImage* out = nullptr;
    EXPECT_EQ(0, retouch->execute(&in, &out, &m_store));
    EXPECT_EQ(nullptr, in);
    EXPECT_EQ("page", LabelOf(out));
    // The cast holds only because the page itself came out, as its label shows. A count of 1 means
    // that the pipeline kept no reference of its own.
    EXPECT_EQ(1u, static_cast<CountedImage*>(out)->refs()) << "one reference, the caller's";
    out->Release();
    retouch->UnInit();
    retouch->Release();
}

TEST_F(Calls, BandPipelineHandsAnUpsideDownPageOutOneBandPerCall) {
    m_info.value(AV_WINDOWS_NOT_READ, 1);
    COrvRetouch* retouch = new COrvRetouch;
    ASSERT_EQ(0, retouch->Init(&m_info));
    for (const char* band : {"A", "B", "C"}) {
        IOrvImage* in = new CountedImage(band, 24);
        IOrvImage* out = reinterpret_cast<IOrvImage*>(1);
        EXPECT_EQ(0, retouch->execute(&in, &out, &m_store));
        EXPECT_EQ(nullptr, in);
        EXPECT_EQ(nullptr, out);
    }
    // Edge emphasis holds the last line of band A (2 lines) back and hands
    // it out as a new image at the end of the page: upside down it comes
    // first, and A itself comes last as a view of its first line.
    Record out;
    std::vector<int32_t> lengths;
    for (int call = 0; call < 5; ++call) {
        IOrvImage* image = reinterpret_cast<IOrvImage*>(1);
        ASSERT_EQ(0, retouch->execute_last(&image, &m_store));
        out.push_back(LabelOf(image));
        // A missing image is noted as length 0. The lengths 1 + 2 + 2 + 1 make 6, the lines of
        // three bands of 2, so no line is lost or handed out twice.
        lengths.push_back(image ? image->get_length() : 0);
        if (image) image->Release();
    }
    EXPECT_EQ((Record{"?", "C", "B", "?", "-"}), out);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 2, 1, 0}), lengths);
    retouch->UnInit();
    retouch->Release();
}

TEST_F(Calls, PageTypePipelineRunsTheFrontListThenOneList) {
    m_info.value(AV_DETECT_PAGE_TYPE, 1);
    COrvRetouch* retouch = new COrvRetouch;
    ASSERT_EQ(0, retouch->Init(&m_info));
    // The value -1 leaves the colour entry out of the store, so the pipeline also has to find a
    // list when nothing was decided. Clearing the store first keeps the answer of the previous
    // round from being used again.
    for (int32_t colour : {-1, 0, 1}) {
        m_store.clear();
        if (colour >= 0) m_store.set_long(INFO_PAGE_IS_COLOR, colour);
        IOrvImage* in = new CountedImage("page", 24);
        const uint8_t* pixels = in->get_data();
        IOrvImage* out = nullptr;
        EXPECT_EQ(0, retouch->execute(&in, &out, &m_store));
        // The page, as the list's steps leave it: same geometry.
        (void)pixels;
        ASSERT_NE(nullptr, out);
        EXPECT_EQ(4, out->get_width());
        EXPECT_EQ(2, out->get_length());
        out->Release();
    }
    // The store outlives TearDown, so its entries are dropped before the images are counted.
    m_store.clear();
    retouch->UnInit();
    retouch->Release();
}

}  // namespace
