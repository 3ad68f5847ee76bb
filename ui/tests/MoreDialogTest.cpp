// The More dialog (a show request of kind 1) through UI.dll, as real windows
// under Xvfb: its three templates, the transaction and the call-backs, the
// host scanner's own settings, help, the refresh rules, a lost host scanner
// and the right-to-left layout.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "UiDialogFixture.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"
#include "orv/OrvHelpApi.h"

namespace {

using namespace uitest;
using namespace orv::isis;
using orv::ORVUISHOWPARAM;
using orvtest::DialogDriver;

class MoreDialog : public UiDialogTest {
protected:
    ORVUISHOWPARAM MoreBlock() { return Block(&recorded, 1, 1, 1); }
};

// "UIModuleName" chooses the template (the comparison ignores case).
TEST_F(MoreDialog, TemplateByModuleName) {
    const struct {
        const char* moduleName;
        std::vector<int> present;
        std::vector<int> absent;
        const char* screenshot;
    } cases[] = {
        {"UI.dll", {5027, 5036, 5014, 5013, 5015, 5017, 1, 2}, {5026, 5035}, "ui_more_5002"},
        {"pfsui.DLL", {5027, 5036, 5026, 5035, 5014, 5013, 5015, 5017, 1, 2}, {}, "ui_more_5006"},
        {"magpieUI.dll", {5026, 5014, 5013, 5015, 5017, 1, 2}, {5027, 5036, 5035}, "ui_more_5008"},
    };
    for (const auto& c : cases) {
        UiIni ini(IniKeys{{"UIModuleName", c.moduleName}});
        std::vector<int> ids;
        std::string moreText;
        const int answer = Run(MoreBlock(), [&](DialogDriver& d, HWND dialog) {
            ids = ItemIds(dialog);
            moreText = DialogDriver::Text(GetDlgItem(dialog, 5014));
            d.Screenshot(dialog, c.screenshot);
            d.Click(dialog, IDOK);
        });
        EXPECT_EQ(0, answer) << c.moduleName;
        for (int id : c.present) EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), id)) << c.moduleName << " " << id;
        for (int id : c.absent) EXPECT_EQ(ids.end(), std::find(ids.begin(), ids.end(), id)) << c.moduleName << " " << id;
        EXPECT_EQ("M&ore...", moreText) << "translated, without its section";
    }
}

// OK: 835, then 836 and the OK call-back with the stored copy; Cancel: 837,
// the Cancel call-back and -4526. Each call-back's result is logged as an error line.
TEST_F(MoreDialog, TransactionAndCallBacks) {
    for (int button : {IDOK, IDCANCEL}) {
        driver.ClearRecord();
        ClearLog();
        recorded = Recorded{};
        recorded.answer = 0;
        driver.SetLong(TAG_DETECTPAGESIZE, 0);
        const int answer = Run(MoreBlock(), [&](DialogDriver& d, HWND dialog) {
            driver.SetLong(TAG_DETECTPAGESIZE, 1);  // a change the end keeps or drops
            d.Click(dialog, button);
        });
        const bool ok = button == IDOK;
        EXPECT_EQ(ok ? 0 : kCancelled, answer);
        EXPECT_EQ(Lines({"SAVE_VALUE", ok ? "FLUSH_VALUE" : "RESTORE_VALUE"}), driver.Writes());
        EXPECT_EQ(ok ? 1 : 0, recorded.okCalls);
        EXPECT_EQ(ok ? 0 : 1, recorded.cancelCalls);
        EXPECT_EQ(1u, recorded.lastCopy.dialog_kind) << "the stored copy of the request";
        EXPECT_EQ(48u, recorded.lastCopy.size);
        EXPECT_EQ(ok ? 1 : 0, driver.Long(TAG_DETECTPAGESIZE));
        EXPECT_NE(std::string::npos, LogLines().find("error 0 MoreDialog")) << "the result is logged even when 0";
        EXPECT_TRUE(LinesInOrder(UiLines(), {"[UI]USER INTERFACE", ok ? "[UI]OK button" : "[UI]Cancel button",
                                             ok ? "[UI]OK button end" : "[UI]Cancel button end",
                                             "[UI]USER INTERFACE END"}));
    }
}

// A failed opening snapshot: OK sends no 836, the call-back still runs.
TEST_F(MoreDialog, FailedSnapshotSendsNoFlush) {
    driver.Fail(PIX_TAG_SAVE_VALUE, 0, kOutOfMemory);
    Run(MoreBlock(), [&](DialogDriver& d, HWND dialog) { d.Click(dialog, IDOK); });
    const Lines writes = driver.Writes();
    EXPECT_EQ(writes.end(), std::find(writes.begin(), writes.end(), "FLUSH_VALUE"));
    EXPECT_EQ(1, recorded.okCalls);
}

// More: 0x123 with the dialog's window and 0x80000000 (the host scanner's
// own settings), then 1831 := 0 only on the flatbed (2177 is 1); About
// 0x121; Default 832; Help at topic 103.
TEST_F(MoreDialog, MoreAboutDefaultHelp) {
    for (LONG place : {1, 2}) {
        driver.SetLong(kDocumentPlace, place);
        driver.ClearRecord();
        ClearLog();
        HWND shown = nullptr;
        Run(MoreBlock(), [&](DialogDriver& d, HWND dialog) {
            shown = dialog;
            for (int id : {5014, 5013, 5015, 5017}) SendMessageA(dialog, WM_COMMAND, id, 0);
            d.Click(dialog, IDCANCEL);
        });
        const Lines record = driver.Record();
        const std::string window = WindowNumber(shown);
        EXPECT_TRUE(LinesInOrder(record, {"DRV 0x123 " + window + " 0x80000000", "GET_LONG 2177"}));
        const bool flatbed = place == 1;
        EXPECT_EQ(flatbed, std::find(record.begin(), record.end(), "SET_LONG 1831=0") != record.end()) << place;
        EXPECT_TRUE(LinesInOrder(record, {"DRV 0x121 " + window + " 0x0", "SET_DEFAULT"}));
        EXPECT_TRUE(LinesInOrder(UiLines(), {"[UI]Option button", "[UI]Option button end", "[UI]About button",
                                             "[UI]About button end", "[UI]Default button", "[UI]Default button end",
                                             "[UI]Help button", "[UI]Help button start"}));
    }
    HMODULE help = GetModuleHandleA("orvhelp.dll");
    ASSERT_NE(nullptr, help);
    auto calls = reinterpret_cast<orv::help::OrvHelpCallRecordFn>(
        reinterpret_cast<void*>(GetProcAddress(help, "OrvHelpCallRecord")));
    ASSERT_NE(nullptr, calls);
    EXPECT_NE(std::string::npos, std::string(calls()).find("OrvHelpA(PLT470.hlp, 1, 103)"));
}

// The refresh: Settings (5036) over 2177's choice count, the ambient light
// box's applicability (2177 not 2) and TAG_DETECTPAGESIZE; the note 5035.
TEST_F(MoreDialog, RefreshRules) {
    const struct {
        const char* moduleName;
        std::vector<LONG> places;
        LONG place, detect;
        bool settingsVisible, settingsEnabled;
        bool noteVisible, noteEnabled;
        const char* why;
    } cases[] = {
        {"UI.dll", {0, 1, 2}, 1, 1, true, true, false, false, "flatbed offered, detection on"},
        {"UI.dll", {0, 1, 2}, 1, 0, true, false, false, false, "detection off"},
        {"UI.dll", {0, 2}, 2, 1, false, true, false, false, "no flatbed: hidden, then enabled by 1403 alone"},
        {"UI.dll", {0, 1, 2}, 2, 1, true, true, false, false, "no ambient box: the place does not count"},
        {"PFSUI.dll", {0, 1, 2}, 1, 1, true, true, true, true, "ambient box applicable"},
        {"PFSUI.dll", {0, 1, 2}, 2, 1, true, false, true, false, "main scanner: disabled, 1403 not asked"},
        {"PFSUI.dll", {0, 2}, 0, 1, true, true, true, true, "not offered but applicable: shown again"},
    };
    for (const auto& c : cases) {
        UiIni ini(IniKeys{{"UIModuleName", c.moduleName}});
        driver.SetChoices(kDocumentPlace, c.places);
        driver.SetLong(kDocumentPlace, c.place);
        driver.SetLong(TAG_DETECTPAGESIZE, c.detect);
        bool settingsVisible = false, settingsEnabled = false, noteVisible = false, noteEnabled = false, detectBox = false;
        Run(MoreBlock(), [&](DialogDriver& d, HWND dialog) {
            settingsVisible = Visible(dialog, 5036);
            settingsEnabled = Enabled(dialog, 5036);
            noteVisible = Visible(dialog, 5035);
            noteEnabled = Enabled(dialog, 5035);
            detectBox = DialogDriver::Checked(GetDlgItem(dialog, 5027));
            d.Click(dialog, IDCANCEL);
        });
        EXPECT_EQ(c.settingsVisible, settingsVisible) << c.why;
        EXPECT_EQ(c.settingsEnabled, settingsEnabled) << c.why;
        EXPECT_EQ(c.noteVisible, noteVisible) << c.why;
        EXPECT_EQ(c.noteEnabled, noteEnabled) << c.why;
        EXPECT_EQ(c.detect != 0, detectBox) << c.why;
    }
}

// Ticking 5027 writes 1403 and the refresh follows it: Settings is enabled.
TEST_F(MoreDialog, DetectBoxRefreshes) {
    bool before = true, after = false;
    Run(MoreBlock(), [&](DialogDriver& d, HWND dialog) {
        before = Enabled(dialog, 5036);
        SendMessageA(GetDlgItem(dialog, 5027), BM_CLICK, 0, 0);
        after = Enabled(dialog, 5036);
        d.Click(dialog, IDOK);
    });
    EXPECT_FALSE(before);
    EXPECT_TRUE(after);
    EXPECT_EQ(1, driver.Long(TAG_DETECTPAGESIZE));
}

// Host scanner gone: all off but Cancel and Help; the posted 0x8001 after it
// returns turns them on and takes the new name.
TEST_F(MoreDialog, DisconnectedThenScannerInformationChanged) {
    UiIni ini(IniKeys{{"UIModuleName", "PFSUI.dll"}});
    driver.SetInformationLong(orv::ORV_INFO_FEEDER_CONNECTED, 0);
    driver.SetLong(TAG_DETECTPAGESIZE, 1);
    std::vector<bool> before, after;
    bool cancel = false, help = false;
    std::string caption;
    Run(MoreBlock(), [&](DialogDriver& d, HWND dialog) {
        for (int id : {5014, 5015, 5013, 5026, 5027, 5036, 1}) before.push_back(Enabled(dialog, id));
        cancel = Enabled(dialog, IDCANCEL);
        help = Enabled(dialog, 5017);
        driver.SetInformationLong(orv::ORV_INFO_FEEDER_CONNECTED, 1);
        driver.SetInformationString(orv::ORV_INFO_FULL_NAME, "Norvi KS-6247V w/flatbed");
        PostMessageA(dialog, WM_APP + 1, 0, 0);
        const DWORD end = GetTickCount() + d.waitMs();
        while (!Enabled(dialog, IDOK) && static_cast<LONG>(end - GetTickCount()) > 0) Sleep(50);
        for (int id : {5014, 5015, 5013, 5026, 5027, 5036, 1}) after.push_back(Enabled(dialog, id));
        caption = DialogDriver::Text(dialog);
        d.Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(std::vector<bool>(7, false), before);
    EXPECT_TRUE(cancel);
    EXPECT_TRUE(help);
    EXPECT_EQ(std::vector<bool>(7, true), after);
    EXPECT_EQ("Norvi KS-6247V w/flatbed", caption);
}

// Arabic (primary language 1 of 0x401): right-to-left layout, captured and
// checked with every part of the dialog (the template with the ambient light box).
TEST_F(MoreDialog, ArabicIsRightToLeft) {
    UiIni ini(IniKeys{{"UIModuleName", "PFSUI.dll"}});
    for (LONG language : {0x401, 0x409}) {
        driver.SetInformationLong(orv::ORV_INFO_LANGUAGE_ID, language);
        LONG exStyle = 0;
        Run(MoreBlock(), [&](DialogDriver& d, HWND dialog) {
            exStyle = GetWindowLongA(dialog, GWL_EXSTYLE);
            if (language == 0x401) d.Screenshot(dialog, "ui_more_right_to_left");
            d.Click(dialog, IDCANCEL);
        });
        EXPECT_EQ(language == 0x401, (exStyle & WS_EX_LAYOUTRTL) != 0) << language;
    }
}

}  // namespace
