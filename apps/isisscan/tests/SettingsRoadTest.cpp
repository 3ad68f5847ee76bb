// The settings dialog of UI.dll through the installed stack, as an ISIS
// application meets it: isisscan in a process of its own (a settings change
// and the batch after it), and this process through the runtime (the unit's
// host pulled out while the dialog is open; the modeless dialog of 0x125).
// The dialogs are real windows under Xvfb, each leaving a screen capture.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DialogDriver.h"
#include "InstalledDriverRoad.h"
#include "ProgramRun.h"
#include "RegistryGuard.h"
#include "RoadPlaces.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"

namespace {

using namespace orv::isis;
using orvtest::DialogDriver;

using orvtest::kHostClassKey;
using orvtest::TempPath;
constexpr int kSourceList = 5005;
constexpr int kResolutionList = 5009;
constexpr int kToneSliders[] = {5010, 5011};  // brightness, contrast

// The main settings dialog: a dialog with the source and resolution lists,
// of any process; null after the bound.
HWND WaitMainDialog(DWORD waitMs) {
    DialogDriver finder(waitMs, orvtest::kAnyProcess);
    const DWORD end = GetTickCount() + waitMs;
    do {
        for (HWND w : finder.FindWindowsNow(nullptr, "#32770"))
            if (GetDlgItem(w, kSourceList) && GetDlgItem(w, kResolutionList)) return w;
        Sleep(orvtest::kDialogPollMs);
    } while (static_cast<LONG>(end - GetTickCount()) > 0);
    ADD_FAILURE() << "no settings dialog";
    return nullptr;
}

// The entries of a list of another process: each selected in turn and read
// as the list's text (item texts do not cross processes), the selection put
// back after.
std::vector<std::string> ListItems(HWND dialog, int id) {
    HWND list = GetDlgItem(dialog, id);
    std::vector<std::string> items;
    const LRESULT selected = SendMessageA(list, CB_GETCURSEL, 0, 0);
    const int count = static_cast<int>(SendMessageA(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        SendMessageA(list, CB_SETCURSEL, i, 0);
        items.push_back(DialogDriver::Text(list));
    }
    SendMessageA(list, CB_SETCURSEL, selected, 0);
    return items;
}

// The user's choice of `text` in the list: the selection and its notification.
bool Choose(HWND dialog, int id, const std::string& text) {
    const std::vector<std::string> items = ListItems(dialog, id);
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i] != text) continue;
        HWND list = GetDlgItem(dialog, id);
        SendMessageA(list, CB_SETCURSEL, i, 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        return true;
    }
    return false;
}

// No text the dialog shows carries a section suffix: items and list entries.
void ExpectNoSuffixes(HWND dialog) {
    for (const orvtest::ControlFacts& c : DialogDriver::Controls(dialog)) {
        EXPECT_EQ(std::string::npos, c.text.find('~')) << c.id << " \"" << c.text << "\"";
        if (c.className != "ComboBox") continue;
        for (const std::string& item : ListItems(dialog, c.id)) {
            EXPECT_EQ(std::string::npos, item.find('~')) << c.id << " \"" << item << "\"";
        }
    }
}

// The width of page 1 from isisscan's progress line, 0 when there is none.
unsigned PageWidth(const std::string& output) {
    const size_t at = output.find("page 1: ");
    unsigned width = 0, length = 0;
    if (at == std::string::npos || std::sscanf(output.c_str() + at, "page 1: %u x %u", &width, &length) != 2) return 0;
    return width;
}

// Polls until `done` holds or `waitMs` passed (what the test reads after it
// is checked as before: the wait only ends sooner than a fixed pause would).
template <typename Done>
void WaitFor(const Done& done, DWORD waitMs) {
    for (DWORD waited = 0; waited < waitMs && !done(); waited += orvtest::kDialogPollMs) Sleep(orvtest::kDialogPollMs);
}

class SettingsRoad : public orvtest::InstalledDriverRoad {};

// isisscan --dialog settings --then-scan at 300 dpi: the stack's lists with
// no suffix left; 200 dpi and OK make the batch that follows 200 dpi, 200
// dpi and Cancel leave it at 300. A two-inch window (600 pixels at 300 dpi)
// shows the resolution in its width as a whole page does, at a twentieth of
// the bytes.
TEST_F(SettingsRoad, TheDialogsChoiceReachesTheNextBatch) {
    struct Case {
        int button;
        const char* said;
        const char* shot;
    } cases[] = {{IDOK, "dialog settings: OK", "road_settings_dialog"}, {IDCANCEL, "dialog settings: cancelled", nullptr}};
    unsigned widths[2] = {};
    for (int n = 0; n < 2; ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.said);
        const std::string folder = TempPath(n == 0 ? "settings-road-ok" : "settings-road-cancel");
        CreateDirectoryA(folder.c_str(), nullptr);
        orvtest::IsisScanInBackground run("--driver PLT470 --resolution 300 --area 0,0,600,600 --dialog settings "
                                          "--then-scan --pages 1 --out \"" + folder + "\"",
                                          "settings-road-isisscan.txt");
        ASSERT_TRUE(run.started());
        std::vector<std::string> sources, resolutions;
        bool chosen = false;
        std::vector<std::pair<LRESULT, LRESULT>> toneRanges;  // of the enabled sliders
        if (HWND dialog = WaitMainDialog(3 * orvtest::kDialogWaitMs)) {
            sources = ListItems(dialog, kSourceList);
            resolutions = ListItems(dialog, kResolutionList);
            for (int id : kToneSliders) {
                HWND slider = GetDlgItem(dialog, id);
                if (slider && IsWindowEnabled(slider))
                    toneRanges.emplace_back(SendMessageA(slider, TBM_GETRANGEMIN, 0, 0),
                                            SendMessageA(slider, TBM_GETRANGEMAX, 0, 0));
            }
            ExpectNoSuffixes(dialog);
            chosen = Choose(dialog, kResolutionList, "200 dpi");
            DialogDriver d(orvtest::kDialogWaitMs, orvtest::kAnyProcess);
            if (c.shot) d.Screenshot(dialog, c.shot);
            d.Click(dialog, c.button);
        }
        EXPECT_TRUE(run.Wait());
        EXPECT_FALSE(sources.empty());
        EXPECT_TRUE(chosen) << "200 dpi offered";
        // The stack's brightness and contrast ranges reach the sliders (a
        // minimum of 0 shows as 1).
        EXPECT_EQ((std::vector<std::pair<LRESULT, LRESULT>>{{1, 255}, {1, 255}}), toneRanges);
        EXPECT_NE(resolutions.end(), std::find(resolutions.begin(), resolutions.end(), "300 dpi"));
        EXPECT_EQ(0u, run.result().exitCode) << orvtest::Describe(run.result());
        EXPECT_NE(std::string::npos, run.result().output.find(c.said)) << run.result().output;
        widths[n] = PageWidth(run.result().output);
        EXPECT_NE(0u, widths[n]) << run.result().output;
    }
    // The same page at 200 and at 300 dpi: two thirds of the width.
    EXPECT_NEAR(widths[0] * 3.0, widths[1] * 2.0, 6.0) << widths[0] << " at 200 dpi, " << widths[1] << " at 300";
}

// The host scanner pulled out while the dialog is open: the core's notice
// (0x8001) turns the dialog to the new name with its lists disabled; back
// again, the caption and the source list come back.
TEST_F(SettingsRoad, UnplugRefreshesTheOpenDialog) {
    orvtest::RegistryKeyGuard hostKey(kHostClassKey);
    LoadDriver();
    ASSERT_FALSE(HasFatalFailure());
    std::string before, unplugged, back;
    std::vector<std::string> sourcesBefore, sourcesBack;
    bool enabledBefore = false, enabledUnplugged = true, enabledBack = false;
    int32_t answer = 0;
    DialogDriver driver;
    driver.Drive([&] { answer = Send(PIX_DRV_SET_DIALOG, 0, 0); },
                 [&](DialogDriver& d) {
                     HWND dialog = WaitMainDialog(d.waitMs());
                     if (!dialog) return;
                     before = DialogDriver::Text(dialog);
                     sourcesBefore = ListItems(dialog, kSourceList);
                     enabledBefore = IsWindowEnabled(GetDlgItem(dialog, kSourceList)) != FALSE;
                     d.Screenshot(dialog, "road_settings_before_unplug");
                     auto waitCaption = [&](const std::string& old) {
                         WaitFor([&] { return DialogDriver::Text(dialog) != old; }, d.waitMs());
                         return DialogDriver::Text(dialog);
                     };
                     auto listEnabled = [&] { return IsWindowEnabled(GetDlgItem(dialog, kSourceList)) != FALSE; };
                     orvtest::PlugHost(false);
                     unplugged = waitCaption(before);
                     WaitFor([&] { return !listEnabled(); }, d.waitMs());  // the refresh after the caption
                     enabledUnplugged = listEnabled();
                     d.Screenshot(dialog, "road_settings_after_unplug");
                     orvtest::PlugHost(true);
                     back = waitCaption(unplugged);
                     WaitFor([&] { return listEnabled() && ListItems(dialog, kSourceList) == sourcesBefore; },
                             d.waitMs());
                     sourcesBack = ListItems(dialog, kSourceList);
                     enabledBack = listEnabled();
                     d.Click(dialog, IDCANCEL);
                 });
    // The core's code, or composed with the driver's id in the low word.
    const int32_t code = answer < -0xFFFF ? (answer >> 16) : answer;
    EXPECT_EQ(kCancelled, code) << answer;
    // The caption is the core's full name at each step (in this process the
    // core may have none before its first device change).
    EXPECT_NE(before, unplugged) << "the caption follows the scanner's name";
    EXPECT_NE(unplugged, back);
    EXPECT_NE(std::string::npos, back.find("w/flatbed")) << back;
    EXPECT_TRUE(enabledBefore);
    EXPECT_FALSE(enabledUnplugged) << "no host scanner: the settings wait";
    EXPECT_TRUE(enabledBack);
    EXPECT_FALSE(sourcesBefore.empty());
    EXPECT_EQ(sourcesBefore, sourcesBack);
}

// The simulated unit (the flatbed) unplugged under the open dialog: the
// core's notice brings the source list down to the main scanner alone and
// the caption to the name without the flatbed; plugged in again, both come
// back.
TEST_F(SettingsRoad, UnpluggingTheUnitChangesTheSourceList) {
    orvtest::RegistryKeyGuard unitKey(orvtest::kUnitClassKey);
    LoadDriver();
    ASSERT_FALSE(HasFatalFailure());
    std::string before, unplugged, back;
    std::vector<std::string> sourcesBefore, sourcesUnplugged, sourcesBack;
    DialogDriver driver;
    driver.Drive([&] { Send(PIX_DRV_SET_DIALOG, 0, 0); },
                 [&](DialogDriver& d) {
                     HWND dialog = WaitMainDialog(d.waitMs());
                     if (!dialog) return;
                     // The caption changes, then the source list is refreshed to `sources`.
                     auto waitCaption = [&](const std::string& old, const std::vector<std::string>& sources) {
                         WaitFor([&] { return DialogDriver::Text(dialog) != old; }, d.waitMs());
                         WaitFor([&] { return ListItems(dialog, kSourceList) == sources; }, d.waitMs());
                         return DialogDriver::Text(dialog);
                     };
                     before = DialogDriver::Text(dialog);
                     sourcesBefore = ListItems(dialog, kSourceList);
                     EXPECT_TRUE(m_unit.unplug());
                     orvtest::DeleteHklmValue(orvtest::kUnitClassKey, "DriverDesc");
                     orvtest::TellMonitor();
                     unplugged = waitCaption(before, {"Main Scanner"});
                     sourcesUnplugged = ListItems(dialog, kSourceList);
                     d.Screenshot(dialog, "road_settings_unit_unplugged");
                     EXPECT_TRUE(m_unit.replug());
                     orvtest::SetHklmString(orvtest::kUnitClassKey, "DriverDesc", "NORVI PLT-470 USB");
                     orvtest::TellMonitor();
                     back = waitCaption(unplugged, sourcesBefore);
                     sourcesBack = ListItems(dialog, kSourceList);
                     d.Click(dialog, IDCANCEL);
                 });
    EXPECT_EQ(3u, sourcesBefore.size());
    EXPECT_EQ(std::vector<std::string>{"Main Scanner"}, sourcesUnplugged) << unplugged;
    EXPECT_NE(before, unplugged);
    EXPECT_EQ(sourcesBefore, sourcesBack);
    EXPECT_NE(std::string::npos, back.find("w/flatbed")) << back;
}

// 0x125 from an application that pumps its own messages: the modeless dialog
// goes into field 0 of the caller's record; its OK calls the record's confirm
// and the window stays until the driver ends.
struct ExtendedRecord {
    UINT32 dialogWindow;
    UINT32 setupOnly;
    UINT32 options;
    int(WINAPI* confirm)(void* record);
    int(WINAPI* cancel)(void* record);
};
int g_confirms = 0;
int g_cancels = 0;
int WINAPI OnConfirm(void*) { return ++g_confirms, 0; }
int WINAPI OnCancel(void*) { return ++g_cancels, 0; }

TEST_F(SettingsRoad, ExtendedDialogThroughTheRuntime) {
    LoadDriver();
    ASSERT_FALSE(HasFatalFailure());
    ExtendedRecord record{0, 0, 0, OnConfirm, OnCancel};
    ASSERT_EQ(0, Send(PIX_DRV_EXTENDED_DIALOG, 0, orvtest::Ptr(&record)));
    HWND dialog = reinterpret_cast<HWND>(static_cast<UINT_PTR>(record.dialogWindow));
    ASSERT_TRUE(IsWindow(dialog));
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_EQ("Scan", DialogDriver::Text(GetDlgItem(dialog, IDOK)));
    const DWORD end = GetTickCount() + 500;
    for (MSG msg; static_cast<LONG>(end - GetTickCount()) > 0; Sleep(10))
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    DialogDriver d;
    d.Screenshot(dialog, "road_settings_modeless");
    SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(1, g_confirms);
    EXPECT_EQ(0, g_cancels);
    EXPECT_TRUE(IsWindow(dialog)) << "the window stays after OK";
    EndDriver();
    EXPECT_FALSE(IsWindow(dialog)) << "gone with the driver";
}

}  // namespace
