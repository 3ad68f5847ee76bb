// What the controls write to the log when the user changes a setting: one
// information line beginning "[UI]" each (the library's level 2), through the
// recording orvinfolog.dll of the UI tests, which this program's log code
// loads in place of the installed one (LogLibraryRoute.h).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ControlDialogs.h"
#include "InfoLog.h"
#include "LogLibraryRoute.h"
#include "UIObjectForTests.h"

namespace orvtest {
namespace {

using Strings = std::vector<std::string>;

// The lines of the recording library that carry "[UI]" or the mode's slip,
// as "<library level>|<text>".
Strings RecordedLines() {
    using LinesFn = const char*(WINAPI*)();
    // GetModuleHandleA only finds a module that is already loaded, so this works between
    // OpenInfoLog and CloseInfoLog, while the log code holds the library.
    auto lines = reinterpret_cast<LinesFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("orvinfolog.dll"), "InfoLogDoubleLines")));
    Strings found;
    // A missing export gives an empty list, so the caller's comparison fails instead of the test
    // calling through a null pointer.
    if (!lines) return found;
    std::istringstream in(lines());
    for (std::string line; std::getline(in, line);) {
        // The mode's slip line carries no "[UI]", so it needs a match of its own; other lines in
        // the log are ignored.
        if (line.find("[UI]") != std::string::npos || line.find("progming") != std::string::npos) found.push_back(line);
    }
    return found;
}

TEST(SettingControlLog, EachChangeLogsOneInformationLine) {
    // The route has to be in place before OpenInfoLog, which loads the library by its bare name.
    ASSERT_TRUE(uitest::RouteInfoLog(GetModuleHandleA(nullptr)));
    orv::OpenInfoLog(GetModuleHandleA(nullptr), "MAIN", orv::InfoLogPath::BareName);
    ASSERT_NE(orv::CInfoLogger::Instance().handle(), 0u) << "the recording log library did not bind";

    ScriptedDriver driver;
    MarkTranslations(driver);
    OfferCount(driver, 2177, 3);
    driver.SetChoices(1300, {3, 4});
    driver.SetAsciiChoices(1294, {"A4"});
    driver.SetRationalChoices(282, {{200, 1}, {300, 1}});
    // The current value is 300/1, so choosing "200 dpi" below is a real change.
    driver.SetRational(282, {300, 1});
    // The two ranges admit the positions used further down: 120 lies within 1 to 255, and 7 within
    // 1 to 100.
    driver.SetRange(1282, 1, 255);
    driver.SetRange(1281, 1, 100);
    UIObjectForTests ui(driver);
    CMainDlg dialog(driver, ui.get());
    ASSERT_TRUE(dialog.Open());
    HWND window = dialog.GetSafeHwnd();
    // Choose picks an item by its text, so the lists must be filled first. Texts that went through
    // the translation carry the "T:" mark; page sizes and resolutions do not.
    dialog.m_source.Fill();
    dialog.m_mode.Fill();
    dialog.m_pageSize.Fill();
    dialog.m_resolution.Fill();
    dialog.m_side.Fill();
    dialog.m_option.Fill();
    dialog.m_brightness.Fill();
    dialog.m_contrast.Fill();

    EXPECT_TRUE(Choose(window, 5005, "T:Main Scanner"));
    EXPECT_TRUE(Choose(window, 5006, "T:24-bit Color"));
    EXPECT_TRUE(Choose(window, 5007, "A4"));
    EXPECT_TRUE(Choose(window, 5009, "200 dpi"));
    EXPECT_TRUE(Choose(window, 5008, "T:Duplex"));
    EXPECT_TRUE(Choose(window, 5034, "T:Scan Ahead"));
    Slide(window, 5010, 120);
    Slide(window, 5011, 7);
    Click(window, 5012);
    Click(window, 5026);
    // This value produces the one expected line at level 3, "progming miss! 325 Mode", placed
    // between the main dialog's lines and the area dialog's.
    dialog.m_mode.Apply(0x00001234);
    dialog.DestroyWindow();

    CAreaDialog area(driver, ui.get());
    ASSERT_TRUE(area.Open());
    area.m_unit.Fill();
    EXPECT_TRUE(Choose(area.GetSafeHwnd(), 5043, "T:Inches"));
    area.DestroyWindow();
    CMoreDialog more(driver, ui.get());
    ASSERT_TRUE(more.Open());
    // Two clicks on the same box show both texts: ON first, then OFF.
    Click(more.GetSafeHwnd(), 5027);
    Click(more.GetSafeHwnd(), 5027);
    more.DestroyWindow();

    // The whole list is compared, so a missing, extra or reordered line fails. The lists 5008 and
    // 5034 both log under "scanning side", which is why that name appears twice.
    EXPECT_EQ(RecordedLines(), (Strings{
                                   "2|[UI]MainScanner/Flatbed T:Main Scanner",
                                   "2|[UI]Mode T:24-bit Color",
                                   "2|[UI]PageSize A4",
                                   "2|[UI]dpi 200 dpi",
                                   "2|[UI]scanning side T:Duplex",
                                   "2|[UI]scanning side T:Scan Ahead",
                                   "2|[UI]Brightness:120",
                                   "2|[UI]Contrast:7",
                                   "2|[UI]Deskew ON",
                                   "2|[UI]CoverOpenScan ON",
                                   "3|progming miss! 325 Mode",
                                   "2|[UI]unit T:Inches",
                                   "2|[UI]Autosize ON",
                                   "2|[UI]Autosize OFF",
                               }));
    // Closing comes after the lines are read, because RecordedLines needs the library still
    // loaded.
    orv::CloseInfoLog();
}

}  // namespace
}  // namespace orvtest
