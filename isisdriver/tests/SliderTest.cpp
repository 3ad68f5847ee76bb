// The area dialog's trackbars in this process: a window with the kit's
// SDKHScroll controls bound to tags of chosen ranges, handed to the exported
// start hook as the kit would, then read back through the trackbars.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "InfoLog.h"
#include "SDKChoice.h"
#include "SDKDialog.h"
#include "SDKDriver.h"
#include "SDKDriverBaseC.h"
#include "SDKTag.h"
#include "orv/IsisErrors.h"

using namespace orv;
using namespace orv::isis;
using orv::kit::SDKControlC;
using orv::kit::SDKDriverBaseC;

extern "C" LONG __stdcall AREADIALOG_start(SDKDriverBaseC* driver, HWND dialog);

namespace {

// A long tag with a fixed range and value; each of its reads can be made to fail.
class RangeTag : public orv::kit::SDKTagLongC {
public:
    RangeTag(int32_t low, int32_t high, int32_t value) : SDKTagLongC(nullptr, "SliderTestTag"), m_low(low), m_high(high), m_value(value) {}
    orv::kit::SDKChoiceC* GetChoiceList() override {
        if (failChoices) throw failChoices;
        return new orv::kit::SDKChoiceRangeC(m_low, m_high, 1, m_low);
    }
    int32_t GetLong(int) override {
        if (failReads) throw failReads;
        return m_value;
    }
    void SetLong(int, int32_t value) override {
        if (failWrites) throw failWrites;
        m_value = value;
    }
    int32_t value() const { return m_value; }
    int failChoices = 0, failReads = 0, failWrites = 0;

private:
    int32_t m_low, m_high, m_value;
};

// The module's log since the mark (empty when no logging library is there).
class LogMark {
public:
    LogMark() {
        CInfoLogger& logger = CInfoLogger::Instance();
        if (logger.handle() && logger.dll().OrvInfoGetLogPathA)
            logger.dll().OrvInfoGetLogPathA(logger.handle(), m_path, MAX_PATH);
        m_start = Read().size();
    }
    bool logging() const { return m_path[0] != '\0'; }
    std::string Since() const {
        const std::string all = Read();
        return all.size() > m_start ? all.substr(m_start) : std::string();
    }

private:
    std::string Read() const {
        std::ifstream in(m_path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    char m_path[MAX_PATH] = "";
    size_t m_start = 0;
};

LRESULT CALLBACK PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// A dialog-like window holding SDKHScroll controls, each bound as the kit binds them.
class Sliders : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_block = orv::kit::RegisterKitControls(GetModuleHandleA(nullptr));
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = "SliderTestDialog";
        RegisterClassA(&wc);
    }
    static void TearDownTestSuite() {
        orv::kit::FreeKitControls(s_block);
        UnregisterClassA("SliderTestDialog", GetModuleHandleA(nullptr));
    }
    void SetUp() override {
        ASSERT_NE(s_block, nullptr);
        m_driver.reset(NewSDKDriver());
        m_dialog = CreateWindowExA(0, "SliderTestDialog", "Sliders", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 400,
                                   nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(m_dialog, nullptr);
    }
    void TearDown() override {
        DestroyWindow(m_dialog);
        m_controls.clear();
        m_tags.clear();
        m_driver.reset();
    }

    // An SDKHScroll control with that title; `tag` null leaves it without one.
    HWND AddControl(const char* title, RangeTag* tag) {
        const int id = 100 + static_cast<int>(m_controls.size());
        HWND control = CreateWindowExA(0, orv::kit::kHScrollClass, title, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10,
                                       10 + 40 * (id - 100), 200, 30, m_dialog, reinterpret_cast<HMENU>(id),
                                       GetModuleHandleA(nullptr), nullptr);
        m_controls.push_back(std::make_unique<SDKControlC>(SDKControlC{m_driver.get(), tag}));
        SetWindowLongPtrA(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(m_controls.back().get()));
        return control;
    }
    RangeTag* Tag(int32_t low, int32_t high, int32_t value) {
        m_tags.push_back(std::make_unique<RangeTag>(low, high, value));
        return m_tags.back().get();
    }
    static HWND BarOf(HWND control) { return static_cast<HWND>(GetPropA(control, "SliderWindows")); }
    // The trackbars the hook placed on the dialog itself.
    int DialogBars() const {
        int bars = 0;
        for (HWND w = GetWindow(m_dialog, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
            char name[64] = {};
            GetClassNameA(w, name, sizeof name);
            if (lstrcmpiA(name, TRACKBAR_CLASSA) == 0) ++bars;
        }
        return bars;
    }
    static std::vector<int> Ticks(HWND bar) {
        std::vector<int> ticks;
        const int count = static_cast<int>(SendMessageA(bar, TBM_GETNUMTICS, 0, 0));
        for (int i = 0; i + 2 < count; ++i) ticks.push_back(static_cast<int>(SendMessageA(bar, TBM_GETTIC, i, 0)));
        std::sort(ticks.begin(), ticks.end());  // the trackbar keeps them in an order of its own
        return ticks;
    }

    static void* s_block;
    std::unique_ptr<SDKDriverBaseC> m_driver;
    HWND m_dialog = nullptr;
    std::vector<std::unique_ptr<SDKControlC>> m_controls;
    std::vector<std::unique_ptr<RangeTag>> m_tags;
};
void* Sliders::s_block = nullptr;

// Tick spacing: fixed by the number after the title's first comma, else the
// number of positions over at most ten ticks; an upside-down range gets no
// ticks and a disabled trackbar.
TEST_F(Sliders, TickSpacingFollowsTitleAndRange) {
    struct Case {
        const char* title;
        int32_t low, high;
        int pageSize;
        std::vector<int> ticks;
        bool enabled;
    } cases[] = {
        {"Brightness,16", 0, 255, 16, {16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240}, true},
        // 25.6 apart: the tenth sum is 255.99..., a tick at 255.
        {"Brightness", 0, 255, 25, {25, 51, 76, 102, 128, 153, 179, 204, 230, 255}, true},
        {"Brightness,0", 1, 4, 1, {2, 3, 4}, true},
        {"Brightness,x", -50, 49, 10, {-40, -30, -20, -10, 0, 10, 20, 30, 40}, true},
        {"Upside down", 10, 5, 0, {}, false},
        {"Empty", 10, 9, 0, {}, false},  // no positions at all
    };
    std::vector<HWND> controls;
    for (const Case& c : cases) controls.push_back(AddControl(c.title, Tag(c.low, c.high, c.low)));
    EXPECT_EQ(AREADIALOG_start(m_driver.get(), m_dialog), 0);
    EXPECT_EQ(m_driver->TakeDialogFault(), 0);
    for (size_t i = 0; i < controls.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.title) + " " + std::to_string(c.low) + ".." + std::to_string(c.high));
        HWND bar = BarOf(controls[i]);
        ASSERT_NE(bar, nullptr);
        if (c.enabled) {
            EXPECT_EQ(SendMessageA(bar, TBM_GETPAGESIZE, 0, 0), c.pageSize);
        }
        EXPECT_EQ(Ticks(bar), c.ticks);
        EXPECT_EQ(IsWindowEnabled(bar) != FALSE, c.enabled);
    }
}

// The positions the hook sets on the trackbars, as a message hook sees them.
std::vector<std::pair<HWND, std::pair<WPARAM, LPARAM>>>* g_positions = nullptr;
LRESULT CALLBACK WatchPositions(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && g_positions && sent->message == TBM_SETPOS)
        g_positions->push_back({sent->hwnd, {sent->wParam, sent->lParam}});
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The trackbar always sees a change: first the far end from the value (the
// minimum when the value is the maximum), then the value with a redraw.
TEST_F(Sliders, PositionIsSetFromTheFarEndThenToTheValue) {
    HWND atMaximum = AddControl("At maximum", Tag(0, 255, 255));
    HWND inside = AddControl("Inside", Tag(0, 255, 100));
    std::vector<std::pair<HWND, std::pair<WPARAM, LPARAM>>> positions;
    g_positions = &positions;
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, WatchPositions, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(AREADIALOG_start(m_driver.get(), m_dialog), 0);
    UnhookWindowsHookEx(hook);
    g_positions = nullptr;
    struct Case {
        HWND control;
        std::vector<std::pair<WPARAM, LPARAM>> sets;
    } cases[] = {{atMaximum, {{FALSE, 0}, {TRUE, 255}}}, {inside, {{FALSE, 255}, {TRUE, 100}}}};
    for (const Case& c : cases) {
        std::vector<std::pair<WPARAM, LPARAM>> sets;
        for (const auto& p : positions)
            if (p.first == BarOf(c.control)) sets.push_back(p.second);
        EXPECT_EQ(sets, c.sets);
        EXPECT_EQ(SendMessageA(BarOf(c.control), TBM_GETPOS, 0, 0), c.sets.back().second);
    }
}

// A second start on the same dialog finds every control covered already.
TEST_F(Sliders, TwoStartsMakeOneTrackbarPerControl) {
    HWND first = AddControl("First", Tag(0, 100, 10));
    HWND second = AddControl("Second,5", Tag(0, 100, 20));
    EXPECT_EQ(AREADIALOG_start(m_driver.get(), m_dialog), 0);
    HWND bars[] = {BarOf(first), BarOf(second)};
    EXPECT_EQ(AREADIALOG_start(m_driver.get(), m_dialog), 0);
    EXPECT_EQ(DialogBars(), 2);
    EXPECT_EQ(BarOf(first), bars[0]);
    EXPECT_EQ(BarOf(second), bars[1]);
    for (HWND control : {first, second}) {
        RECT place{};
        GetWindowRect(control, &place);
        MapWindowPoints(nullptr, m_dialog, reinterpret_cast<POINT*>(&place), 2);
        EXPECT_EQ(place.left, -1000);
        EXPECT_EQ(place.top, -1000);
        EXPECT_EQ(place.right - place.left, 10);
        EXPECT_EQ(place.bottom - place.top, 10);
        EXPECT_EQ(GetWindowLongA(control, GWL_STYLE) & WS_TABSTOP, 0);
    }
}

// A control without a tag has no range: the fault is logged and handed to the
// kit's dialog engine, and the other controls still get their trackbars.
TEST_F(Sliders, AControlWithoutTagLeavesTheOthersAttached) {
    const LogMark log;
    AddControl("Before", Tag(0, 10, 3));
    HWND tagless = AddControl("No tag", nullptr);
    HWND after = AddControl("After", Tag(0, 10, 7));
    EXPECT_EQ(AREADIALOG_start(m_driver.get(), m_dialog), 0);
    EXPECT_EQ(m_driver->TakeDialogFault(), kBadArgument);
    EXPECT_EQ(DialogBars(), 3);
    EXPECT_NE(BarOf(tagless), nullptr);
    EXPECT_EQ(SendMessageA(BarOf(after), TBM_GETPOS, 0, 0), 7);
    if (log.logging()) {
        EXPECT_NE(log.Since().find("AttachSliders error -4433"), std::string::npos) << log.Since();
    }
}

// A tag that fails inside one of the three window procedures: the fault is
// caught there (it cannot unwind through the system's dispatch), logged and
// handed to the engine, and the procedure's guard is clear again.
TEST_F(Sliders, FaultsInsideTheWindowProceduresReachTheEngine) {
    struct Case {
        const char* procedure;
        int RangeTag::*failure;
        int code;     // what the tag throws
        int fault;    // what the engine receives
    } cases[] = {
        {"SliderChildProc", &RangeTag::failChoices, kOutOfMemory, kBadArgument},  // through GetScrollRange
        {"ScrollControlProc", &RangeTag::failReads, kBadArgument, kBadArgument},
        {"DialogScrollProc", &RangeTag::failWrites, kNotSupported, kNotSupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.procedure);
        RangeTag* tag = Tag(0, 50, 5);
        HWND control = AddControl("Failing", tag);
        ASSERT_EQ(AREADIALOG_start(m_driver.get(), m_dialog), 0);
        ASSERT_EQ(m_driver->TakeDialogFault(), 0);
        HWND child = GetWindow(control, GW_CHILD);
        HWND bar = BarOf(control);
        SendMessageA(child, TBM_SETPOS, FALSE, 5);  // where the kit's own trackbar stands: the tag's value
        const LogMark log;
        tag->*c.failure = c.code;
        const std::string procedure = c.procedure;
        auto poke = [&] {
            if (procedure == "SliderChildProc") SendMessageA(child, TBM_SETRANGE, TRUE, MAKELPARAM(0, 50));
            else if (procedure == "ScrollControlProc") SendMessageA(control, WM_HSCROLL, SB_THUMBPOSITION, reinterpret_cast<LPARAM>(child));
            else SendMessageA(m_dialog, WM_HSCROLL, SB_THUMBPOSITION, reinterpret_cast<LPARAM>(bar));
        };
        poke();
        EXPECT_EQ(m_driver->TakeDialogFault(), c.fault);
        if (log.logging()) {
            EXPECT_NE(log.Since().find(procedure + " error " + std::to_string(c.fault)), std::string::npos) << log.Since();
        }
        // The guard was cleared: with the tag sound again the same message works.
        tag->*c.failure = 0;
        SendMessageA(bar, TBM_SETPOS, TRUE, 30);
        poke();
        EXPECT_EQ(m_driver->TakeDialogFault(), 0);
        if (procedure == "DialogScrollProc") {
            EXPECT_EQ(tag->value(), 30);
        } else {
            EXPECT_EQ(SendMessageA(bar, TBM_GETPOS, 0, 0), 5);
        }
    }
}

}  // namespace
