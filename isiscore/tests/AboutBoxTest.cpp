// The core's filling of the kit's About box, on a dialog of the tests' own
// with the controls the kit's About dialog has, through the UI hook of
// magpie.dll.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogTemplateDouble.h"
#include "TagTestSupport.h"
#include "TestRecorder.h"
#include "orv/IsisTags.h"

using namespace orv::isis;

namespace orvtest {
namespace {

// Fills a bare dialog of the tests' own through AboutDialog and reads back each control's text,
// visibility, style or place. A test sets the driver's and feeder's values, calls Start, makes the
// dialog and then hands it to the hook. The closing tests go on to AboutDialog_end and look for
// Glassbed.SetLong among the recorded events. The dialog in use is kept in m_dialog, so a test
// that needs several destroys one before it makes the next.
constexpr int kStatics[] = {1148, 1147, 1245, 1067, 1242, 1110, 1112, 1113, 1069, 1078, 1074, 1243, 1072,
                            1111, 1065, 1115, 1077, 1114, 1076, 1274, 1276};
constexpr int kPowerOffBox = 1075;
constexpr int kLogButton = 1073;
constexpr int kVersionLine = 1200;  // the kit's static "QuickDriver Version ..."

// TRUE for WM_INITDIALOG lets the system set the first focus; FALSE for the rest leaves each
// message to the default dialog handling.
INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

class AboutBox : public TagCore {
protected:
    void SetUp() override {
        TagCore::SetUp();
        // In simulation string -128 is shown whole, while -129 is cut before "driver": "PLT470
        // Driver for ISIS" becomes "PLT470 ", with its trailing space kept.
        driver.driverStrings = {{-128, "Driver Version 1.2.3"}, {-129, "PLT470 Driver for ISIS"}, {1, "Copyright \xa9"}};
        feeder.strings = {{-128, "Driver Version 4.5"}, {-129, "KS-3482V ISIS driver"}};
        // These two differ on purpose from the simulated "9.9" and "SERIAL", so a test can tell
        // which source filled the control.
        feeder.SetText(TAG_FIRMWARE_TEXT, "1.07");
        feeder.SetText(TAG_SERIAL_NUMBER, "H1234");
        feeder.SetLong(TAG_TOTAL_COUNTER, 5150);
    }
    void TearDown() override {
        // A test that destroys its dialog itself must set m_dialog back to null, or the handle
        // would be destroyed twice here.
        if (m_dialog) DestroyWindow(m_dialog);
        if (m_log) FreeLibrary(m_log);
        TagCore::TearDown();
    }

    HWND MakeDialog() {
        static const CDialogTemplate plain(L"About", {});
        m_dialog = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), plain.Get(), nullptr, PlainDialogProc, 0);
        int y = 0;
        for (int id : kStatics) {
            // Each label starts visible and with the text "label", so a control the core leaves
            // alone fails a check for a filled text or a hidden label.
            CreateWindowExA(0, "STATIC", "label", WS_CHILD | WS_VISIBLE, 10, y, 200, 10, m_dialog,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
            y += 12;
        }
        // The 21 labels stand 12 apart, which puts this line at y 252 and both buttons at 264.
        CreateWindowExA(0, "STATIC", "QuickDriver Version 1.0.10905.13001", WS_CHILD | WS_VISIBLE, 10, y, 200, 10,
                        m_dialog, reinterpret_cast<HMENU>(kVersionLine), nullptr, nullptr);
        CreateWindowExA(0, "BUTTON", "Power off", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, y + 12, 100, 12,
                        m_dialog, reinterpret_cast<HMENU>(kPowerOffBox), nullptr, nullptr);
        CreateWindowExA(0, "BUTTON", "Log", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 200, y + 12, 80, 14, m_dialog,
                        reinterpret_cast<HMENU>(kLogButton), nullptr, nullptr);
        return m_dialog;
    }
    // The pointer is borrowed: the reference gained here is given back before returning, so
    // callers must not release it.
    orv::IOrvUIHook* UiHook() {
        orv::IOrvUIHook* hook = nullptr;
        EXPECT_EQ(S_OK, Core()->QueryInterface(orv::IID_IOrvUIHook, reinterpret_cast<void**>(&hook)));
        if (hook) hook->Release();  // the core holds it
        return hook;
    }
    // A control that does not exist reads as an empty string, and a text is cut after 511
    // characters.
    std::string Text(int id) {
        char text[512] = {};
        GetDlgItemTextA(m_dialog, id, text, sizeof text);
        return text;
    }
    // Reads the control's own style bit, because IsWindowVisible would also depend on whether the
    // parent dialog is showing.
    bool Shown(int id) { return (GetWindowLongA(GetDlgItem(m_dialog, id), GWL_STYLE) & WS_VISIBLE) != 0; }
    bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(m_dialog, id)) != FALSE; }
    // Gives the rectangle in the dialog's client coordinates, so two readings compare wherever the
    // dialog stands on the screen.
    RECT Place(int id) {
        RECT rect = {};
        GetWindowRect(GetDlgItem(m_dialog, id), &rect);
        MapWindowPoints(nullptr, m_dialog, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }
    void LoadLogLibrary() { m_log = LoadLibraryA((TestFolder() + "orvinfolog.dll").c_str()); }

    HWND m_dialog = nullptr;
    HMODULE m_log = nullptr;
};

TEST_F(AboutBox, ControlsInSimulation) {
    Start();
    HWND dialog = MakeDialog();
    ASSERT_EQ(0, UiHook()->AboutDialog(dialog));
    EXPECT_EQ("Driver Version 1.2.3", Text(1148));
    EXPECT_FALSE(Shown(1147));  // no KelvoVersion
    EXPECT_EQ("Driver Version 4.5", Text(1245));
    EXPECT_EQ("Copyright \xa9 2016 Norvi Electronics Inc. All rights reserved.", Text(1067));
    EXPECT_EQ("PLT470 ", Text(1242));
    EXPECT_EQ("9.9", Text(1110));
    EXPECT_EQ("SERIAL", Text(1112));
    EXPECT_EQ("0", Text(1113));
    EXPECT_TRUE(Shown(kPowerOffBox));
    EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(dialog, kPowerOffBox));
    EXPECT_EQ("KS-3482V ISIS ", Text(1243));  // cut before "driver", any case
    EXPECT_EQ("9.9", Text(1111));              // the feeder's firmware is not asked
    // The counter is the feeder's own value even in simulation, unlike the firmware and serial
    // number beside it.
    EXPECT_EQ("5150", Text(1115));
    EXPECT_EQ("SERIAL", Text(1114));
    EXPECT_EQ("Not certified", Text(1274));
    const std::string acknowledgement = Text(1276);
    EXPECT_NE(std::string::npos, acknowledgement.find("Independent JPEG Group"));
    EXPECT_NE(std::string::npos, acknowledgement.find("Copyright \xa9 1998-2016 the owner of the ISIS standard"));
    EXPECT_NE(std::string::npos, acknowledgement.find("ISIS and QuickDriver are trademarks"));
    for (int label : {1069, 1078, 1074, 1072, 1065, 1077, 1076}) EXPECT_TRUE(Shown(label)) << label;
    // The button follows the log library's presence in the process (the
    // core's own log may have loaded it).
    const bool logLoaded = GetModuleHandleA("orvinfolog.dll") != nullptr;
    EXPECT_EQ(logLoaded, Shown(kLogButton));
    EXPECT_EQ(logLoaded, Enabled(kLogButton));
    // The fixed texts alone would not prove that the feeder was left alone, so the messages it
    // received are checked too.
    EXPECT_TRUE(feeder.SentStartingWith("0x312 1941").empty());
    EXPECT_TRUE(feeder.SentStartingWith("0x312 5927").empty());
}

TEST_F(AboutBox, LiveWithoutFlatbed) {
    Start(false);
    HWND dialog = MakeDialog();
    ASSERT_EQ(0, UiHook()->AboutDialog(dialog));
    // Started with false, the core shows the feeder's own values in place of the simulated ones.
    EXPECT_EQ("1.07", Text(1111));
    EXPECT_EQ("H1234", Text(1114));
    for (int label : {1069, 1078, 1074}) EXPECT_FALSE(Shown(label)) << label;
    EXPECT_FALSE(Shown(kPowerOffBox));
    EXPECT_FALSE(Enabled(kPowerOffBox));
    ClearEvents();
    // TRUE is the answer that writes the power-off time when there is a flatbed; here it must
    // still return 0 and write nothing.
    EXPECT_EQ(0, UiHook()->AboutDialog_end(dialog, TRUE));
    EXPECT_TRUE(EventsStartingWith("Glassbed.SetLong").empty());
}

TEST_F(AboutBox, WithoutFeeder) {
    feeder.strings.clear();
    Start();
    // The core and its UI hook outlive EndDriver, so the box can still be opened and has to cope
    // without a feeder.
    EndDriver();  // the feeder and the flatbed wrapper are gone
    HWND dialog = MakeDialog();
    ASSERT_EQ(0, UiHook()->AboutDialog(dialog));
    EXPECT_FALSE(Shown(1077));
    EXPECT_FALSE(Shown(1072));
    EXPECT_EQ("", Text(1245));
}

TEST_F(AboutBox, RightToLeftKeepsTheVersionLine) {
    driver.language = 0x401;
    Start();
    HWND dialog = MakeDialog();
    ASSERT_EQ(0, UiHook()->AboutDialog(dialog));
    EXPECT_NE(0, GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
    // The version line is a control the core does not fill, yet it has to be mirrored with the
    // others.
    for (int id : {1148, 1274, kVersionLine, kPowerOffBox}) {
        EXPECT_NE(0, GetWindowLongA(GetDlgItem(dialog, id), GWL_EXSTYLE) & WS_EX_LAYOUTRTL) << id;
    }
}

TEST_F(AboutBox, LogSettingsButtonByLanguage) {
    LoadLogLibrary();
    ASSERT_NE(nullptr, m_log);
    // The left edge moves by the shift and the right edge stays, so the button grows: from 200 to
    // 280 it becomes 140 to 280 with a shift of 60, and 190 to 280 with 10.
    for (const auto& [language, shift] : std::vector<std::pair<WORD, int>>{{1034, 60}, {3082, 60}, {1046, 60}, {1033, 10}, {1040, 10}}) {
        SCOPED_TRACE(language);
        driver.language = language;
        Start();
        HWND dialog = MakeDialog();
        const RECT before = Place(kLogButton);
        ASSERT_EQ(0, UiHook()->AboutDialog(dialog));
        const RECT after = Place(kLogButton);
        EXPECT_TRUE(Shown(kLogButton));
        EXPECT_EQ(before.left - shift, after.left);
        EXPECT_EQ(before.right, after.right);
        // Dialog and core both end with the pass, because the next one starts the core again under
        // another language.
        DestroyWindow(m_dialog);
        m_dialog = nullptr;
        End();
    }
}

TEST_F(AboutBox, EndWritesThePowerOffTime) {
    Start();
    for (const auto& [checked, expected] : std::vector<std::pair<bool, const char*>>{{true, "Glassbed.SetLong(1985,240)"},
                                                                                      {false, "Glassbed.SetLong(1985,0)"}}) {
        HWND dialog = MakeDialog();
        ASSERT_EQ(0, UiHook()->AboutDialog(dialog));
        CheckDlgButton(dialog, kPowerOffBox, checked ? BST_CHECKED : BST_UNCHECKED);
        // Drops what filling the dialog recorded, so that the checks below see only the calls made
        // on closing.
        ClearEvents();
        // FALSE must write nothing whatever the box says; the TRUE after it writes exactly once,
        // 240 when checked and 0 when not.
        EXPECT_EQ(0, UiHook()->AboutDialog_end(dialog, FALSE));
        EXPECT_TRUE(EventsStartingWith("Glassbed.SetLong").empty());
        EXPECT_EQ(0, UiHook()->AboutDialog_end(dialog, TRUE));
        EXPECT_EQ(std::vector<std::string>{expected}, EventsStartingWith("Glassbed.SetLong"));
        DestroyWindow(m_dialog);
        m_dialog = nullptr;
    }
}

}  // namespace
}  // namespace orvtest
