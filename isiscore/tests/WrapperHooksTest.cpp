// The dialog hooks of a started driver instance, through magpie.dll's
// IOrvUIHook, with a kit that keeps tag values and a feeder whose tags and
// set results the test chooses.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>

#include "BoxWatcher.h"
#include "CoreTestSupport.h"
#include "HookDoubles.h"
#include "Registry.h"
#include "RegistryGuard.h"
#include "SharedLibrary.h"
#include "TestRecorder.h"
#include "orv/IsisErrors.h"
#include "orv/OrvHelpApi.h"

using namespace orvtest;

namespace {

const std::vector<std::string> kLibraries = {"Glassbed.dll", "Hopper.dll", "magpieUI.dll"};
// The filter does two jobs: it limits the child process to its one test, and the child looks for
// this same text in its command line to know that it is the child.
constexpr const char* kChildFilter = "--gtest_filter=ConfigureDialogChild.*";
// The parent test builds the folder under this name and the child loads its core from it, so both
// sides must use the one constant.
constexpr const char* kChildFolder = "hooks-child";
constexpr DWORD kChildTimeoutMs = 120000;  // guards against a hang, never reached by a passing run
// The two answers differ from 0 and 1, the results of an ordinary test run, and from the 1 given
// to TerminateProcess, so a child that fails early is not taken for one that answered.
constexpr UINT kChildClosed = 41;
constexpr UINT kChildOpen = 42;

// A top-level test window with child controls; WM_CLOSE is counted.
class CTestDialog {
public:
    explicit CTestDialog(const char* title = "area") {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "OrvHookTestDialog";
        // Later dialogs in the same process register the same class name again. That call fails
        // harmlessly, because the class from the first registration is still there for
        // CreateWindowA.
        RegisterClassA(&wc);
        // The count is static because the window procedure has no object to reach. Each new dialog
        // starts it at zero, so the closes of only one dialog can be counted at a time.
        s_closes = 0;
        m_window = CreateWindowA("OrvHookTestDialog", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr,
                                 wc.hInstance, nullptr);
    }
    ~CTestDialog() {
        if (IsWindow(m_window)) DestroyWindow(m_window);
    }
    HWND window() const { return m_window; }

    // For a child window the menu parameter carries the control id, which is how GetDlgItem finds
    // the control again in ControlRect.
    HWND AddControl(int id, int x, int y, int width, int height, const char* text = "ctl") {
        return CreateWindowA("BUTTON", text, WS_CHILD | WS_VISIBLE, x, y, width, height, m_window,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
    }
    // The result is in screen coordinates, so it suits comparisons before and after a call, not a
    // check against the numbers given to AddControl. An id without a control leaves the rectangle
    // all zero.
    RECT ControlRect(int id) const {
        RECT rect = {};
        GetWindowRect(GetDlgItem(m_window, id), &rect);
        return rect;
    }
    // Dispatches what is queued for this thread; the count of WM_CLOSE seen.
    static int DrainCloses() {
        // The null window takes in messages for every window of the thread. A posted WM_CLOSE is
        // counted only once it is dispatched here, while a sent one has already been counted; an
        // empty queue ends the loop without waiting.
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        return s_closes;
    }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT msg, WPARAM w, LPARAM l) {
        // The close is swallowed, since DefWindowProcA would destroy the window and the test still
        // needs it afterwards.
        if (msg == WM_CLOSE) {
            ++s_closes;
            return 0;
        }
        return DefWindowProcA(window, msg, w, l);
    }
    static inline int s_closes = 0;
    HWND m_window = nullptr;
};

class WrapperHooks : public ::testing::Test {
protected:
    void SetUp() override {
        ClearEvents();
        ClearValues();
        SetHklmString(orv::kSharedFilesKey, "Pennant.dll", TestFolder() + "PennantDouble.dll");
    }
    // The order matters: the hook is released and the driver ended while the core is still loaded,
    // and only then is the core dropped. Tests that start several cores call this by hand, and the
    // framework calls it once more at the end.
    void TearDown() override {
        if (m_hook) m_hook->Release();
        if (m_loaded && m_started) m_loaded->core()->EndDriver(&m_invoker);
        m_loaded.reset();
        ClearEvents();
        ClearValues();
    }

    // Brings a core to the started state and returns its hook, which the fixture owns and TearDown
    // releases. The checks are EXPECT because the ASSERT macros need a function that returns void.
    // Kit settings and feeder values are chosen before this call.
    orv::IOrvUIHook* Start(const std::string& folderName = "hooks") {
        m_loaded = std::make_unique<CLoadedCore>(MakeCoreFolder(folderName, kLibraries));
        orv::IISISCore* core = m_loaded->core();
        EXPECT_EQ(0, core->NewDriver(&m_kit, &m_invoker));
        EXPECT_EQ(0, core->StartDriver(&m_invoker));
        m_started = true;
        EXPECT_EQ(S_OK, core->QueryInterface(orv::IID_IOrvUIHook, reinterpret_cast<void**>(&m_hook)));
        // Drops the events recorded while starting, so a test sees only those of its own hook
        // calls. The values set for the doubles stay.
        ClearEvents();
        return m_hook;
    }

    // As a member, the guard is constructed before SetUp writes the registry value and destroyed
    // after TearDown, so it spans the whole change.
    RegistryValueGuard m_pennant{orv::kSharedFilesKey, "Pennant.dll"};
    CTagKitDouble m_kit;
    CInvokerDouble m_invoker;
    std::unique_ptr<CLoadedCore> m_loaded;
    orv::IOrvUIHook* m_hook = nullptr;
    bool m_started = false;
};

TEST_F(WrapperHooks, AreaDialogStartCopiesTheUnitAndHidesTheBridgeControl) {
    // The 2 has to reappear as the last argument of the kit's DrvSend below, which ties the value
    // sent to the one the feeder holds.
    SetValue("Hopper.tag.296", 2);
    orv::IOrvUIHook* hook = Start();
    CTestDialog dialog;
    HWND bridge = dialog.AddControl(1121, 10, 10, 50, 20);
    // Without this check the test could pass on a control that was never visible. It also needs a
    // visible parent, which the dialog's style provides.
    ASSERT_TRUE(IsWindowVisible(bridge));

    EXPECT_EQ(0, hook->AreaDialog_start(dialog.window()));
    EXPECT_NE(-1, IndexOf("kit.DrvSend(0x321,296,2)"));
    // No TWAIN bridge and no modeless dialog: the control goes.
    EXPECT_FALSE(IsWindowVisible(bridge));
    EXPECT_FALSE(IsWindowEnabled(bridge));
}

TEST_F(WrapperHooks, AreaDialogStartMakesRoomForItalianTexts) {
    struct Control {
        int id;
        int x;
    };
    const Control controls[] = {{1100, 10}, {1103, 40}, {1111, 70}, {1112, 100}, {1060, 130}, {1133, 160}};
    struct Case {
        WORD language;
        int missing;                 // a control the dialog lacks (0: none)
        std::vector<int> shifted;    // moved 10 pixels right
        bool widened;                // 1133: one pixel left, 10 wider
    } cases[] = {
        {1040, 0, {1100, 1103, 1111, 1112, 1060}, true},
        {1040, 1111, {1100, 1103}, false},  // a missing control ends the adjustment
        {1033, 0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "language " << c.language << " missing " << c.missing);
        m_kit.language = c.language;
        orv::IOrvUIHook* hook = Start("hooks-lang" + std::to_string(c.language) + "-" + std::to_string(c.missing));
        CTestDialog dialog;
        for (const Control& control : controls) {
            if (control.id != c.missing) dialog.AddControl(control.id, control.x, 50, 25, 20);
        }
        std::map<int, RECT> before;
        // The control left out yields a zero rectangle here, and the comparison below skips it.
        for (const Control& control : controls) before[control.id] = dialog.ControlRect(control.id);

        EXPECT_EQ(0, hook->AreaDialog_start(dialog.window()));
        for (const Control& control : controls) {
            if (control.id == c.missing) continue;
            const RECT was = before[control.id];
            const RECT now = dialog.ControlRect(control.id);
            const bool shifted = std::find(c.shifted.begin(), c.shifted.end(), control.id) != c.shifted.end();
            const bool widened = control.id == 1133 && c.widened;
            // In the first case control 1133 goes from left 160 and width 25 to left 159 and width
            // 35, so its right edge moves by 9. The others move by 10 and keep their width of 25.
            const int dx = shifted ? 10 : widened ? -1 : 0;
            const int dw = widened ? 10 : 0;
            EXPECT_EQ(was.left + dx, now.left) << control.id;
            EXPECT_EQ(was.right - was.left + dw, now.right - now.left) << control.id;
            EXPECT_EQ(was.top, now.top) << control.id;
        }
        TearDown();
        // TearDown released the hook but left the pointer set. The framework's own TearDown would
        // release it a second time if it were not cleared here.
        m_hook = nullptr;
        m_started = false;
    }
}

TEST_F(WrapperHooks, AreaDialogOkHandsTheAreaToTheFeederAndPutsTheMarginBack) {
    // The map sorts by tag, so 256 comes first in it, while the expected sets begin with 286 and
    // 287. The order checked below is therefore the hook's own.
    const std::map<WORD, LONG> area = {{286, 10}, {287, 20}, {256, 2480}, {257, 3508}, {296, 1}};
    struct Case {
        const char* name;
        LONG place;
        int failingTag;  // the feeder refuses to set this tag (0: none)
        std::vector<std::string> sets;
    } cases[] = {
        {"automatic", 0, 0,
         {"Hopper.Set(5316,0)", "Hopper.Set(286,10)", "Hopper.Set(287,20)", "Hopper.Set(256,2480)",
          "Hopper.Set(257,3508)", "Hopper.Set(296,1)", "Hopper.Set(5316,7)"}},
        {"feeder", 2, 0,
         {"Hopper.Set(5316,0)", "Hopper.Set(286,10)", "Hopper.Set(287,20)", "Hopper.Set(256,2480)",
          "Hopper.Set(257,3508)", "Hopper.Set(296,1)", "Hopper.Set(5316,7)"}},
        {"flatbed", 1, 0, {}},
        {"width refused", 0, 256,
         {"Hopper.Set(5316,0)", "Hopper.Set(286,10)", "Hopper.Set(287,20)", "Hopper.Set(256,2480)",
          "Hopper.Set(5316,7)"}},
        {"margin refused", 0, 5316, {"Hopper.Set(5316,0)", "Hopper.Set(5316,7)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the refusal that the previous case configured, which would otherwise fail this
        // case too.
        ClearValues();
        SetValue("Hopper.tag.5316", 7);
        if (c.failingTag) SetValue("Hopper.SetResult." + std::to_string(c.failingTag), orv::isis::kBadArgument);
        m_kit.longTags = area;
        m_kit.longTags[2177] = c.place;
        orv::IOrvUIHook* hook = Start(std::string("hooks-ok-") + std::to_string(&c - cases));

        // The answer is 0 even in the cases where the feeder refuses a tag; the refusal shows only
        // in the recorded sets.
        EXPECT_EQ(0, hook->AreaDialog_ok(nullptr));
        EXPECT_EQ(c.sets, EventsStartingWith("Hopper.Set("));
        // The old margin is read exactly once when the area goes to the feeder, and not at all for
        // the flatbed.
        EXPECT_EQ(c.sets.empty() ? 0u : 1u, EventsStartingWith("Hopper.Get(5316)").size());
        TearDown();
        m_hook = nullptr;
        m_started = false;
    }
}

TEST_F(WrapperHooks, AreaDialogCancelChangesNothing) {
    orv::IOrvUIHook* hook = Start();
    EXPECT_EQ(0, hook->AreaDialog_cancel(nullptr));
    // The bare prefix covers reads as well as sets, so cancel may not even query the feeder.
    EXPECT_TRUE(EventsStartingWith("Hopper.").empty());
    EXPECT_TRUE(EventsStartingWith("kit.DrvSend").empty());
}

TEST_F(WrapperHooks, AreaDialogHelpGoesToTheHelpLibraryInTheUsersLanguage) {
    m_kit.language = 1040;
    orv::IOrvUIHook* hook = Start();
    // GetModuleHandleA takes no reference, so the module and the function found in it are usable
    // only while the loaded core holds the library.
    HMODULE help = GetModuleHandleA(orv::help::kLibrary);
    ASSERT_NE(nullptr, help) << "the core keeps the help library loaded";
    auto record = reinterpret_cast<orv::help::OrvHelpCallRecordFn>(
        reinterpret_cast<void*>(GetProcAddress(help, "OrvHelpCallRecord")));
    ASSERT_NE(nullptr, record);
    // The text is copied because the record keeps growing; cutting the later text at this length
    // leaves just the calls made by the two helps.
    const std::string before = record();

    EXPECT_EQ(0, hook->AreaDialog_help(nullptr));
    EXPECT_EQ(0, hook->AreaDialog_help(nullptr));  // a second help replaces the first
    // The module argument is the services' help module (none from this kit).
    std::vector<std::string> lines;
    const std::string calls = std::string(record()).substr(before.size());
    for (size_t at = 0, end; (end = calls.find('\n', at)) != std::string::npos; at = end + 1) {
        lines.push_back(calls.substr(at, end - at));
    }
    const std::vector<std::string> once = {"OrvSetModuleHandle(", "OrvSetLanguageID(1040)",
                                           "OrvHelpA(PLT470, 1, 102) language 1040"};
    ASSERT_EQ(2 * once.size(), lines.size()) << calls;
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(0u, lines[i].find(once[i % once.size()])) << lines[i];
}

TEST_F(WrapperHooks, OrvInfoShowDialogAcceptsOnlyAFreshOrRepeatedRegistration) {
    HMODULE log = orv::LoadSharedLibrary("orvinfolog.dll");
    ASSERT_NE(nullptr, log);
    using RegisterResultFn = void(WINAPI*)(int);
    auto setResult =
        reinterpret_cast<RegisterResultFn>(reinterpret_cast<void*>(GetProcAddress(log, "OrvInfoTestRegisterResult")));
    ASSERT_NE(nullptr, setResult);
    orv::IOrvUIHook* hook = Start();
    struct Case {
        int registered;
        LONG answer;
        bool shown;
    } cases[] = {{5, orv::isis::kOutOfMemory, false}, {1242, 0, true}, {0, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.registered);
        setResult(c.registered);
        std::vector<std::string> titles;
        {
            // The watcher must exist before the hook is called, since it closes the box that the
            // call opens. Its titles are copied out before the scope ends it.
            glassbedtest::BoxWatcher watcher;  // cancels the settings box: 1223 is accepted
            EXPECT_EQ(c.answer, hook->OrvInfoShowDialog(nullptr));
            titles = watcher.titles();
        }
        EXPECT_EQ(c.shown ? std::vector<std::string>{"Norvi Log Settings"} : std::vector<std::string>{}, titles);
    }
    setResult(-1);
    FreeLibrary(log);
}

TEST_F(WrapperHooks, ConfigureDialogStaysOpenUnlessHidden) {
    for (bool hide : {false, true}) {
        SCOPED_TRACE(hide);
        const std::string folder = MakeCoreFolder(hide ? "hooks-hide" : "hooks-show", kLibraries);
        // The setting is written before the core is loaded from the folder. No driver is started
        // in this test, as the hook is available from the core alone.
        if (hide) WriteTextFile(folder + "\\PFS.ini", "[PFS]\r\nHideDeviceDialog=1\r\n");
        CLoadedCore loaded(folder);
        orv::IOrvUIHook* hook = nullptr;
        ASSERT_EQ(S_OK, loaded.core()->QueryInterface(orv::IID_IOrvUIHook, reinterpret_cast<void**>(&hook)));
        CTestDialog dialog("configure");
        EXPECT_EQ(0, hook->ConfigureDialog_start(dialog.window()));
        EXPECT_EQ(hide ? 1 : 0, CTestDialog::DrainCloses());
        hook->Release();
    }
}

// A program started by an STI event: run in a child process whose command
// line carries the switches.
TEST_F(WrapperHooks, ConfigureDialogClosesForAnStiEventLaunch) {
    MakeCoreFolder(kChildFolder, kLibraries);
    struct Case {
        const char* switches;
        UINT exitCode;
    } cases[] = {
        {"/StiDevice:{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0000 /StiEvent:{A6C5A715-8C6E-11D2-977A-0000F87A926F}",
         kChildClosed},
        {"/stidevice:0000 /STIEVENT:{A6C5A715}", kChildClosed},
        {"/StiDevice:0000", kChildOpen},
        {"/StiEvent:{A6C5A715}", kChildOpen},
    };
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    // The children run side by side: each is a program of its own, with its
    // own command line and dialog.
    PROCESS_INFORMATION children[std::size(cases)] = {};
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string commandLine = std::string("\"") + program + "\" " + kChildFilter + " " + cases[i].switches;
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        EXPECT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                   &children[i]))
            << cases[i].switches;
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].switches);
        const PROCESS_INFORMATION& process = children[i];
        if (!process.hProcess) continue;
        // After a timeout the child is ended, so its handles can still be closed and its exit code
        // matches neither answer.
        if (WaitForSingleObject(process.hProcess, kChildTimeoutMs) != WAIT_OBJECT_0) {
            TerminateProcess(process.hProcess, 1);
            ADD_FAILURE() << "the child did not end";
        }
        DWORD exitCode = 0;
        GetExitCodeProcess(process.hProcess, &exitCode);
        EXPECT_EQ(cases[i].exitCode, exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

// The child's side: answers through its exit code whether WM_CLOSE came.
TEST(ConfigureDialogChild, ReportsWhetherTheDialogWasClosed) {
    const std::string commandLine = GetCommandLineA();
    // An ordinary run of the whole program also reaches this test and must not end the process, so
    // it skips.
    if (commandLine.find(kChildFilter) == std::string::npos) GTEST_SKIP() << "runs only as the child";
    int closes = 0;
    {
        CLoadedCore loaded(TestFolder() + kChildFolder);
        orv::IOrvUIHook* hook = nullptr;
        ASSERT_EQ(S_OK, loaded.core()->QueryInterface(orv::IID_IOrvUIHook, reinterpret_cast<void**>(&hook)));
        CTestDialog dialog("configure");
        hook->ConfigureDialog_start(dialog.window());
        closes = CTestDialog::DrainCloses();
        hook->Release();
    }
    // ExitProcess bypasses the normal return from main, so the buffered test output is written out
    // beforehand.
    fflush(stdout);
    ExitProcess(closes == 1 ? kChildClosed : kChildOpen);
}

}  // namespace
