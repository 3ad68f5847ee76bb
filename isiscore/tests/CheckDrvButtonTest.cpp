// The button watcher in the test program: the window title it looks for, the
// renaming of the host dialog's button, and its rest beside the host core pair.
#include <gtest/gtest.h>

#include "CheckDrvButton.h"
#include "CoreTestSupport.h"
#include "HookDoubles.h"
#include "ISIS.h"
#include "SDKDriverC.h"

using namespace orvtest;
using orv::core::CCheckDrvButton;

namespace {

constexpr DWORD kWaitLimitMs = 30000;  // guards against a hang, never reached by a passing run

// The core's driver adapter over a kit that translates as the test says.
class CAdapter {
public:
    explicit CAdapter(std::map<std::string, std::string> translations) : m_information(true) {
        m_kit.translations = std::move(translations);
        m_adapter = new orv::core::CSDKDriverC(&m_kit, &m_information);
        EXPECT_EQ(0, m_adapter->Init());
    }
    ~CAdapter() { m_adapter->Release(); }
    orv::IOrvSDKDriverC2* get() { return m_adapter->AsDriver(); }

private:
    CTagKitDouble m_kit;
    CScannerInformationDouble m_information;
    orv::core::CSDKDriverC* m_adapter;
};

std::string Text(HWND window) {
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// Serves this thread's windows until the condition holds; false at the limit.
template <typename Condition>
bool PumpUntil(Condition condition) {
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > kWaitLimitMs) return false;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Sleep(10);
    }
    return true;
}

TEST(CheckDrvButtonText, PutsTheNameInPlaceOfTheFirstPlaceholderAsPlainText) {
    struct Case {
        const char* text;
        const char* name;
        const char* expected;
    } cases[] = {
        {"Properties for %1", "X", "Properties for X"},
        {"Proprietes de %1 (100%)", "X", "Proprietes de X (100%)"},
        {"%s %d %n %1", "KS-3482V", "%s %d %n KS-3482V"},
        {"%1 / %1", "A", "A / %1"},
        {"Properties", "X", "Properties"},
        {"Properties for %1", "50% %s", "Properties for 50% %s"},
        {"", "X", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, CCheckDrvButton::FillPlaceholder(c.text, c.name)) << c.text;
    }
    const std::string longName(300, 'n');
    EXPECT_EQ(255u, CCheckDrvButton::FillPlaceholder("Properties for %1", longName).size());
}

TEST(CheckDrvButtonText, TranslatesTitleAndButtonTexts) {
    CAdapter adapter({{"Properties for %1", "Eigenschaften von %1 (%d%%)"}, {"Scan", "Scannen"}});
    CCheckDrvButton watcher;
    ASSERT_EQ(S_OK, watcher.Start(adapter.get(), "KS-3482V"));
    EXPECT_EQ("Eigenschaften von KS-3482V (%d%%)", watcher.WindowTitle());
    EXPECT_EQ("Scannen", watcher.TargetText());
    EXPECT_EQ("OK", watcher.ChangeText());
    watcher.End();
    EXPECT_FALSE(watcher.Watching());
}

TEST(CheckDrvButton, RenamesTheVisibleScanButtonAndKeepsItRenamed) {
    HWND dialog = CreateWindowA("STATIC", "Properties for X", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, dialog);
    auto button = [dialog](const char* text, int y, bool visible) {
        return CreateWindowA("BUTTON", text, WS_CHILD | (visible ? WS_VISIBLE : 0), 10, y, 80, 20, dialog, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    };
    HWND hidden = button("Scan", 10, false);
    HWND cancel = button("Cancel", 40, true);
    HWND scan = button("SCAN", 70, true);  // compared without regard to case

    CAdapter adapter({});
    CCheckDrvButton watcher;
    ASSERT_EQ(S_OK, watcher.Start(adapter.get(), "X"));
    EXPECT_TRUE(watcher.Watching());
    EXPECT_TRUE(PumpUntil([&] { return Text(scan) == "OK"; }));
    EXPECT_EQ("Scan", Text(hidden));
    EXPECT_EQ("Cancel", Text(cancel));

    // The host dialog writes its text again: the watcher renames it again.
    SetWindowTextA(scan, "Scan");
    EXPECT_TRUE(PumpUntil([&] { return Text(scan) == "OK"; }));

    // Ended on the dialog's own thread while the dialog is still there: the
    // texts the watch thread asks for meanwhile are answered.
    watcher.End();
    EXPECT_FALSE(watcher.Watching());
    DestroyWindow(dialog);
}

// This program's operator new fails on request (FailingAllocation.cpp).
extern "C" void OrvFailAllocationAfter(long count);
extern "C" long OrvFailedAllocations();

namespace {
// Serves this thread's windows (the watch thread asks for their texts) until
// the watch thread has met a failed allocation; allocates nothing itself.
bool ServeUntilAnAllocationFailed() {
    const DWORD start = GetTickCount();
    while (OrvFailedAllocations() == 0) {
        if (GetTickCount() - start > kWaitLimitMs) return false;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Sleep(10);
    }
    return true;
}
}  // namespace

// The watch thread finds no memory for a button's text: inside the system's
// enumeration of the dialog's buttons the enumeration stops and the watch
// goes on (the button is renamed once memory is back); with the button known
// the watch ends. Never the application.
TEST(CheckDrvButton, AWatchWithoutMemoryStopsItselfNotTheApplication) {
    CAdapter adapter({});
    CCheckDrvButton watcher;
    ASSERT_EQ(S_OK, watcher.Start(adapter.get(), "X"));
    const std::string renamed = "OK";

    // Texts longer than a short string holds in place take memory to read.
    OrvFailAllocationAfter(0);
    HWND dialog = CreateWindowA("STATIC", "Properties for X", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    // One on each side of the scan button: whichever way the system lists
    // them, the watch meets a long text first.
    auto button = [dialog](const char* text, int y) {
        return CreateWindowA("BUTTON", text, WS_CHILD | WS_VISIBLE, 10, y, 80, 20, dialog, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    };
    button("Advanced settings...", 10);
    HWND scan = button("Scan", 40);
    button("Restore the defaults", 70);
    const bool failedInEnumeration = ServeUntilAnAllocationFailed();
    OrvFailAllocationAfter(-1);
    ASSERT_NE(nullptr, scan);
    EXPECT_TRUE(failedInEnumeration) << "the watch never looked at the button";
    EXPECT_TRUE(PumpUntil([&] { return Text(scan) == renamed; })) << "the watch went on";

    SetWindowTextA(scan, "Scan the next page");
    OrvFailAllocationAfter(0);
    const bool failedOnTheKnownButton = ServeUntilAnAllocationFailed();
    OrvFailAllocationAfter(-1);
    EXPECT_TRUE(failedOnTheKnownButton);
    watcher.End();  // the ended watch thread is waited for at once
    EXPECT_FALSE(watcher.Watching());
    DestroyWindow(dialog);
}

TEST(CheckDrvButton, RestsWhileTheHostCorePairIsLoaded) {
    struct Case {
        bool kelvo;
        bool quarnel;
        bool watching;
    } cases[] = {{false, false, true}, {true, false, true}, {false, true, true}, {true, true, false}};
    CAdapter adapter({});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kelvo << c.quarnel);
        HMODULE kelvo = c.kelvo ? LoadLibraryA((TestFolder() + "KelvoCore.dll").c_str()) : nullptr;
        HMODULE quarnel = c.quarnel ? LoadLibraryA((TestFolder() + "Quarnel.dll").c_str()) : nullptr;
        EXPECT_EQ(c.kelvo, kelvo != nullptr);
        EXPECT_EQ(c.quarnel, quarnel != nullptr);
        {
            CCheckDrvButton watcher;
            EXPECT_EQ(S_OK, watcher.Start(adapter.get(), "X"));
            EXPECT_EQ(c.watching, watcher.Watching());
            EXPECT_EQ(c.watching, !watcher.WindowTitle().empty());
        }  // the destructor ends a running watch
        if (kelvo) FreeLibrary(kelvo);
        if (quarnel) FreeLibrary(quarnel);
    }
}

TEST(AreaDialogBridgeControl, ShownOnlyUnderTheBridgeForANonSetupDialog) {
    CUICtrlInformationDouble withInformation(true, false);
    CUICtrlInformationDouble setupOnly(true, true);
    CUICtrlInformationDouble withoutInformation(false, false);
    struct Case {
        bool bridge;
        orv::IOrvUICtrl* ui;
        bool shown;
    } cases[] = {
        {false, &withInformation, false}, {true, nullptr, false},          {true, &withoutInformation, false},
        {true, &setupOnly, false},        {true, &withInformation, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        HMODULE bridge = c.bridge ? LoadLibraryA((TestFolder() + "twpix32.dll").c_str()) : nullptr;
        EXPECT_EQ(c.bridge, bridge != nullptr);
        EXPECT_EQ(c.shown, orv::core::ShowsUnitControl(c.ui));
        if (bridge) FreeLibrary(bridge);
    }
}

}  // namespace
