// The sliders and boxes of the main dialog, and the area and More dialogs'
// controls (CUnit, CPageSize, CAutoSize, CCoverOpen2), each in a test dialog
// that records what its controls ask of it.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "AutoResolutionGuard.h"
#include "ControlDialogs.h"
#include "UIObjectForTests.h"

namespace orvtest {
namespace {

using Strings = std::vector<std::string>;

int Position(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessageA(dialog, id, TBM_GETPOS, 0, 0)); }

class OwnerDialogTest : public ::testing::Test {
protected:
    void SetUp() override { MarkTranslations(driver); }
    ScriptedDriver driver;
    UIObjectForTests ui{driver};
};

TEST_F(OwnerDialogTest, SlidersMoveTheTagTheirModeChooses) {
    CMainDlg dialog(driver, ui.get());
    ASSERT_TRUE(dialog.Open());
    HWND window = dialog.GetSafeHwnd();

    // Text enhancement kind 1: brightness moves TAG_USER51, contrast has no tag of its own.
    driver.SetLong(4880, 1);
    driver.SetLong(1848, 1);
    driver.SetRange(1850, 0, 255);  // a minimum of 0 becomes 1
    driver.SetLong(1850, 128);
    dialog.m_brightness.Fill();
    dialog.m_contrast.Fill();
    EXPECT_TRUE(Enabled(window, 5010));
    EXPECT_EQ(SendDlgItemMessageA(window, 5010, TBM_GETRANGEMIN, 0, 0), 1);
    EXPECT_EQ(SendDlgItemMessageA(window, 5010, TBM_GETRANGEMAX, 0, 0), 255);
    EXPECT_EQ(Position(window, 5010), 128);
    EXPECT_EQ(Text(window, 5032), "128");
    EXPECT_FALSE(Enabled(window, 5011));
    EXPECT_EQ(Text(window, 5031), "");
    dialog.ClearRecord();
    Slide(window, 5010, 200);
    Slide(window, 5010, 201);  // every step of a drag writes
    EXPECT_EQ(dialog.Sequence(), (Strings{"SET_LONG 1850=200", "refresh 5010", "SET_LONG 1850=201", "refresh 5010"}));
    EXPECT_EQ(Text(window, 5032), "201");

    // Kind 3: contrast moves TAG_USER103.
    driver.SetLong(1848, 3);
    driver.SetRange(1902, 1, 100);
    driver.SetLong(1902, 50);
    dialog.m_contrast.Fill();
    EXPECT_TRUE(Enabled(window, 5011));
    EXPECT_EQ(Position(window, 5011), 50);
    EXPECT_EQ(Text(window, 5031), "50");
    dialog.ClearRecord();
    Slide(window, 5011, 60);
    EXPECT_EQ(dialog.Sequence(), (Strings{"SET_LONG 1902=60", "refresh 5011"}));

    // Enhancement off and a gamma table: the plain tags, not usable, labels empty.
    driver.SetLong(4880, 0);
    driver.SetLong(1295, 1);
    dialog.m_brightness.Fill();
    dialog.m_contrast.Fill();
    EXPECT_FALSE(Enabled(window, 5010));
    EXPECT_FALSE(Enabled(window, 5011));
    EXPECT_EQ(Text(window, 5032), "");
    EXPECT_EQ(Text(window, 5031), "");

    // A usable tag whose range is one value: disabled, the label at the thumb.
    driver.SetLong(1295, 0);
    driver.SetRange(1282, 50, 50);
    dialog.m_brightness.Fill();
    EXPECT_FALSE(Enabled(window, 5010));
    EXPECT_EQ(Text(window, 5032), std::to_string(Position(window, 5010)));

    // Enhancement and gamma unreadable: the plain brightness, usable.
    driver.Fail(0x310, 4880, -4400);
    driver.Fail(0x310, 1295, -4400);
    driver.SetRange(1282, 0, 255);
    driver.SetLong(1282, 100);
    dialog.m_brightness.Fill();
    EXPECT_TRUE(Enabled(window, 5010));
    EXPECT_EQ(Position(window, 5010), 100);
    dialog.ClearRecord();
    Slide(window, 5010, 90);
    EXPECT_EQ(dialog.Sequence(), (Strings{"SET_LONG 1282=90", "refresh 5010"}));
    dialog.DestroyWindow();
}

TEST_F(OwnerDialogTest, DeskewAndTheAmbientLightBoxOfTheMainDialog) {
    CMainDlg dialog(driver, ui.get());
    ASSERT_TRUE(dialog.Open());
    HWND window = dialog.GetSafeHwnd();

    driver.SetLong(2177, 1);
    OfferCount(driver, 4176, 1);
    driver.SetLong(4176, 1);
    dialog.m_deskew.ShowCurrent();
    EXPECT_TRUE(Checked(window, 5012));
    EXPECT_TRUE(dialog.m_deskew.IsEnabled());  // always on the flatbed
    driver.SetLong(2177, 2);
    EXPECT_FALSE(dialog.m_deskew.IsEnabled());  // one choice elsewhere
    OfferCount(driver, 4176, 2);
    EXPECT_TRUE(dialog.m_deskew.IsEnabled());
    dialog.ClearRecord();
    Click(window, 5012);
    EXPECT_EQ(dialog.Sequence(), (Strings{"SET_LONG 4176=0", "refresh 5012"}));
    EXPECT_FALSE(Checked(window, 5012));

    // The main dialog's box refreshes with itself as the origin.
    EXPECT_EQ(dialog.m_coverOpen.GetUIObject(), ui.get());
    dialog.ClearRecord();
    Click(window, 5026);
    EXPECT_EQ(dialog.Sequence(), (Strings{"SET_LONG 1958=1", "refresh 5026"}));
    EXPECT_TRUE(Checked(window, 5026));
    dialog.DestroyWindow();
}

TEST_F(OwnerDialogTest, UnitAndPageSizeUpdateTheAreaDialog) {
    CAreaDialog dialog(driver, ui.get());
    ASSERT_TRUE(dialog.Open());
    HWND window = dialog.GetSafeHwnd();

    driver.SetLong(296, 1);
    dialog.m_unit.Fill();
    EXPECT_EQ(Items(window, 5043), (Strings{"T:Pixels", "T:Inches", "T:Centimeters"}));
    EXPECT_EQ(Selected(window, 5043), "T:Inches");
    EXPECT_TRUE(Enabled(window, 5043));
    dialog.ClearRecord();
    ASSERT_TRUE(Choose(window, 5043, "T:Centimeters"));
    EXPECT_EQ(dialog.Sequence(), (Strings{"SET_LONG 296=2", "refresh 5043"}));
    EXPECT_EQ(Selected(window, 5043), "T:Centimeters");

    driver.SetLong(296, 7);  // no such unit: the first item
    driver.SetLong(1403, 1);  // detection on: no area to give a unit to
    dialog.m_unit.Fill();
    EXPECT_EQ(Selected(window, 5043), "T:Pixels");
    EXPECT_FALSE(Enabled(window, 5043));
    driver.Fail(0x310, 1403, -4400);  // unreadable counts as off
    dialog.m_unit.Fill();
    EXPECT_TRUE(Enabled(window, 5043));
    driver.ClearFailures();

    // The page size list finds the area dialog by its class name.
    driver.SetLong(1403, 0);
    driver.SetAsciiChoices(1294, {"A4", "Letter"});
    driver.SetAscii(1294, "A4");
    dialog.m_pageSize.Fill();
    EXPECT_EQ(Items(window, 5007), (Strings{"A4", "Letter"}));
    dialog.ClearRecord();
    ASSERT_TRUE(Choose(window, 5007, "Letter"));
    EXPECT_EQ(dialog.Sequence(), (Strings{"SET_LONG 1403=0", "SET_ASCII 1294=Letter", "refresh 5007"}));

    // A kept size goes back through the owner's own tag interface, refreshing nothing.
    dialog.ClearRecord();
    dialog.m_pageSize.ApplySaved(false, "A4");
    dialog.m_pageSize.ApplySaved(true, "ignored");
    EXPECT_EQ(dialog.Sequence(), (Strings{"SET_LONG 1403=0", "SET_ASCII 1294=A4", "SET_LONG 1403=1"}));
    dialog.DestroyWindow();
}

TEST_F(OwnerDialogTest, AutoSizeAndAmbientLightBoxOfTheMoreDialog) {
    CMoreDialog dialog(driver, ui.get());
    ASSERT_TRUE(dialog.Open());
    HWND window = dialog.GetSafeHwnd();

    dialog.m_autoSize.ShowCurrent();
    EXPECT_FALSE(Checked(window, 5027));
    Click(window, 5027);
    EXPECT_EQ(dialog.Sequence(), (Strings{"SET_LONG 1403=1", "refresh 5027"}));
    EXPECT_TRUE(Checked(window, 5027));
    dialog.ClearRecord();
    Click(window, 5027);
    EXPECT_EQ(dialog.Sequence(), (Strings{"SET_LONG 1403=0", "refresh 5027"}));

    // The More dialog's box refreshes with the origin it is given.
    dialog.ClearRecord();
    Click(window, 5026);
    dialog.m_coverOpen.NotifyParent(&dialog.m_autoSize);
    EXPECT_EQ(dialog.Sequence(), (Strings{"SET_LONG 1958=1", "refresh 5026", "refresh 5027"}));
    EXPECT_EQ(dialog.m_coverOpen.GetUIObject(), ui.get());

    // The two availability steps, for the box, its text and its button.
    struct Step {
        const char* what;
        LONG places, place;
        bool enabled, visible;
    } const steps[] = {
        {"flatbed present, main scanner chosen: enabled, then disabled", 3, 2, false, true},
        {"no flatbed, automatic place: hidden, then shown again (kept as it was)", 2, 0, false, true},
        {"flatbed present and chosen: enabled and shown", 3, 1, true, true},
        {"no flatbed, main scanner: hidden, then disabled", 2, 2, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        OfferCount(driver, 2177, step.places);
        driver.SetLong(2177, step.place);
        for (int id : {5026, 5035, 5036}) {
            dialog.m_coverOpen.ApplyAvailability(GetDlgItem(window, id));
            EXPECT_EQ(Enabled(window, id), step.enabled) << id;
            EXPECT_EQ(Visible(window, id), step.visible) << id;
        }
    }
    driver.Fail(0x310, 2177, -4400);  // an unreadable place counts as applicable
    EXPECT_TRUE(dialog.m_coverOpen.IsApplicable());

    // Without its window the box offers nothing and tells nobody.
    dialog.DestroyWindow();
    dialog.ClearRecord();
    OfferCount(driver, 2177, 3);
    EXPECT_FALSE(dialog.m_coverOpen.IsOffered());
    EXPECT_FALSE(dialog.m_coverOpen.IsApplicable());
    dialog.m_coverOpen.NotifyParent(&dialog.m_coverOpen);
    dialog.m_coverOpen.ShowCurrent();
    EXPECT_TRUE(dialog.Sequence().empty());
}

// The rescaler and the automatic resolution guard put things back while an
// exception passes, so the area is never left in the old resolution's pixels.
TEST_F(OwnerDialogTest, AreaAndAutomaticResolutionComeBackWhenAChangeThrows) {
    driver.SetLong(256, 2480);
    driver.SetLong(5316, 7);
    driver.SetLong(1964, 1);
    try {
        orv::ui::CAutoResolutionGuard automatic(ui.get());
        orv::ui::CAreaRescaler area(ui.get(), 300, 200);
        throw -4500;
    } catch (int) {
    }
    Strings writes;
    for (const std::string& line : driver.Record()) {
        if (line.rfind("SET_", 0) == 0) writes.push_back(line);
    }
    EXPECT_EQ(writes, (Strings{"SET_LONG 1964=0", "SET_LONG 5316=0", "SET_LONG 286=0", "SET_LONG 287=0",
                               "SET_LONG 256=1653", "SET_LONG 257=0", "SET_LONG 5316=7", "SET_LONG 1964=1"}));
}

// Without a driver the mode writes nothing, not even its reset.
TEST_F(OwnerDialogTest, ModeWritesNothingWithoutADriver) {
    CMainDlg dialog(driver, nullptr);
    ASSERT_TRUE(dialog.Open());
    dialog.m_mode.Apply(0x08030000);
    EXPECT_TRUE(driver.Record().empty());
    dialog.DestroyWindow();
}

}  // namespace
}  // namespace orvtest
