// The kit's dialogs as real windows: testdrv.pxn through the ISIS runtime,
// each dialog message showing its template, the driver's exported hooks called
// in order inside a value transaction, driven by the dialog driver.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <initializer_list>
#include <set>
#include <tuple>
#include <vector>
#include <string>

#include "DialogDriver.h"
#include "RuntimeApplicationTest.h"
#include "TestDriver.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"

using namespace orv;
using namespace orv::isis;
using orvtest::DialogDriver;
using orvtest::Ptr;

namespace {

constexpr int kHelpButton = 9;
constexpr int kLogSettingsButton = 1073;
constexpr int kBrightnessControl = 1202;  // SDKHScroll "Brightness,16" of the settings dialog
constexpr int kContrastControl = 1203;    // SDKHScroll "Contrast"
constexpr int kConfigureScanner = 1205;   // static "Config_1," of the configure dialog
constexpr int kScanAheadBox = 1206;       // "ScanAhead,Scan ahead" of the More dialog
constexpr int kFeederBox = 1207;          // "Feeder,Use the feeder"
constexpr int kConfigurePageSizes = 1208; // "Page sizes..." of the configure dialog
constexpr int kAboutName = 1242;          // the About box's rows: name,
constexpr int kAboutVersion = 1148;       // driver version,
constexpr int kAboutCertified = 1274;     // certificate,
constexpr int kAboutKitVersion = 1280;    // and the kit's version line
constexpr int kAreaPageSize = 1134;       // "PageSizeUI" list of the area dialog
constexpr int kAreaUnits = 1133;          // "Units" list
constexpr int kAreaWidth = 1142;          // SDKHScroll "ImageWidth"
constexpr int kAreaLength = 1143;         // SDKHScroll "ImageLength"
constexpr int kSetResolution = 1200;      // "XResolution" list of the settings dialog
constexpr int kSetBits = 1201;            // "BitsPerSample" list
constexpr int kSetPageSize = 1204;        // "PageSize" list of the settings and page-size dialogs
// The area of the page size the driver starts with: A4, 8.27 by 11.69 inches, at its 200 dpi.
constexpr int32_t kA4Width = 1654, kA4Length = 2338;

class KitDialogs : public orvtest::RuntimeApplicationTest {
protected:
    void SetUp() override {
        OpenRuntime();
        ASSERT_EQ(m_load(nullptr, "testdrv", &m_driver, kLoadByName), 0);
        m_module = LoadLibraryA("testdrv.pxn");
        ASSERT_NE(m_module, nullptr);
        reinterpret_cast<TestDriverResetFn>(reinterpret_cast<void*>(GetProcAddress(m_module, "TestDriverReset")))();
        m_log = reinterpret_cast<TestDriverLogFn>(reinterpret_cast<void*>(GetProcAddress(m_module, "TestDriverLog")));
        ASSERT_EQ(m_init(&m_driver, nullptr, 0), 0);
        ASSERT_EQ(Send(PIX_TAG_SET_LONG, TAG_CONTRAST, 100), 0);
        ASSERT_EQ(Send(PIX_TAG_SET_LONG, TAG_IMAGEWIDTH, kA4Width), 0);
        ASSERT_EQ(Send(PIX_TAG_SET_LONG, TAG_IMAGELENGTH, kA4Length), 0);
        reinterpret_cast<TestDriverResetFn>(reinterpret_cast<void*>(GetProcAddress(m_module, "TestDriverReset")))();
    }
    void TearDown() override {
        if (m_driver.entry) { EXPECT_EQ(m_unload(&m_driver), 0); }
        CloseRuntime();
        if (m_module) FreeLibrary(m_module);
    }
    int32_t Contrast() {
        int32_t v = -1;
        EXPECT_EQ(Send(PIX_TAG_GET_LONG, TAG_CONTRAST, Ptr(&v)), 0);
        return v;
    }
    HMODULE m_module = nullptr;
    TestDriverLogFn m_log = nullptr;
};

// Each dialog message, its template and the hooks it calls, in order: start
// once the controls are bound, exit or exitcancel while they still exist,
// with the dialog state {1, p2} throughout. Start hooks set the contrast to
// 70 inside the dialog's value transaction: OK keeps it, Cancel puts 100 back.
// Each template's first case leaves a screen capture.
TEST_F(KitDialogs, EachTemplateCallsItsHooksInOrder) {
    struct Case {
        uint16_t msg;
        int32_t p2;
        const char* title;
        const char* name;   // the hooks' template name
        int button;         // pressed before the closing one (0: none)
        int closing;        // IDOK or IDCANCEL
        int32_t answer;
        int32_t contrastAfter;
    } cases[] = {
        {PIX_DRV_SET_DIALOG, 0, "Scanner Settings", "SETDIALOG", 0, IDOK, kOk, 70},
        {PIX_DRV_SET_DIALOG, 0, "Scanner Settings", "SETDIALOG", 0, IDCANCEL, kCancelled, 100},
        {PIX_DRV_ABOUT, 0, "About", "ABOUTDIALOG", kLogSettingsButton, IDOK, kOk, 70},
        {PIX_DRV_ABOUT, 1, "About", "ABOUTDIALOG", 0, IDOK, kOk, 70},
        {PIX_DRV_ABOUT, 2, "ISIS Certified", "CERTIFIEDDIALOG", 0, IDOK, kOk, 70},
        {PIX_DRV_CONFIGURE, 0, "Configure", "CONFIGUREDIALOG", 0, IDCANCEL, kOk, 100},
        {PIX_DRV_CONFIGURE, 0, "Configure", "CONFIGUREDIALOG", 0, IDOK, kOk, 70},
        {PIX_DRV_SET_MORE, 0, "More Settings", "MOREDIALOG", 0, IDOK, kOk, 70},
        {PIX_DRV_AREA_DIALOG, 0, "Scan Area", "AREADIALOG", kHelpButton, IDCANCEL, kOk, 100},
    };
    std::set<std::string> captured;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(c.closing == IDOK ? " OK" : " Cancel") + " p2 " + std::to_string(c.p2));
        ASSERT_EQ(Send(PIX_TAG_SET_LONG, TAG_CONTRAST, 100), 0);
        reinterpret_cast<TestDriverResetFn>(reinterpret_cast<void*>(GetProcAddress(m_module, "TestDriverReset")))();
        DialogDriver driver;
        int32_t answer = 1;
        driver.Drive([&] { answer = Send(c.msg, 0, c.p2); },
                     [&](DialogDriver& d) {
                         HWND dialog = d.WaitWindow(c.title);
                         if (!dialog) return;
                         if (captured.insert(c.name).second) d.Screenshot(dialog, std::string("kit_") + c.name);
                         // Both clicks are posted to the dialog's thread, which
                         // handles them in turn: the button's hook returns first.
                         if (c.button) d.Click(dialog, c.button);
                         d.Click(dialog, c.closing);
                         d.WaitGone(dialog);
                     });
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(Contrast(), c.contrastAfter);
        const std::string state = " window state 1," + std::to_string(c.p2) + " bound contrast ";
        std::string expected = std::string(c.name) + " start" + state + "100\n";
        if (c.button == kLogSettingsButton) expected += "OrvSDKRunScannerUtility" + state + "70\n";
        if (c.button == kHelpButton) expected += "OrvAreaHelpFunc" + state + "70\n";
        expected += std::string(c.name) + (c.closing == IDOK ? " exit" : " exitcancel") + state + "70\n";
        EXPECT_EQ(std::string(m_log()), expected);
    }
    EXPECT_EQ(captured.size(), 6u);  // every template of the kit but the page sizes' (below)
}

// The configure dialog's "Page sizes..." opens the page-size dialog over it:
// its hooks run inside the configure dialog's, in a transaction of its own
// (OK keeps the start hook's 70 until the configure dialog's Cancel puts 100
// back), and the configure dialog's state is its own again afterwards.
TEST_F(KitDialogs, ThePageSizeDialogOpensFromTheConfigureDialog) {
    ASSERT_EQ(Send(PIX_TAG_SET_LONG, TAG_CONTRAST, 100), 0);
    reinterpret_cast<TestDriverResetFn>(reinterpret_cast<void*>(GetProcAddress(m_module, "TestDriverReset")))();
    DialogDriver driver;
    int32_t answer = 1;
    int32_t contrastBetween = -1;
    driver.Drive([&] { answer = Send(PIX_DRV_CONFIGURE, 0, 0); },
                 [&](DialogDriver& d) {
                     HWND configure = d.WaitWindow("Configure");
                     if (!configure) return;
                     d.Screenshot(configure, "kit_CONFIGUREDIALOG");
                     d.Click(configure, kConfigurePageSizes);
                     HWND sizes = d.WaitWindow("Page Size");
                     if (!sizes) return;
                     d.Screenshot(sizes, "kit_PAGESIZEDIALOG");
                     d.Click(sizes, IDOK);
                     d.WaitGone(sizes);
                     contrastBetween = Contrast();
                     d.Click(configure, IDCANCEL);
                     d.WaitGone(configure);
                 });
    EXPECT_EQ(answer, kOk);
    EXPECT_EQ(contrastBetween, 70);
    EXPECT_EQ(Contrast(), 100);
    const std::string state = " window state 1,0 bound contrast ";
    EXPECT_EQ(std::string(m_log()), "CONFIGUREDIALOG start" + state + "100\n" + "PAGESIZEDIALOG start" + state +
                                        "70\n" + "PAGESIZEDIALOG exit" + state + "70\n" + "CONFIGUREDIALOG exitcancel" +
                                        state + "70\n");
}

// A fault a window procedure hands to the engine during a dialog is the
// dialog's answer; the values follow the closing button as ever, and the
// next dialog starts without it.
TEST_F(KitDialogs, AFaultHandedToTheEngineIsTheDialogsAnswer) {
    auto startFault =
        reinterpret_cast<TestDriverStartFaultFn>(reinterpret_cast<void*>(GetProcAddress(m_module, "TestDriverStartFault")));
    ASSERT_NE(startFault, nullptr);
    struct Case {
        int fault;
        int closing;
        int32_t answer;
        int32_t contrastAfter;
    } cases[] = {
        {kBadArgument, IDOK, kBadArgument, 70},
        {kBadArgument, IDCANCEL, kBadArgument, 100},
        {0, IDOK, kOk, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fault) + (c.closing == IDOK ? " OK" : " Cancel"));
        ASSERT_EQ(Send(PIX_TAG_SET_LONG, TAG_CONTRAST, 100), 0);
        startFault(c.fault);
        DialogDriver driver;
        int32_t answer = 1;
        driver.Drive([&] { answer = Send(PIX_DRV_SET_DIALOG, 0, 0); },
                     [&](DialogDriver& d) {
                         HWND dialog = d.WaitWindow("Scanner Settings");
                         if (!dialog) return;
                         d.Click(dialog, c.closing);
                         d.WaitGone(dialog);
                     });
        startFault(0);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(Contrast(), c.contrastAfter);
    }
}

// The window classes the first dialog registered, and their registration
// block, go when the driver ends: the module keeps no class of the kit's.
TEST_F(KitDialogs, TheDriversEndFreesItsWindowClasses) {
    DialogDriver driver;
    driver.Drive([&] { Send(PIX_DRV_SET_DIALOG, 0, 0); },
                 [&](DialogDriver& d) {
                     HWND dialog = d.WaitWindow("Scanner Settings");
                     if (!dialog) return;
                     d.Click(dialog, IDCANCEL);
                     d.WaitGone(dialog);
                 });
    WNDCLASSEXA kept{sizeof kept};
    for (const char* name : {"SDKHScroll", "SDKCertified"})
        EXPECT_TRUE(GetClassInfoExA(m_module, name, &kept)) << name << " while the driver runs";
    ASSERT_EQ(m_unload(&m_driver), 0);
    for (const char* name : {"SDKHScroll", "SDKCertified"})
        EXPECT_FALSE(GetClassInfoExA(m_module, name, &kept)) << name << " after the driver ended";
}

// A control's "Name,Label" text never shows the tag's name: the test driver
// has no ScanAhead or Feeder tag, so the More dialog's boxes show their
// labels, disabled; the configure dialog's scanner line is Config_1's value.
TEST_F(KitDialogs, ControlsWithoutTheirTagShowTheirLabels) {
    struct Shown {
        std::string text;
        bool enabled = true;
    };
    std::vector<Shown> more, configure;
    const auto read = [](HWND dialog, std::initializer_list<int> ids, std::vector<Shown>* out) {
        for (int id : ids)
            out->push_back({DialogDriver::Text(DialogDriver::Item(dialog, id)),
                            IsWindowEnabled(DialogDriver::Item(dialog, id)) != FALSE});
    };
    for (const auto& [msg, title, ids, out] :
         {std::make_tuple(PIX_DRV_SET_MORE, "More Settings", std::initializer_list<int>{kScanAheadBox, kFeederBox}, &more),
          std::make_tuple(PIX_DRV_CONFIGURE, "Configure", std::initializer_list<int>{kConfigureScanner}, &configure)}) {
        DialogDriver driver;
        driver.Drive([&, msg = msg] { Send(msg, 0, 0); },
                     [&, title = title, ids = ids, out = out](DialogDriver& d) {
                         HWND dialog = d.WaitWindow(title);
                         if (!dialog) return;
                         read(dialog, ids, out);
                         d.Click(dialog, IDCANCEL);
                         d.WaitGone(dialog);
                     });
    }
    ASSERT_EQ(2u, more.size());
    EXPECT_EQ("Scan ahead", more[0].text);
    EXPECT_EQ("Use the feeder", more[1].text);
    EXPECT_FALSE(more[0].enabled);
    EXPECT_FALSE(more[1].enabled);
    ASSERT_EQ(1u, configure.size());
    EXPECT_EQ("Kit Test Scanner", configure[0].text);
}

// A list or a scroll control whose tag the driver lacks is disabled: a list
// empty, or with its label as its one entry; a scroll control's trackbar at
// rest. Their tags' names never show.
TEST_F(KitDialogs, ListsAndScrollControlsWithoutTheirTagAreDisabled) {
    auto show = reinterpret_cast<TestDriverShowDialogFn>(
        reinterpret_cast<void*>(GetProcAddress(m_module, "TestDriverShowDialog")));
    ASSERT_NE(show, nullptr);
    std::vector<std::vector<std::string>> items;
    std::vector<bool> enabled;
    bool barEnabled = true;
    DialogDriver driver;
    int answer = 1;
    driver.Drive([&] { answer = show("UNBOUNDDIALOG", nullptr); },
                 [&](DialogDriver& d) {
                     HWND dialog = d.WaitWindow("Unbound");
                     if (!dialog) return;
                     for (int id : {1400, 1401, 1402}) enabled.push_back(IsWindowEnabled(DialogDriver::Item(dialog, id)) != FALSE);
                     for (int id : {1400, 1401}) items.push_back(DialogDriver::ListItems(DialogDriver::Item(dialog, id)));
                     barEnabled = IsWindowEnabled(GetWindow(DialogDriver::Item(dialog, 1402), GW_CHILD)) != FALSE;
                     d.Screenshot(dialog, "kit_unbound_controls");
                     d.Click(dialog, IDOK);
                     d.WaitGone(dialog);
                 });
    EXPECT_EQ(answer, kOk);
    EXPECT_EQ(enabled, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(items, (std::vector<std::vector<std::string>>{{}, {"None"}}));
    EXPECT_FALSE(barEnabled);
}

// The kit's own lists carry a label: a driver without one of their tags
// shows it, disabled, as the list's one entry, not a hollow list.
TEST_F(KitDialogs, TheKitsListsShowTheirLabelsWithoutTheirTags) {
    auto show = reinterpret_cast<TestDriverShowDialogFn>(
        reinterpret_cast<void*>(GetProcAddress(m_module, "TestDriverShowDialog")));
    ASSERT_NE(show, nullptr);
    using Items = std::vector<std::vector<std::string>>;
    struct Case {
        const char* name;
        const char* title;
        const char* lacking;
        std::vector<int> lists;
        Items expected;
        const char* capture;
    } cases[] = {
        {"AREADIALOG", "Scan Area", "PageSizeUI,Units", {kAreaPageSize, kAreaUnits}, {{"Default"}, {"Pixels"}},
         "kit_area_without_its_lists_tags"},
        {"SETDIALOG", "Scanner Settings", "XResolution,BitsPerSample,PageSize", {kSetResolution, kSetBits, kSetPageSize},
         {{"Default"}, {"Default"}, {"Default"}}, "kit_settings_without_its_lists_tags"},
        {"PAGESIZEDIALOG", "Page Size", "PageSize", {kSetPageSize}, {{"Default"}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Items items;
        std::vector<bool> enabled;
        DialogDriver driver;
        driver.Drive([&] { show(c.name, c.lacking); },
                     [&](DialogDriver& d) {
                         HWND dialog = d.WaitWindow(c.title);
                         if (!dialog) return;
                         for (int id : c.lists) {
                             items.push_back(DialogDriver::ListItems(DialogDriver::Item(dialog, id)));
                             enabled.push_back(IsWindowEnabled(DialogDriver::Item(dialog, id)) != FALSE);
                         }
                         if (c.capture) d.Screenshot(dialog, c.capture);
                         d.Click(dialog, IDCANCEL);
                         d.WaitGone(dialog);
                     });
        EXPECT_EQ(items, c.expected);
        EXPECT_EQ(enabled, std::vector<bool>(c.lists.size(), false));
    }
}

// The area dialog's lists show the test driver's page sizes and units, the
// current ones selected; its scroll controls' trackbars carry the area's
// range and value (A4 at 200 dpi; past 16 bits too: the length's range is
// the kit's stock 65535).
TEST_F(KitDialogs, TheAreaDialogShowsTheDriversListsAndRanges) {
    std::vector<std::string> sizes, units;
    std::string size, unit;
    int widthMax = -1, width = -1, lengthMax = -1, length = -1;
    DialogDriver driver;
    driver.Drive([&] { Send(PIX_DRV_AREA_DIALOG, 0, 0); },
                 [&](DialogDriver& d) {
                     HWND dialog = d.WaitWindow("Scan Area");
                     if (!dialog) return;
                     sizes = DialogDriver::ListItems(DialogDriver::Item(dialog, kAreaPageSize));
                     units = DialogDriver::ListItems(DialogDriver::Item(dialog, kAreaUnits));
                     size = DialogDriver::Text(DialogDriver::Item(dialog, kAreaPageSize));
                     unit = DialogDriver::Text(DialogDriver::Item(dialog, kAreaUnits));
                     HWND widthBar = GetWindow(DialogDriver::Item(dialog, kAreaWidth), GW_CHILD);
                     HWND lengthBar = GetWindow(DialogDriver::Item(dialog, kAreaLength), GW_CHILD);
                     widthMax = static_cast<int>(SendMessageA(widthBar, TBM_GETRANGEMAX, 0, 0));
                     width = static_cast<int>(SendMessageA(widthBar, TBM_GETPOS, 0, 0));
                     lengthMax = static_cast<int>(SendMessageA(lengthBar, TBM_GETRANGEMAX, 0, 0));
                     length = static_cast<int>(SendMessageA(lengthBar, TBM_GETPOS, 0, 0));
                     d.Click(dialog, IDCANCEL);
                     d.WaitGone(dialog);
                 });
    EXPECT_EQ(sizes, (std::vector<std::string>{"Letter", "A4", "Legal"}));
    EXPECT_EQ(size, "A4");
    EXPECT_EQ(units, (std::vector<std::string>{"Pixels", "Inches", "Centimeters"}));
    EXPECT_EQ(unit, "Pixels");
    EXPECT_EQ(widthMax, 4096);  // the test driver's ImageWidth range
    EXPECT_EQ(width, kA4Width);
    EXPECT_EQ(lengthMax, 65535);
    EXPECT_EQ(length, kA4Length);
}

// The rows the start hook hid close up: the test driver's About box shows its
// name, version and "Not certified" and hides the device's rows, the notice
// and the acknowledgement; what is shown follows row on row (the template's
// rows lie 12 dialog units apart from 6 down), and the dialog ends as far
// below its buttons as the template does (its OK button ends at 244 of 250).
TEST_F(KitDialogs, RowsTheStartHookHidCloseUp) {
    std::vector<int> tops, expected;
    int below = -1, expectedBelow = 0;
    DialogDriver driver;
    driver.Drive([&] { Send(PIX_DRV_ABOUT, 0, 0); },
                 [&](DialogDriver& d) {
                     HWND dialog = d.WaitWindow("About");
                     if (!dialog) return;
                     for (int id : {kAboutName, kAboutVersion, kAboutCertified, kAboutKitVersion})
                         tops.push_back(DialogDriver::Place(DialogDriver::Item(dialog, id)).top);
                     for (int row = 0; row < 4; ++row) {
                         RECT r{0, 6 + 12 * row, 0, 0};
                         MapDialogRect(dialog, &r);
                         expected.push_back(r.top);
                     }
                     RECT client{}, margin{0, 244, 0, 250};
                     GetClientRect(dialog, &client);
                     MapDialogRect(dialog, &margin);
                     expectedBelow = margin.bottom - margin.top;
                     below = client.bottom - DialogDriver::Place(DialogDriver::Item(dialog, IDOK)).bottom;
                     d.Click(dialog, IDOK);
                     d.WaitGone(dialog);
                 });
    ASSERT_EQ(tops.size(), expected.size());
    for (size_t i = 0; i < tops.size(); ++i) EXPECT_NEAR(tops[i], expected[i], 1) << "row " << i;
    EXPECT_EQ(below, expectedBelow);
}

// 0x121 with 3 is the certified mark the driver module places itself: the kit shows nothing.
TEST_F(KitDialogs, AboutWithThreeShowsNoDialog) {
    EXPECT_EQ(Send(PIX_DRV_ABOUT, 0, 3), kOk);
    EXPECT_EQ(std::string(m_log()), "");
}

// The settings dialog's SDKHScroll controls: the trackbar child carries the
// tag's range and value, and the ticks its text asks for ("Brightness,16":
// every 16 positions, a page a tick; "Contrast": the ends only); moving it
// writes the tag, OK keeps it.
TEST_F(KitDialogs, TrackbarOfAScrollControlWritesItsTag) {
    DialogDriver driver;
    int32_t answer = 1;
    int brightnessMax = -1, brightnessPos = -1, contrastPos = -1, moved = -1;
    int brightnessPage = -1, contrastTicks = -1;
    std::vector<int> brightnessTicks;
    std::string brightnessText;
    driver.Drive([&] { answer = Send(PIX_DRV_SET_DIALOG, 0, 0); },
                 [&](DialogDriver& d) {
                     HWND dialog = d.WaitWindow("Scanner Settings");
                     if (!dialog) return;
                     HWND brightness = DialogDriver::Item(dialog, kBrightnessControl);
                     HWND contrast = DialogDriver::Item(dialog, kContrastControl);
                     brightnessText = DialogDriver::Text(brightness);
                     HWND brightnessBar = GetWindow(brightness, GW_CHILD);
                     HWND contrastBar = GetWindow(contrast, GW_CHILD);
                     brightnessMax = static_cast<int>(SendMessageA(brightnessBar, TBM_GETRANGEMAX, 0, 0));
                     brightnessPos = static_cast<int>(SendMessageA(brightnessBar, TBM_GETPOS, 0, 0));
                     contrastPos = static_cast<int>(SendMessageA(contrastBar, TBM_GETPOS, 0, 0));
                     brightnessPage = static_cast<int>(SendMessageA(brightnessBar, TBM_GETPAGESIZE, 0, 0));
                     const int inner = static_cast<int>(SendMessageA(brightnessBar, TBM_GETNUMTICS, 0, 0)) - 2;
                     for (int i = 0; i < inner; ++i)
                         brightnessTicks.push_back(static_cast<int>(SendMessageA(brightnessBar, TBM_GETTIC, i, 0)));
                     contrastTicks = static_cast<int>(SendMessageA(contrastBar, TBM_GETNUMTICS, 0, 0));
                     moved = d.MoveTrackbar(contrastBar, 200);
                     d.Click(dialog, IDOK);
                     d.WaitGone(dialog);
                 });
    EXPECT_EQ(answer, kOk);
    EXPECT_EQ(brightnessText, "Brightness,16");
    EXPECT_EQ(brightnessMax, 255);   // the stock range 0..255
    EXPECT_EQ(brightnessPos, 128);   // the stock default
    EXPECT_EQ(contrastPos, 70);      // as the start hook left it
    std::vector<int> everySixteen;
    for (int at = 16; at < 255; at += 16) everySixteen.push_back(at);
    EXPECT_EQ(brightnessTicks, everySixteen);
    EXPECT_EQ(brightnessPage, 16);
    EXPECT_EQ(contrastTicks, 2);     // the ends
    EXPECT_EQ(moved, 200);
    EXPECT_EQ(Contrast(), 200);
    EXPECT_NE(std::string(m_log()).find("SETDIALOG exit window state 1,0 bound contrast 200"), std::string::npos);
}

}  // namespace
