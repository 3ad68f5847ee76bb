// The panel scan control over recording doubles of the adapter, the feeder
// and the flatbed wrapper, with a clock that moves only when the wait sleeps.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "CoreTestSupport.h"
#include "KeepStopButton.h"
#include "PanelDoubles.h"
#include "PanelScanCtrl.h"
#include "ProcessLog.h"
#include "TestRecorder.h"
#include "orv/Twain.h"

using orv::core::CKeepCancelStatus;
using orv::core::CKeepStopButtonPressed;
using orv::core::CPanelScanCtrl;
using namespace orvtest;

namespace {

constexpr int kNoPage = -4401;
constexpr int kBadArgument = -4433;
constexpr int kOutOfMemory = -4500;
constexpr LONG kStart = 1;
constexpr LONG kStop = 2;
constexpr LONG kPage = 2;    // PIX_DRV_STACK: a page on the feeder
constexpr LONG kEmpty = 1;   // PIX_DRV_STACK: no page
// Far above the longest wait the tables expect, which is 3 sleeps. The 31st sleep since the list
// was last cleared raises the adapter's cancel flag, so a wait that misses its end fails on its
// result and sleep count.
constexpr size_t kRunawaySleeps = 30;

const char* const kUserKey = "SOFTWARE\\Norvi Electronics Inc.\\PLT470";
const char* const kKeepValue = "TimeOfKeepingStopButton";

// The host driver's cancel function behind the feeder's tag 2176.
volatile BOOL g_hostCancel = FALSE;
// Its address travels through the feeder's tag as a LONG, which holds a whole pointer only in a
// 32-bit process. WINAPI has to match the convention the caller uses, since no type is checked on
// that way.
BOOL WINAPI HostCancel() { return g_hostCancel; }

bool Contains(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }

// Runs one control over doubles that the fixture owns. A test fills the scripts, calls the control
// and then reads the counters. Time passes only through m_clock, so keep times and polls can be
// checked to the millisecond without real waiting.
class PanelScan : public ::testing::Test {
protected:
    void SetUp() override {
        m_clock.onSleep = [this](size_t count) {
            // A wait that should have ended: end it rather than hang.
            if (count > kRunawaySleeps) m_adapter.cancelRequested = true;
            if (m_onSleep) m_onSleep(count);
        };
        Start();
    }
    void TearDown() override { Finish(); }

    // A bound control over the doubles: panel scanning on, place automatic.
    void Start() {
        m_adapter.tags[2140] = 2;
        m_adapter.tags[2177] = 0;
        m_panel = new CPanelScanCtrl(&m_adapter);
        ASSERT_EQ(0, m_panel->Bind(&m_adapter, &m_feeder, &m_flatbed));
    }
    // Unbind comes first, so the control gives back its references while the doubles are still
    // alive. The null test lets both Restart and TearDown call this.
    void Finish() {
        if (m_panel == nullptr) return;
        m_panel->Unbind();
        m_panel->Release();
        m_panel = nullptr;
    }
    // The next case of a table: fresh doubles and control; the clock runs on.
    void Restart() {
        // The control has to go before the doubles are overwritten in place: the assignment also
        // sets refs back to 1, and a control still bound would later release a count that no
        // longer includes it.
        Finish();
        m_adapter = CPanelAdapterDouble();
        m_feeder = CPanelFeederDouble();
        m_flatbed = CPanelFlatbedDouble();
        m_clock.sleeps.clear();
        m_onSleep = nullptr;
        g_hostCancel = FALSE;
        Start();
    }

    // Wait with the log it wrote.
    int WaitLogged(int mode, BYTE* loaded, std::string* log) {
        // The mark is taken before the call so that only lines of this wait are searched; the same
        // line from an earlier case cannot satisfy a check.
        const size_t mark = m_log.Size();
        const int result = m_panel->Wait(mode, loaded);
        *log = m_log.TextSince(mark);
        return result;
    }

    CHkcuValue m_keepTime{kUserKey, kKeepValue};
    CPanelAdapterDouble m_adapter;
    CPanelFeederDouble m_feeder;
    CPanelFlatbedDouble m_flatbed;
    CFakeTimeSource m_clock;
    // Declared after m_clock, so it is destroyed first and the core's time source is reset before
    // the clock it points to goes away.
    CTimeSourceHolder m_clockInUse{&m_clock};
    std::function<void(size_t)> m_onSleep;
    CPanelScanCtrl* m_panel = nullptr;
    ProcessLog m_log;
};

// ---------------------------------------------------------------- keepers

TEST_F(PanelScan, KeepTimeComesFromTheUserValueWithThreeSecondsForMissingZeroOrText) {
    // The row "text" holds the digits 5000 as a string value and still expects 3000: a string is
    // not read as a number. The row "5000" shows that a time above the default is taken too, so
    // 3000 is no upper limit.
    const struct {
        const char* name;
        const char* kind;  // "none", "dword", "sz"
        DWORD dword;
        const char* text;
        DWORD keepMs;
    } cases[] = {
        {"missing", "none", 0, "", 3000},
        {"zero", "dword", 0, "", 3000},
        {"text", "sz", 0, "5000", 3000},
        {"1500", "dword", 1500, "", 1500},
        {"5000", "dword", 5000, "", 5000},
    };
    for (const auto& c : cases) {
        CHkcuValue value(kUserKey, kKeepValue);
        if (std::string(c.kind) == "dword") value.SetDword(c.dword);
        if (std::string(c.kind) == "sz") value.SetString(c.text);
        for (const bool cancelKeeper : {false, true}) {
            std::unique_ptr<CKeepStopButtonPressed> keeper(cancelKeeper ? new CKeepCancelStatus
                                                                        : new CKeepStopButtonPressed);
            EXPECT_FALSE(keeper->IsKeeping()) << c.name << ": nothing kept yet";
            keeper->StartKeeping();
            // For 1500 the clock goes to 1499 ms after the start and then to 1500: the keep time
            // itself already lies outside.
            m_clock.now += c.keepMs - 1;
            EXPECT_TRUE(keeper->IsKeeping()) << c.name << ": 1 ms before the end";
            m_clock.now += 1;
            EXPECT_FALSE(keeper->IsKeeping()) << c.name << ": at the end";
        }
    }
}

TEST_F(PanelScan, KeepTimeIsReadAgainAtEveryTest) {
    // IsKeeping compares with the time it read earlier and takes up the current value for the next
    // test. The first test, at 500 ms, passes under 1000 as well as 5000 but leaves 5000 in the
    // keeper; at 2000 ms that 5000 decides.
    m_keepTime.SetDword(1000);
    CKeepStopButtonPressed keeper;
    keeper.StartKeeping();
    m_keepTime.SetDword(5000);
    m_clock.now += 500;
    EXPECT_TRUE(keeper.IsKeeping()) << "within both times";
    m_clock.now += 1500;
    EXPECT_TRUE(keeper.IsKeeping()) << "2000 ms: kept by the new 5000 ms";
    // At 2100 ms the keeper still holds 5000 and answers true while picking up the 1000. The
    // second call at the same tick compares 2100 with 1000 and answers false, so two calls in a
    // row can differ without time passing.
    m_keepTime.SetDword(1000);
    m_clock.now += 100;
    EXPECT_TRUE(keeper.IsKeeping()) << "compared with the time read at the last test";
    EXPECT_FALSE(keeper.IsKeeping()) << "the 1000 ms read since has run out";
}

TEST_F(PanelScan, KeepingRunsAcrossTheWrapOfTheTickCount) {
    CKeepStopButtonPressed keeper;
    // Unsigned subtraction carries the elapsed time over the wrap: 0x100 - 0xFFFFFF00 is 0x200, or
    // 512 ms. At tick 3000 it is 3000 + 256 = 3256 ms, past the default of 3000.
    m_clock.now = 0xFFFFFF00u;
    keeper.StartKeeping();
    m_clock.now = 0x100;  // 512 ms later
    EXPECT_TRUE(keeper.IsKeeping());
    m_clock.now = 3000;
    EXPECT_FALSE(keeper.IsKeeping());
}

// ---------------------------------------------------------------- waits

TEST_F(PanelScan, WaitsEndByButtonPageCancelOrError) {
    // The sleeps follow from the scripts. In automatic and flatbed mode one flatbed read is thrown
    // away before polling, while feeder reads count from the first. "flatbed start" reads 0
    // (discarded), 0, sleeps, 0, sleeps, kStart: 2 sleeps. "feeder stop" reads 0, sleeps, 0,
    // sleeps, kStop: also 2.
    const struct {
        const char* name;
        int mode;
        // In automatic mode the first answer serves the test before polling, the second the test
        // after a feeder start. With kEmpty twice that start is ignored and the flatbed's start
        // ends the wait.
        std::deque<LONG> stack;         // feeder page tests
        std::deque<LONG> feederButtons;
        std::deque<LONG> flatbedButtons;  // the first read is the one discarded
        int stackError;
        // Both cancels are raised from the hook of the given sleep, and the expected sleep count
        // is that same number: the wait has to notice either one after waking, before it would
        // sleep again.
        size_t adapterCancelAtSleep;    // 0: never
        size_t hostCancelAtSleep;       // 0: never
        int result;
        BYTE loaded;
        size_t sleeps;
        const char* line;
    } cases[] = {
        {"feeder page at the first wait", 0, {kPage}, {}, {}, 0, 0, 0, 0, 1, 0, "feeder scan start(1)"},
        {"flatbed start", 0, {kEmpty}, {}, {0, 0, 0, kStart}, 0, 0, 0, 0, 0, 2, "flatbed scan start"},
        {"press before the wait does not count", 0, {kEmpty}, {}, {kStart, 0, kStart}, 0, 0, 0, 0, 0, 1,
         "flatbed scan start"},
        {"flatbed stop", 0, {kEmpty}, {}, {0, kStop}, 0, 0, 0, kNoPage, 0, 0, "flatbed scan stop"},
        {"feeder start with a page", 0, {kEmpty, kPage}, {0, kStart}, {}, 0, 0, 0, 0, 1, 1, "feeder scan start(2)"},
        {"feeder start without a page waits on", 0, {kEmpty, kEmpty}, {kStart}, {0, 0, kStart}, 0, 0, 0, 0, 0, 1,
         "flatbed scan start"},
        {"feeder stop", 0, {kEmpty}, {0, 0, kStop}, {}, 0, 0, 0, kNoPage, 0, 2, "feeder scan stop"},
        {"cancel by the adapter", 0, {kEmpty}, {}, {}, 0, 2, 0, kNoPage, 0, 2, "cancel by app(1)"},
        {"cancel by the host function", 0, {kEmpty}, {}, {}, 0, 0, 3, kNoPage, 0, 3, "cancel by app(1)"},
        {"page test fails", 0, {}, {}, {}, kOutOfMemory, 0, 0, kOutOfMemory, 0, 0, "FeederPageLoaded return error"},
        {"feeder mode: feeder start", 1, {kPage}, {0, kStart}, {kStart}, 0, 0, 0, 0, 1, 1, "feeder scan start"},
        {"feeder mode: page alone does not start", 1, {kPage, kPage}, {0, 0, kStart}, {}, 0, 0, 0, 0, 1, 2,
         "feeder scan start"},
        {"feeder mode: feeder stop", 1, {}, {kStop}, {}, 0, 0, 0, kNoPage, 0, 0, "feeder scan stop"},
        {"flatbed mode: flatbed start", 2, {kPage}, {kStart}, {0, 0, kStart}, 0, 0, 0, 0, 0, 1, "flatbed scan start"},
        {"flatbed mode: flatbed stop", 2, {}, {}, {0, kStop}, 0, 0, 0, kNoPage, 0, 0, "flatbed scan stop"},
        {"unknown mode", 3, {kPage}, {kStart}, {kStart}, 0, 0, 0, kBadArgument, 0, 0, "CPanelScanCtrl::Wait() end -4433"},
    };
    for (const auto& c : cases) {
        Restart();
        m_feeder.stack = c.stack;
        m_feeder.stackError = c.stackError;
        m_feeder.buttons.reads = c.feederButtons;
        m_flatbed.buttons.reads = c.flatbedButtons;
        m_feeder.cancelFunction = static_cast<LONG>(reinterpret_cast<LONG_PTR>(&HostCancel));
        m_onSleep = [&](size_t count) {
            if (count == c.adapterCancelAtSleep) m_adapter.cancelRequested = true;
            if (count == c.hostCancelAtSleep) g_hostCancel = TRUE;
        };
        // Neither 0 nor 1, so the check below shows that Wait writes the byte on every row, also
        // when it ends in a stop, a cancel or an error.
        BYTE loaded = 0xCC;
        std::string log;
        EXPECT_EQ(c.result, WaitLogged(c.mode, &loaded, &log)) << c.name;
        EXPECT_EQ(c.loaded, loaded) << c.name;
        EXPECT_EQ(c.sleeps, m_clock.sleeps.size()) << c.name;
        for (DWORD ms : m_clock.sleeps) EXPECT_EQ(1000u, ms) << c.name << ": polls once a second";
        EXPECT_TRUE(Contains(log, c.line)) << c.name << "\n" << log;
        // Only a start or a page settles the batch's choice. A stop, a cancel or an error leaves
        // it open, so a later wait can poll again.
        EXPECT_EQ(c.result == 0, m_panel->decided()) << c.name;
        if (c.mode == 1) {
            EXPECT_EQ(0, m_flatbed.buttons.readCount) << c.name << ": the flatbed is not asked";
        }
        if (c.mode == 2) {
            EXPECT_EQ(0, m_feeder.buttons.readCount) << c.name << ": the feeder's buttons are not asked";
            EXPECT_EQ(0, m_feeder.stackTests) << c.name << ": nor its pages";
        }
    }
}

TEST_F(PanelScan, AButtonThatCannotBeReadCountsAsNotPressed) {
    m_feeder.stack = {kEmpty};
    // The flatbed's reads fail throughout and the wait goes on until the feeder's third read gives
    // kStop, after 2 sleeps. Unlike a failing page test, the read error does not become the
    // result.
    m_flatbed.buttons.buttonError = -4500;
    m_feeder.buttons.reads = {0, 0, kStop};
    BYTE loaded = 0;
    EXPECT_EQ(kNoPage, m_panel->Wait(0, &loaded));
    EXPECT_EQ(2u, m_clock.sleeps.size());
}

TEST_F(PanelScan, AStopIsKeptAndLaterWaitsEndAtOnceWithoutSleeping) {
    const struct {
        const char* name;
        int mode;
        std::deque<LONG> feederButtons;
        std::deque<LONG> flatbedButtons;
        bool cancel;
        const char* keptLine;  // what the second wait says
    } cases[] = {
        {"flatbed stop", 0, {}, {0, kStop}, false, "stop. keep!!!"},
        {"feeder stop", 0, {kStop}, {}, false, "stop. keep!!!"},
        {"flatbed stop, flatbed mode", 2, {}, {0, kStop}, false, "stop. keep!!!"},
        {"feeder stop, feeder mode", 1, {kStop}, {}, false, "stop. keep!!!"},
        {"cancel by the application", 0, {}, {}, true, "Keep 2999 ms"},
    };
    for (const auto& c : cases) {
        Restart();
        m_feeder.stack = {kEmpty, kEmpty};
        m_feeder.buttons.reads = c.feederButtons;
        m_flatbed.buttons.reads = c.flatbedButtons;
        m_adapter.cancelRequested = c.cancel;
        BYTE loaded = 0;
        ASSERT_EQ(kNoPage, m_panel->Wait(c.mode, &loaded)) << c.name;
        // Taken back so that the second wait can end only through what was kept, not through a
        // cancel that is still raised.
        m_adapter.cancelRequested = false;
        m_clock.sleeps.clear();

        // 1 ms short of the default 3000, counted from a first wait that ended without sleeping.
        // The second wait does not renew a kept button stop: 1 ms more, 3000 in all, is enough to
        // free it.
        m_clock.now += 2999;
        std::string log;
        EXPECT_EQ(kNoPage, WaitLogged(c.mode, &loaded, &log)) << c.name;
        EXPECT_TRUE(m_clock.sleeps.empty()) << c.name;
        EXPECT_TRUE(Contains(log, c.keptLine)) << c.name << "\n" << log;
        EXPECT_FALSE(m_panel->decided()) << c.name;

        // Once the keep time has run out the wait waits again. A cancel was
        // kept afresh by the second wait.
        m_clock.now += c.cancel ? 3000 : 1;
        // These scripts let each mode start after one sleep. The flatbed discards one read, then
        // gives 0 and kStart; the feeder gives 0 and kStart, which counts in feeder mode because a
        // page is there.
        m_flatbed.buttons.reads = {0, 0, kStart};
        m_feeder.buttons.reads = {0, kStart};
        m_feeder.stack = {c.mode == 1 ? kPage : kEmpty};
        EXPECT_EQ(0, m_panel->Wait(c.mode, &loaded)) << c.name;
        EXPECT_EQ(1u, m_clock.sleeps.size()) << c.name;
    }
}

TEST_F(PanelScan, ASecondWaitOfTheBatchAnswersTheStoredChoice) {
    const struct {
        const char* name;
        int mode;
        std::deque<LONG> stack;
        std::deque<LONG> flatbedButtons;
        std::deque<LONG> feederButtons;
        BYTE loaded;
    } cases[] = {
        {"automatic, flatbed", 0, {kEmpty}, {0, kStart}, {}, 0},
        {"automatic, feeder page", 0, {kPage}, {}, {}, 1},
        {"feeder", 1, {kPage}, {}, {kStart}, 1},
        {"flatbed", 2, {}, {0, kStart}, {}, 0},
    };
    for (const auto& c : cases) {
        Restart();
        m_feeder.stack = c.stack;
        m_flatbed.buttons.reads = c.flatbedButtons;
        m_feeder.buttons.reads = c.feederButtons;
        BYTE loaded = 0xCC;
        ASSERT_EQ(0, m_panel->Wait(c.mode, &loaded)) << c.name;
        ASSERT_EQ(c.loaded, loaded) << c.name;
        // The second wait must not add to these counters: an answer from the stored choice touches
        // no device. The byte is set to 0xCC again as well, so it too has to be written anew.
        const int flatbedReads = m_flatbed.buttons.readCount;
        const int feederReads = m_feeder.buttons.readCount;
        const int stackTests = m_feeder.stackTests;

        loaded = 0xCC;
        std::string log;
        EXPECT_EQ(0, WaitLogged(c.mode, &loaded, &log)) << c.name;
        EXPECT_EQ(c.loaded, loaded) << c.name;
        EXPECT_TRUE(Contains(log, "end. already paper loaded")) << c.name << "\n" << log;
        EXPECT_EQ(flatbedReads, m_flatbed.buttons.readCount) << c.name;
        EXPECT_EQ(feederReads, m_feeder.buttons.readCount) << c.name;
        EXPECT_EQ(stackTests, m_feeder.stackTests) << c.name;
        EXPECT_EQ(c.loaded != 0, m_panel->loaded()) << c.name;
    }
}

TEST_F(PanelScan, ResetAndBatchEndMakeTheNextWaitWaitAgain) {
    m_feeder.stack = {kPage};
    BYTE loaded = 0;
    ASSERT_EQ(0, m_panel->Wait(0, &loaded));
    ASSERT_EQ(1, loaded);

    // After a reset the batch's first wait is over: a page alone no longer starts.
    m_panel->ResetPanel();
    EXPECT_FALSE(m_panel->decided());
    m_feeder.stack = {kPage};
    m_flatbed.buttons.reads = {0, 0, kStart};
    EXPECT_EQ(0, m_panel->Wait(0, &loaded));
    EXPECT_EQ(0, loaded);
    EXPECT_EQ(1u, m_clock.sleeps.size());

    // A new batch: its first wait takes the page at once.
    m_panel->OnBatchEnd();
    EXPECT_FALSE(m_panel->decided());
    EXPECT_FALSE(m_panel->loaded());
    m_panel->OnBatchStart();
    m_feeder.stack = {kPage};
    EXPECT_EQ(0, m_panel->Wait(0, &loaded));
    EXPECT_EQ(1, loaded);
    // The list is not cleared in this test, so the count is a total: the wait after the reset
    // slept once, and the new batch's wait added nothing.
    EXPECT_EQ(1u, m_clock.sleeps.size());
}

// ---------------------------------------------------------------- panel mode

TEST_F(PanelScan, PanelScanNeedsTag2140AtTwoAndTheSameMode) {
    const struct {
        LONG tag2140;
        bool tagKnown;
        int panelMode;
        int asked;
        BOOL expected;
    } cases[] = {
        {2, true, 0, 0, TRUE}, {2, true, 2, 2, TRUE}, {2, true, 1, 1, TRUE}, {2, true, 0, 2, FALSE},
        {2, true, 2, 0, FALSE}, {1, true, 0, 0, FALSE}, {0, true, 0, 0, FALSE}, {0, false, 0, 0, FALSE},
    };
    for (const auto& c : cases) {
        // Erased on every row so that the row with an unknown tag finds nothing left by the row
        // before it. The adapter double then answers -4502, and a tag that cannot be read counts
        // as panel scanning off.
        m_adapter.tags.erase(2140);
        if (c.tagKnown) m_adapter.tags[2140] = c.tag2140;
        m_panel->SetPanelMode(c.panelMode);
        EXPECT_EQ(c.expected, m_panel->IsPanelScan(c.asked))
            << "tag " << c.tag2140 << " mode " << c.panelMode << " asked " << c.asked;
    }
}

TEST_F(PanelScan, BindingTakesTheDevicesAndStartsAfresh) {
    EXPECT_EQ(2, m_feeder.refs);
    EXPECT_EQ(2, m_flatbed.refs);
    m_feeder.stack = {kPage};
    BYTE loaded = 0;
    ASSERT_EQ(0, m_panel->Wait(0, &loaded));
    m_panel->SetPanelMode(2);

    // A local that dies with this test body, before TearDown runs. The Unbind below is therefore
    // needed: without it Finish would make the control release a feeder that no longer exists.
    CPanelFeederDouble otherFeeder;
    ASSERT_EQ(0, m_panel->Bind(&m_adapter, &otherFeeder, &m_flatbed));
    EXPECT_EQ(1, m_feeder.refs) << "the earlier feeder is released";
    EXPECT_EQ(2, otherFeeder.refs);
    EXPECT_EQ(2, m_flatbed.refs) << "the same flatbed is held once";
    EXPECT_FALSE(m_panel->decided());
    // Bind drops the decision but leaves the loaded flag of the earlier wait standing, whereas
    // OnBatchEnd clears both.
    EXPECT_TRUE(m_panel->loaded());
    EXPECT_FALSE(m_panel->IsPanelScan(2)) << "panel mode back to automatic";
    EXPECT_TRUE(m_panel->IsPanelScan(0));

    m_panel->Unbind();
    EXPECT_EQ(1, otherFeeder.refs);
    EXPECT_EQ(1, m_flatbed.refs);
    EXPECT_EQ(kBadArgument, m_panel->Wait(0, &loaded)) << "no feeder: the page test fails";
}

// ---------------------------------------------------------------- batch

TEST_F(PanelScan, ManualFeedIsParkedForTheBatchUnlessThePlaceIsTheFeeder) {
    // Places 0 and 1 write 0 at the batch start and the user's 7 at its end. Place 2, the feeder,
    // writes nothing, so the user's setting stays in force during the batch.
    const struct {
        LONG place;
        std::vector<LONG> writes;
    } cases[] = {{0, {0, 7}}, {1, {0, 7}}, {2, {}}};
    for (const auto& c : cases) {
        m_adapter.tags[2177] = c.place;
        m_feeder.manualFeed = 7;
        m_feeder.manualFeedWrites.clear();
        m_panel->OnBatchStart();
        m_panel->OnBatchEnd();
        EXPECT_EQ(c.writes, m_feeder.manualFeedWrites) << "place " << c.place;
        EXPECT_EQ(7, m_feeder.manualFeed) << "place " << c.place;
    }
}

TEST_F(PanelScan, ABatchStartWithoutEndKeepsTheUsersManualFeed) {
    m_feeder.manualFeed = 7;
    m_feeder.manualFeedWrites.clear();
    // The first start saves 7 and writes 0. The second finds 0 on the feeder and must not save it
    // over the 7, or the end would give back 0. It still writes 0 again, which makes the sequence
    // 0, 0, 7.
    m_panel->OnBatchStart();
    m_panel->OnBatchStart();  // the first batch failed to start and never ended
    m_panel->OnBatchEnd();
    EXPECT_EQ(7, m_feeder.manualFeed);
    m_panel->OnBatchEnd();  // a second end has nothing to give back
    EXPECT_EQ((std::vector<LONG>{0, 0, 7}), m_feeder.manualFeedWrites);
}

// ---------------------------------------------------------------- TWAIN

// A TWAIN application is there (twpix32.dll) with this system's data source
// (or the earlier unit's) loaded; its state comes from the test's values.
class PanelScanUnderTwain : public PanelScan {
protected:
    void SetUp() override {
        PanelScan::SetUp();
        m_bridge = LoadLibraryA((TestFolder() + "twpix32.dll").c_str());
        ASSERT_NE(nullptr, m_bridge);
    }
    void TearDown() override {
        if (m_source) FreeLibrary(m_source);
        if (m_bridge) FreeLibrary(m_bridge);
        ClearValues();
        PanelScan::TearDown();
    }
    // Overwrites m_source without freeing it, so a loop over several sources has to free the
    // earlier one first; otherwise that module would stay loaded into the next case.
    void LoadSource(const char* file, int state) {
        SetValue("twain.state", state);
        m_source = LoadLibraryA((TestFolder() + file).c_str());
        ASSERT_NE(nullptr, m_source) << file;
    }

    HMODULE m_bridge = nullptr;
    HMODULE m_source = nullptr;
};

TEST_F(PanelScanUnderTwain, BeforeEnableTheWaitOnlyAsks) {
    // In states 1 to 4 Wait answers at once. Automatic and feeder mode report whether a page is
    // there. Flatbed mode reports 1 even with an empty feeder, unlike a real flatbed wait, which
    // reports 0. An unknown mode still fails with -4433.
    const struct {
        const char* name;
        const char* source;
        int state;
        int mode;
        LONG page;
        int result;
        BYTE loaded;
    } cases[] = {
        {"state 3, automatic, page", "PLT470.ds", 3, 0, kPage, 0, 1},
        {"state 3, automatic, no page", "PLT470.ds", 3, 0, kEmpty, 0, 0},
        {"state 1, feeder, page", "PLT470.ds", 1, 1, kPage, 0, 1},
        {"state 4, flatbed", "PLT470.ds", 4, 2, kEmpty, 0, 1},
        {"earlier unit's source, state 2", "XB360.org", 2, 0, kPage, 0, 1},
        {"state 3, unknown mode", "PLT470.ds", 3, 3, kPage, kBadArgument, 0},
    };
    for (const auto& c : cases) {
        Restart();
        LoadSource(c.source, c.state);
        // Nonzero, so that parking and giving back show up as two different writes, 0 and then 5.
        m_feeder.manualFeed = 5;
        m_feeder.manualFeedWrites.clear();
        m_feeder.stack = {c.page};
        m_flatbed.buttons.reads = {0, kStart};  // would end a real wait
        BYTE loaded = 0xCC;
        std::string log;
        EXPECT_EQ(c.result, WaitLogged(c.mode, &loaded, &log)) << c.name;
        EXPECT_EQ(c.loaded, loaded) << c.name;
        EXPECT_FALSE(m_panel->decided()) << c.name;
        EXPECT_TRUE(m_clock.sleeps.empty()) << c.name;
        EXPECT_EQ(0, m_flatbed.buttons.readCount) << c.name;
        EXPECT_TRUE(Contains(log, "Current State is " + std::to_string(c.state))) << c.name << "\n" << log;
        EXPECT_TRUE(Contains(log, "Pre EnableDS")) << c.name;
        if (c.mode == 1) {
            EXPECT_EQ((std::vector<LONG>{0, 5}), m_feeder.manualFeedWrites) << c.name << ": set back after the test";
        }
        if (m_source) FreeLibrary(m_source);
        m_source = nullptr;
    }
}

TEST_F(PanelScanUnderTwain, AKeptStopHoldsBeforeEnableToo) {
    LoadSource("PLT470.ds", 3);
    m_feeder.stack = {kEmpty};
    m_flatbed.buttons.reads = {0, kStop};
    SetValue("twain.state", 5);  // enabled: a real wait, ended by the stop
    BYTE loaded = 0;
    ASSERT_EQ(kNoPage, m_panel->Wait(0, &loaded));
    SetValue("twain.state", 3);
    // The clock stands still through this loop, so all three modes ask within the keep time and
    // are refused although a page lies on the feeder.
    for (int mode : {0, 1, 2}) {
        m_feeder.stack = {kPage};
        EXPECT_EQ(kNoPage, m_panel->Wait(mode, &loaded)) << mode;
    }
    m_clock.now += 3000;
    m_feeder.stack = {kPage};
    EXPECT_EQ(0, m_panel->Wait(0, &loaded));
    EXPECT_EQ(1, loaded);
}

TEST_F(PanelScanUnderTwain, EnabledOrUnknownSourcesWait) {
    // State 0 is handled like having no source: both log state 0 and wait for real. The scripts
    // start the flatbed after one sleep, so decided() turns true, which it does not when the wait
    // only asks.
    const struct {
        const char* name;
        const char* source;  // null: none loaded
        int state;
    } cases[] = {{"state 5", "PLT470.ds", 5}, {"state 0", "PLT470.ds", 0}, {"no source", nullptr, 0}};
    for (const auto& c : cases) {
        Restart();
        if (c.source) LoadSource(c.source, c.state);
        m_feeder.stack = {kEmpty};
        m_flatbed.buttons.reads = {0, 0, kStart};
        BYTE loaded = 0xCC;
        std::string log;
        EXPECT_EQ(0, WaitLogged(0, &loaded, &log)) << c.name;
        EXPECT_EQ(0, loaded) << c.name;
        EXPECT_EQ(1u, m_clock.sleeps.size()) << c.name;
        EXPECT_TRUE(m_panel->decided()) << c.name;
        EXPECT_TRUE(Contains(log, "Current State is " + std::to_string(c.state))) << c.name << "\n" << log;
        if (m_source) FreeLibrary(m_source);
        m_source = nullptr;
    }
}

// The built PLT470.ds in a folder of its own keeps its name and wraps the
// installed PLT470.ds.org: the state the core reads is the wrapper's own.
TEST_F(PanelScanUnderTwain, TheRealWrapperTellsItsStateFromTheMessages) {
    m_source = LoadLibraryA((TestFolder() + "wrapper\\PLT470.ds").c_str());
    ASSERT_NE(nullptr, m_source) << GetLastError();
    auto entry = reinterpret_cast<DSENTRYPROC>(reinterpret_cast<void*>(GetProcAddress(m_source, "DS_Entry")));
    ASSERT_NE(nullptr, entry);
    TW_IDENTITY application{};
    TW_USERINTERFACE ui{};
    // The steps build on each other, because the wrapper stays loaded and keeps its state while
    // Restart renews only the control and the doubles. The disable takes the state from 0 to 4
    // although it is refused, and the enable takes it to 5, so the rows cannot be reordered.
    const struct {
        const char* name;
        TW_UINT16 msg;  // 0: no call yet
        int state;
        bool waits;
    } steps[] = {
        {"before any call", 0, 0, true},
        {"a refused disable", MSG_DISABLEDS, 4, false},  // the source is not even open
        {"enable", MSG_ENABLEDS, 5, true},
    };
    for (const auto& s : steps) {
        if (s.msg) entry(&application, DG_CONTROL, DAT_USERINTERFACE, s.msg, &ui);
        Restart();
        m_feeder.stack = {kEmpty};
        m_flatbed.buttons.reads = {0, 0, kStart};
        BYTE loaded = 0xCC;
        std::string log;
        EXPECT_EQ(0, WaitLogged(0, &loaded, &log)) << s.name;
        EXPECT_TRUE(Contains(log, "Current State is " + std::to_string(s.state))) << s.name << "\n" << log;
        EXPECT_EQ(!s.waits, Contains(log, "Pre EnableDS")) << s.name;
        EXPECT_EQ(s.waits ? 1u : 0u, m_clock.sleeps.size()) << s.name;
        EXPECT_EQ(s.waits, m_panel->decided()) << s.name;
    }
}

}  // namespace
