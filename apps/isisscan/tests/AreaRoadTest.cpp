// The scan area dialog on the installed stack: isisscan asks PLT470.pxn for
// the area dialog (0x124 with 0x4 and 0x8), magpie.dll shows UI.dll's dialog
// as a real window, and the area typed there sizes the page scanned after it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include "DialogDriver.h"
#include "InstalledDriverRoad.h"
#include "ProgramRun.h"
#include "RoadPlaces.h"

namespace {

using orvtest::DialogDriver;
using orvtest::TempPath;

constexpr const char* kCaption = "Scan Area";
constexpr int kWidthEdit = 5037, kLengthEdit = 5039, kUnitList = 5043;

// "page 1: W x L" of isisscan's progress line.
bool PageSize(const std::string& output, unsigned* width, unsigned* length) {
    const size_t at = output.find("page 1: ");
    return at != std::string::npos && std::sscanf(output.c_str() + at, "page 1: %u x %u", width, length) == 2;
}

// A user's typing into an edit of another process, then the focus moved on.
void Type(HWND dialog, int id, const char* text) {
    HWND edit = GetDlgItem(dialog, id);
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDOK)), TRUE);
}

void Drawn(HWND dialog) {
    SendMessageA(dialog, WM_NULL, 0, 0);
    Sleep(1500);
    SendMessageA(dialog, WM_NULL, 0, 0);
}

class AreaRoad : public orvtest::InstalledDriverRoad {};

// isisscan --dialog area --dialog-flags 0xC --then-scan at 300 dpi: pixels
// chosen, 1200 by 1200 typed, OK; the page that follows is 1200 by 1200.
TEST_F(AreaRoad, TheAreaTypedSizesTheNextPage) {
    const std::string folder = TempPath("area-road");
    CreateDirectoryA(folder.c_str(), nullptr);
    orvtest::IsisScanInBackground run("--driver PLT470 --resolution 300 --mode gray --dialog area --dialog-flags 0xC "
                                      "--then-scan --pages 1 --out \"" + folder + "\"",
                                      "area-road-isisscan.txt");
    ASSERT_TRUE(run.started());
    std::string width, length;
    {
        DialogDriver d(3 * orvtest::kDialogWaitMs, orvtest::kAnyProcess);
        if (HWND dialog = d.WaitWindow(kCaption, "#32770")) {
            HWND unit = GetDlgItem(dialog, kUnitList);
            SendMessageA(unit, CB_SETCURSEL, 0, 0);  // "Pixels"
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kUnitList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(unit));
            Type(dialog, kWidthEdit, "1200");
            Type(dialog, kLengthEdit, "1200");
            width = DialogDriver::Text(GetDlgItem(dialog, kWidthEdit));
            length = DialogDriver::Text(GetDlgItem(dialog, kLengthEdit));
            Drawn(dialog);
            d.Screenshot(dialog, "road_area_dialog");
            d.Click(dialog, IDOK);
        }
    }
    EXPECT_TRUE(run.Wait());
    EXPECT_EQ("1200", width);
    EXPECT_EQ("1200", length);
    EXPECT_EQ(0u, run.result().exitCode) << orvtest::Describe(run.result());
    EXPECT_NE(std::string::npos, run.result().output.find("dialog area: OK")) << run.result().output;
    unsigned w = 0, l = 0;
    ASSERT_TRUE(PageSize(run.result().output, &w, &l)) << run.result().output;
    EXPECT_EQ(1200u, w);
    EXPECT_EQ(1200u, l);
}

}  // namespace
