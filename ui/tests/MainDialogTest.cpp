// The main settings dialog through UI.dll, as real windows under Xvfb: the
// modal dialog runs on this thread while a script drives it from another.
// The scripted driver's record is asserted as ordered writes and
// transaction messages.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "DialogDriver.h"
#include "UiTestSupport.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"
#include "orv/OrvHelpApi.h"

namespace {

using namespace uitest;
using namespace orv::isis;
using orv::ORVUISHOWPARAM;
using orvtest::DialogDriver;
using orvtest::ScriptedDriver;
using Lines = std::vector<std::string>;

int Count(const Lines& all, const std::string& line) {
    return static_cast<int>(std::count(all.begin(), all.end(), line));
}

class MainDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptFlatbed(driver);
        ui = CreateUi();
        ASSERT_NE(nullptr, ui);
        ASSERT_EQ(0, ui->Init(&driver));
        ClearLog();
    }
    void TearDown() override {
        if (ui) ui->Release();
    }

    // Shows the modal main dialog with `block` and runs `script` on it.
    int RunModal(ORVUISHOWPARAM block, const std::function<void(DialogDriver&, HWND)>& script) {
        DialogDriver d;
        int answer = 12345;
        callersBlock = &block;
        d.Drive([&] { answer = ui->ShowUI(&block); },
                [&](DialogDriver& dd) {
                    if (HWND dialog = dd.WaitWindow(kScannerName, "#32770")) script(dd, dialog);
                });
        return answer;
    }

    ScriptedDriver driver;
    orv::IOrvUICtrl* ui = nullptr;
    Recorded recorded;
    const ORVUISHOWPARAM* callersBlock = nullptr;  // the block ShowUI was given last
};

// Start-up, OK: the dialog's transaction, the defaults captured for the
// other places inside a nested one, the texts translated, the caption, and
// OK's commit and call-back with the stored copy of the block.
TEST_F(MainDialog, StartAndOk) {
    driver.SetLong(kUser91, 7);  // kept over the defaults the dialog captures
    driver.SetLong(kModeLimit, 9);
    std::string okText, caption;
    bool helpText = false;
    const int answer = RunModal(Block(&recorded, 1, 1), [&](DialogDriver& d, HWND dialog) {
        okText = DialogDriver::Text(GetDlgItem(dialog, IDOK));
        caption = DialogDriver::Text(dialog);
        helpText = DialogDriver::Text(GetDlgItem(dialog, 5017)) == "&Help";
        for (const auto& c : DialogDriver::Controls(dialog))
            EXPECT_EQ(std::string::npos, c.text.find('~')) << c.id << " " << c.text;
        d.Click(dialog, IDOK);
    });
    EXPECT_EQ(0, answer);
    EXPECT_EQ("OK", okText) << "modal: the template's text";
    EXPECT_EQ(kScannerName, caption);
    EXPECT_TRUE(helpText);
    const Lines writes = driver.Writes();
    EXPECT_TRUE(InOrder(writes, {"SAVE_VALUE", "SAVE_VALUE", "SET_DEFAULT", "SET_LONG 1890=7", "SET_LONG 5371=9",
                                 "RESTORE_VALUE", "FLUSH_VALUE"}));
    EXPECT_EQ(1, Count(writes, "FLUSH_VALUE"));
    EXPECT_EQ(1, Count(writes, "RESTORE_VALUE")) << "only the nested one";
    EXPECT_EQ(0, driver.SnapshotDepth());
    EXPECT_EQ(1, recorded.okCalls);
    EXPECT_EQ(0, recorded.cancelCalls);
    EXPECT_EQ(&recorded, recorded.lastUserData);
    ASSERT_NE(nullptr, recorded.lastBlock);
    EXPECT_NE(callersBlock, recorded.lastBlock) << "the UI object's stored copy, not the caller's block";
    EXPECT_EQ(1u, recorded.lastCopy.modal);
    EXPECT_EQ(48u, recorded.lastCopy.size);
    const Lines translated = driver.Translated();
    for (const char* text : {"MS Sans Serif/8", "User Pre&ference :~PLT360", "M&ore...~PLT360", "OK", "Cancel"})
        EXPECT_NE(translated.end(), std::find(translated.begin(), translated.end(), text)) << text;
    EXPECT_TRUE(InOrder(UiLines(), {"[UI]USER INTERFACE", "[UI]OK button", "[UI]OK button end",
                                    "[UI]USER INTERFACE END"}));
}

// Cancel rolls back and answers -4526; a non-zero call-back answer other
// than -4526 is logged, the dialog closes anyway. Esc and the close box are
// Cancel too.
TEST_F(MainDialog, CancelEscAndCloseRollBack) {
    struct Case {
        const char* how;
        int callbackAnswer;
        bool logged;
    } cases[] = {{"button", kCancelled, false}, {"escape", -4400, true}, {"close", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        driver.ClearRecord();
        ClearLog();
        recorded = Recorded{};
        recorded.answer = c.callbackAnswer;
        const int answer = RunModal(Block(&recorded, 1, 1), [&](DialogDriver& d, HWND dialog) {
            if (std::strcmp(c.how, "button") == 0) d.Click(dialog, IDCANCEL);
            else if (std::strcmp(c.how, "escape") == 0) PostMessageA(GetDlgItem(dialog, IDOK), WM_KEYDOWN, VK_ESCAPE, 0);
            else PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        });
        EXPECT_EQ(kCancelled, answer);
        const Lines writes = driver.Writes();
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ("RESTORE_VALUE", writes.back());
        EXPECT_EQ(0, Count(writes, "FLUSH_VALUE"));
        EXPECT_EQ(0, driver.SnapshotDepth());
        EXPECT_EQ(1, recorded.cancelCalls);
        EXPECT_TRUE(InOrder(UiLines(), {"[UI]Cancel button", "[UI]Cancel button end", "[UI]USER INTERFACE END"}));
        const bool logged = LogLines().find("error " + std::to_string(c.callbackAnswer) + " MainDlg") != std::string::npos;
        EXPECT_EQ(c.logged, logged);
    }
}

// A modeless request with setup_only 0: OK reads "Scan"; OK and Cancel
// leave the window open, and the transaction ends once.
TEST_F(MainDialog, ModelessScanKeepsTheWindow) {
    ORVUISHOWPARAM block = Block(&recorded, 0, 0);
    ASSERT_EQ(0, ui->ShowUI(&block));
    HWND dialog = reinterpret_cast<HWND>(static_cast<UINT_PTR>(block.dialog_window));
    ASSERT_TRUE(IsWindow(dialog));
    EXPECT_EQ("Scan", DialogDriver::Text(GetDlgItem(dialog, IDOK)));
    Pump(300);
    DialogDriver d;
    d.Screenshot(dialog, "ui_modeless_scan");
    for (int i = 0; i < 2; ++i) SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    SendMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    Pump(300);  // the close box posts its Cancel
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_EQ(2, recorded.okCalls);
    EXPECT_EQ(2, recorded.cancelCalls);
    const Lines writes = driver.Writes();
    EXPECT_EQ(1, Count(writes, "FLUSH_VALUE"));
    EXPECT_EQ(1, Count(writes, "RESTORE_VALUE")) << "only the nested one at the start";
    // setup_only 1: the template's text stays.
    ORVUISHOWPARAM setup = Block(&recorded, 0, 1);
    ASSERT_EQ(0, ui->ShowUI(&setup));
    dialog = reinterpret_cast<HWND>(static_cast<UINT_PTR>(setup.dialog_window));
    EXPECT_EQ("OK", DialogDriver::Text(GetDlgItem(dialog, IDOK)));
}

// A block too short to carry `modal` (4 bytes) run modally: OK and Cancel
// still end the dialog.
TEST_F(MainDialog, ShortBlockRunModallyEnds) {
    for (int button : {IDOK, IDCANCEL}) {
        ORVUISHOWPARAM block = Block(&recorded, 1, 1);
        block.size = 4;
        const int answer = RunModal(block, [&](DialogDriver& d, HWND dialog) { d.Click(dialog, button); });
        EXPECT_EQ(button == IDOK ? 0 : kCancelled, answer);
    }
}

// Host scanner gone: everything but Cancel and Help disabled until 0x8001
// tells the dialog it is back; the caption follows the scanner's name.
TEST_F(MainDialog, DisconnectedThenScannerInformationChanged) {
    driver.SetInformationLong(orv::ORV_INFO_FEEDER_CONNECTED, 0);
    bool before = true, cancelBefore = false, helpBefore = false, after = false;
    std::string caption;
    RunModal(Block(&recorded, 1, 1), [&](DialogDriver& d, HWND dialog) {
        before = Enabled(dialog, IDOK) || Enabled(dialog, 5005) || Enabled(dialog, 5010) || Enabled(dialog, 5014);
        cancelBefore = Enabled(dialog, IDCANCEL);
        helpBefore = Enabled(dialog, 5017);
        d.Screenshot(dialog, "ui_main_disconnected");
        driver.SetInformationLong(orv::ORV_INFO_FEEDER_CONNECTED, 1);
        driver.SetInformationString(orv::ORV_INFO_FULL_NAME, "Norvi KS-6247V w/flatbed");
        SendMessageA(dialog, WM_APP + 1, 0, 0);
        after = Enabled(dialog, IDOK) && Enabled(dialog, 5005) && Enabled(dialog, 5014);
        caption = DialogDriver::Text(dialog);
        d.Click(dialog, IDCANCEL);
    });
    EXPECT_FALSE(before);
    EXPECT_TRUE(cancelBefore);
    EXPECT_TRUE(helpBefore);
    EXPECT_TRUE(after);
    EXPECT_EQ("Norvi KS-6247V w/flatbed", caption);
}

// ui_flags 0x1000 of a modal request locks the preference buttons; the list
// is disabled and left empty. With MaxUserPreferences 3, Save is usable with
// 3 entries and not with 4 (entries added by messages after the filled
// empty entry, the refresh through 0x8001).
TEST_F(MainDialog, PreferenceButtons) {
    {
        ORVUISHOWPARAM block = Block(&recorded, 1, 1);
        block.ui_flags = 0x1000;
        block.options = 0x1000;
        std::vector<bool> enabled;
        RunModal(block, [&](DialogDriver& d, HWND dialog) {
            for (int id : {5001, 5002, 5004, 5003, 5016}) enabled.push_back(Enabled(dialog, id));
            enabled.push_back(Enabled(dialog, 5000));
            d.Screenshot(dialog, "ui_main_preferences_locked");
            d.Click(dialog, IDCANCEL);
        });
        EXPECT_EQ((std::vector<bool>{false, false, false, false, false, false}), enabled);
    }
    UiIni ini(uitest::IniKeys{{"MaxUserPreferences", "3"}});
    struct Seen {
        bool save, remove, backup;
    } three{}, four{};
    RunModal(Block(&recorded, 1, 1), [&](DialogDriver&, HWND dialog) {
        HWND list = GetDlgItem(dialog, 5000);
        SendMessageA(list, CB_RESETCONTENT, 0, 0);
        for (const char* name : {"", "Office", "Home"}) SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        SendMessageA(dialog, WM_APP + 1, 0, 0);
        three = {Enabled(dialog, 5001), Enabled(dialog, 5002), Enabled(dialog, 5004)};
        SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Fourth"));
        SendMessageA(dialog, WM_APP + 1, 0, 0);
        four = {Enabled(dialog, 5001), Enabled(dialog, 5002), Enabled(dialog, 5004)};
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_TRUE(three.save);
    EXPECT_FALSE(three.remove) << "entry 0 is selected and its text is empty";
    EXPECT_TRUE(three.backup);
    EXPECT_FALSE(four.save);
}

// Area and the auto-size option button follow automatic size, deskew, the
// driver options and the document place.
TEST_F(MainDialog, AreaAndAutoSizeOptionRules) {
    struct Case {
        LONG detect, deskew, user32, user41, place;
        bool threePlaces;
        bool area, option, optionVisible;
        const char* shot;
    } cases[] = {
        {0, 0, 0, 0, 1, true, true, false, true, nullptr},
        {1, 0, 0, 0, 1, true, false, true, true, "ui_main_automatic_size_flatbed"},
        {1, 0, 0, 0, 2, true, false, false, true, nullptr},
        {0, 1, 0, 0, 1, true, false, false, true, nullptr},
        {0, 0, 1, 0, 1, true, false, false, true, nullptr},
        {0, 0, 0, 1, 1, true, false, false, true, nullptr},
        {1, 0, 0, 0, 2, false, false, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.detect << c.deskew << c.user32 << c.user41 << " place " << c.place);
        driver.SetLong(TAG_DETECTPAGESIZE, c.detect);
        driver.SetLong(kDeskew, c.deskew);
        driver.SetLong(kUser32, c.user32);
        driver.SetLong(kUser41, c.user41);
        driver.SetLong(kDocumentPlace, c.place);
        driver.SetChoices(kDocumentPlace, c.threePlaces ? std::vector<LONG>{0, 1, 2} : std::vector<LONG>{1, 2});
        bool area = false, option = false, optionVisible = false;
        RunModal(Block(&recorded, 1, 1), [&](DialogDriver& d, HWND dialog) {
            area = Enabled(dialog, 5018);
            option = Enabled(dialog, 5036);
            optionVisible = Visible(dialog, 5036);
            if (c.shot) d.Screenshot(dialog, c.shot);
            d.Click(dialog, IDCANCEL);
        });
        EXPECT_EQ(c.area, area);
        EXPECT_EQ(c.option, option);
        EXPECT_EQ(c.optionVisible, optionVisible);
    }
}

// More, About, Area and Help: the messages they send, the tags More puts
// right afterwards, and the help library's calls (WinHelp is not run).
TEST_F(MainDialog, MoreAboutAreaHelp) {
    driver.SetLong(kUser1, 1);
    ORVUISHOWPARAM block = Block(&recorded, 1, 1);
    block.options = 0x8;
    HWND shown = nullptr;
    RunModal(block, [&](DialogDriver& d, HWND dialog) {
        shown = dialog;
        for (int id : {5014, 5013, 5018, 5017}) SendMessageA(dialog, WM_COMMAND, id, 0);
        d.Click(dialog, IDCANCEL);
    });
    char window[32];
    std::snprintf(window, sizeof window, "%ld", static_cast<long>(reinterpret_cast<INT_PTR>(shown)));
    const Lines record = driver.Record();
    EXPECT_TRUE(InOrder(record, {std::string("DRV 0x123 ") + window + " 0x80000000", "SET_LONG 1831=0",
                                 "SET_LONG 1293=1", "SET_LONG 5363=0", std::string("DRV 0x121 ") + window + " 0x0",
                                 std::string("DRV 0x124 ") + window + " 0xc"}));
    EXPECT_TRUE(InOrder(UiLines(), {"[UI]Option button", "[UI]Option button end", "[UI]About button",
                                    "[UI]About button end", "[UI]Area button", "[UI]Area button end",
                                    "[UI]Help button", "[UI]Help button end"}));
    HMODULE help = GetModuleHandleA("orvhelp.dll");
    ASSERT_NE(nullptr, help) << "the help library the UI object holds";
    auto calls = reinterpret_cast<orv::help::OrvHelpCallRecordFn>(
        reinterpret_cast<void*>(GetProcAddress(help, "OrvHelpCallRecord")));
    ASSERT_NE(nullptr, calls);
    const std::string text = calls();
    EXPECT_NE(std::string::npos, text.find("OrvSetLanguageID(1033)"));
    EXPECT_NE(std::string::npos, text.find("OrvHelpA(PLT470.hlp, 1, 101)"));
}

// Default: every tag to its default but 1890 and 5371, which keep their
// values; Default leaves the defaults in all three places, so the main
// scanner and back bring the defaults in.
TEST_F(MainDialog, DefaultKeepsTwoTags) {
    driver.SetLong(kUser91, 7);  // both lists locked, black and white and 24-bit colour left out
    driver.SetLong(kModeLimit, 9);
    RunModal(Block(&recorded, 1, 1), [&](DialogDriver& d, HWND dialog) {
        driver.ClearRecord();
        SendMessageA(dialog, WM_COMMAND, 5015, 0);
        d.Click(dialog, IDOK);
    });
    EXPECT_TRUE(InOrder(driver.Record(), {"GET_LONG 1890", "GET_LONG 5371", "SET_DEFAULT", "SET_LONG 1890=7",
                                          "SET_LONG 5371=9", "FLUSH_VALUE"}));
    EXPECT_EQ("Letter", driver.Ascii(TAG_PAGESIZE));
    EXPECT_EQ(7, driver.Long(kUser91));
    EXPECT_TRUE(InOrder(UiLines(), {"[UI]Default button", "[UI]Default button end"}));
}

// Separation saving: flatbed -> main scanner -> flatbed brings back the
// flatbed's page size, mode and resolution, and for a custom size its area;
// the main scanner got the defaults captured at the start.
TEST_F(MainDialog, PlaceSettingsFollowTheSource) {
    // The flatbed's own settings: a custom size (no page size name matches).
    driver.SetAscii(TAG_PAGESIZE, "Custom");
    driver.SetRational(TAG_XRESOLUTION, {300, 1});
    driver.SetLong(TAG_XPOSITION, 150);
    driver.SetLong(TAG_YPOSITION, 300);
    driver.SetLong(TAG_IMAGEWIDTH, 1200);
    driver.SetLong(TAG_IMAGELENGTH, 1500);
    Lines toMain, backToFlatbed;
    std::vector<std::string> sources;
    RunModal(Block(&recorded, 1, 1), [&](DialogDriver& d, HWND dialog) {
        sources = ListItems(dialog, 5005);
        d.Screenshot(dialog, "ui_main_flatbed_place");
        driver.ClearRecord();
        Choose(dialog, 5005, 1);  // Main Scanner
        toMain = driver.Writes();
        driver.ClearRecord();
        Choose(dialog, 5005, 2);  // Flatbed
        backToFlatbed = driver.Writes();
        d.Click(dialog, IDCANCEL);
    });
    EXPECT_EQ((std::vector<std::string>{"Auto", "Main Scanner", "Flatbed"}), sources);
    EXPECT_TRUE(InOrder(toMain, {"SET_LONG 2177=2", "SET_LONG 1831=0", "SET_ASCII 1294=Letter",
                                 "SET_RATIONAL 282=200/1"}));
    // Back on the flatbed: its size, resolution and area (150/300 inch = 1/2 ...).
    EXPECT_TRUE(InOrder(backToFlatbed, {"SET_LONG 2177=1", "SET_LONG 1831=0", "SET_ASCII 1294=Custom",
                                        "SET_RATIONAL 282=300/1", "SET_LONG 256=1200", "SET_LONG 257=1500",
                                        "SET_LONG 286=150", "SET_LONG 287=300"}));
}

// The document place answering 3 after a source change has no record: no
// place's settings are put back, and the dialog goes on.
TEST_F(MainDialog, PlaceOutsideTheRecordsIsIgnored) {
    Lines writes;
    RunModal(Block(&recorded, 1, 1), [&](DialogDriver& d, HWND dialog) {
        driver.OnMessage(PIX_TAG_SET_LONG, [&](LONG p1, LONG p2) {
            driver.SetLong(static_cast<WORD>(p1), (p1 & 0xFFFF) == kDocumentPlace ? 3 : p2);
            return 0;
        });
        driver.ClearRecord();
        Choose(dialog, 5005, 1);
        writes = driver.Writes();
        driver.OnMessage(PIX_TAG_SET_LONG, nullptr);
        d.Click(dialog, IDCANCEL);
    });
    for (const std::string& w : writes) {
        EXPECT_EQ(std::string::npos, w.find("SET_RATIONAL 282")) << w;
        EXPECT_EQ(std::string::npos, w.find("SET_ASCII 1294")) << w;
    }
    EXPECT_NE(std::string::npos, LogLines().find("document place 3 has no record"));
}

// Automatic resolution on (tag 1964): the resolution list shows only "Detect
// automatically", disabled; the mode list stays the driver's, enabled.
TEST_F(MainDialog, AutomaticResolution) {
    driver.SetLong(1964, 1);
    driver.SetChoices(1964, {0, 1});
    std::vector<std::string> resolutions, modes;
    std::string shown;
    bool resolutionEnabled = true, modeEnabled = false;
    RunModal(Block(&recorded, 1, 1), [&](DialogDriver& d, HWND dialog) {
        resolutions = ListItems(dialog, 5009);
        modes = ListItems(dialog, 5006);
        shown = DialogDriver::Text(GetDlgItem(dialog, 5009));
        resolutionEnabled = Enabled(dialog, 5009);
        modeEnabled = Enabled(dialog, 5006);
        d.Screenshot(dialog, "ui_main_automatic_resolution");
        d.Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(std::vector<std::string>{"Detect automatically"}, resolutions);
    EXPECT_EQ("Detect automatically", shown);
    EXPECT_FALSE(resolutionEnabled);
    EXPECT_TRUE(modeEnabled);
    EXPECT_FALSE(modes.empty());
}

// Arabic (0x401): right-to-left layout from WM_CREATE, and the source label
// and list moved 100 pixels, against English (1033). Both show the driver's
// own values, and both are captured.
TEST_F(MainDialog, RightToLeftForArabic) {
    RECT label[2]{}, list[2]{};
    LONG exStyle[2]{};
    Lines shown[2];
    bool sideEnabled[2] = {true, true}, deskewChecked[2] = {true, true};
    for (int i = 0; i < 2; ++i) {
        driver.SetInformationLong(orv::ORV_INFO_LANGUAGE_ID, i == 0 ? 1033 : 0x401);
        RunModal(Block(&recorded, 1, 1), [&](DialogDriver& d, HWND dialog) {
            exStyle[i] = GetWindowLongA(dialog, GWL_EXSTYLE);
            label[i] = DialogDriver::Place(GetDlgItem(dialog, 5019));
            list[i] = DialogDriver::Place(GetDlgItem(dialog, 5005));
            // Preference, place, mode, page size, resolution, brightness, contrast, side.
            for (int id : {5000, 5005, 5006, 5007, 5009, 5032, 5031, 5008})
                shown[i].push_back(DialogDriver::Text(GetDlgItem(dialog, id)));
            sideEnabled[i] = Enabled(dialog, 5008);
            deskewChecked[i] = DialogDriver::Checked(GetDlgItem(dialog, 5012));
            // The modal dialog as the driver's own values leave it, in English and in Arabic.
            d.Screenshot(dialog, i == 0 ? "ui_main_modal" : "ui_main_right_to_left");
            d.Click(dialog, IDCANCEL);
        });
    }
    // What ScriptFlatbed gives the driver: the flatbed, black and white, A4
    // at 300 dpi, brightness and contrast 128, one side only (the flatbed's).
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ((Lines{"", "Flatbed", "Black and White", "A4", "300 dpi", "128", "128", "Simplex"}), shown[i]);
        EXPECT_FALSE(sideEnabled[i]);
        EXPECT_FALSE(deskewChecked[i]);
    }
    EXPECT_EQ(0, exStyle[0] & WS_EX_LAYOUTRTL);
    EXPECT_NE(0, exStyle[1] & WS_EX_LAYOUTRTL);
    EXPECT_EQ(label[0].right - label[0].left + 100, label[1].right - label[1].left) << "the label grows by 100";
    EXPECT_EQ(list[0].right - list[0].left - 100, list[1].right - list[1].left) << "the list shrinks by 100";
}

// The translated font: "Tahoma/10" gives Tahoma at 10 points.
TEST_F(MainDialog, TranslatedFont) {
    driver.SetTranslation("MS Sans Serif/8", "Tahoma/10");
    LOGFONTA font{};
    int pixelsPerInch = 96;
    RunModal(Block(&recorded, 1, 1), [&](DialogDriver& d, HWND dialog) {
        HFONT handle = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
        GetObjectA(handle, sizeof font, &font);
        HDC dc = GetDC(dialog);
        pixelsPerInch = GetDeviceCaps(dc, LOGPIXELSY);
        ReleaseDC(dialog, dc);
        d.Click(dialog, IDCANCEL);
    });
    EXPECT_STREQ("Tahoma", font.lfFaceName);
    EXPECT_EQ(-MulDiv(10, pixelsPerInch, 72), font.lfHeight);
}

}  // namespace
