// The scan area dialog on the installed stack: isisscan asks PLT470.pxn for
// the area dialog (0x124 with 0x4 and 0x8), magpie.dll shows UI.dll's dialog
// as a real window, the area typed there sizes the page scanned after it;
// and a page scanned from the simulated unit shows in the dialog's preview
// (handed to its image view, the only way a page reaches it).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "AreaDialog.h"
#include "DialogDriver.h"
#include "InstalledDriverRoad.h"
#include "ProgramRun.h"
#include "RoadFiles.h"
#include "RoadPlaces.h"
#include "ScriptedDriver.h"
#include "UICtrl.h"
#include "orv/IsisTags.h"

namespace {

using namespace orv::isis;
using orvtest::DialogDriver;
using orvtest::TempPath;

constexpr const char* kCaption = "Scan Area";
constexpr int kWidthEdit = 5037, kLengthEdit = 5039, kUnitList = 5043, kPicture = 5045;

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

// The whole glass scanned at 100 dpi in gray through the installed stack,
// then shown by the preview of an area dialog (over a scripted driver whose
// maximum is that glass): the page's own pixels are under the area.
TEST_F(AreaRoad, AScannedPageShowsInThePreview) {
    const std::string folder = TempPath("area-road-page");
    CreateDirectoryA(folder.c_str(), nullptr);
    DeleteFileA((folder + "\\page0001.tif").c_str());
    orvtest::IsisScanInBackground scan(
        "--driver PLT470 --resolution 100 --mode gray --area 0,0,864,1169 --pages 1 --out \"" + folder + "\"",
        "area-road-page.txt");
    ASSERT_TRUE(scan.Wait());
    ASSERT_EQ(0u, scan.result().exitCode) << orvtest::Describe(scan.result());
    const orvtest::Tiff page = orvtest::ReadTiff(folder + "\\page0001.tif");
    ASSERT_TRUE(page.ok);
    const uint32_t width = page.Field(256), length = page.Field(257);
    ASSERT_EQ(8u, page.Field(258));
    ASSERT_EQ(1u, page.Field(259)) << "uncompressed";
    ASSERT_GE(page.Field(279), width * length);

    orvtest::ScriptedDriver driver;
    driver.SetInformationLong(orv::ORV_INFO_FEEDER_CONNECTED, 1);
    driver.SetInformationLong(orv::ORV_INFO_LANGUAGE_ID, 1033);
    driver.SetRational(TAG_XRESOLUTION, {100, 1});
    driver.SetRational(TAG_YRESOLUTION, {100, 1});
    driver.SetRange(TAG_IMAGEWIDTH, 1, static_cast<LONG>(width));
    driver.SetRange(TAG_IMAGELENGTH, 1, static_cast<LONG>(length));
    driver.SetLong(TAG_XPOSITION, 100);
    driver.SetLong(TAG_YPOSITION, 100);
    driver.SetLong(TAG_IMAGEWIDTH, 500);
    driver.SetLong(TAG_IMAGELENGTH, 700);
    driver.SetAsciiChoices(TAG_PAGESIZE, {"A4"});
    driver.SetAscii(TAG_PAGESIZE, "A4");
    auto* ui = new orv::ui::COrvUICtrl();
    ASSERT_EQ(0, ui->Init(&driver));
    int pagePixels = 0;
    {
        orv::ui::CAreaDialog dialog(ui);
        dialog.info().Attach(ui);
        dialog.SetFlags(0x8);
        orv::ui::ImageInfo image;
        image.lpImage = page.Strip();
        image.width = static_cast<LONG>(width);
        image.length = static_cast<LONG>(length);
        image.bytesPerLine = static_cast<LONG>(width);
        image.bitsPerSample = 8;
        image.samplesPerPixel = 1;
        dialog.PreviewView().OpenImageForTest(image);
        DialogDriver d;
        d.Drive([&] { dialog.RunModal(nullptr); },
                [&](DialogDriver& dd) {
                    HWND shown = dd.WaitWindow(kCaption, "#32770");
                    if (!shown) return;
                    Drawn(shown);
                    HWND picture = GetDlgItem(shown, kPicture);
                    RECT client{};
                    GetClientRect(picture, &client);
                    HDC dc = GetDC(picture);
                    // Pixels that are neither the field's gray nor the area's green: the page.
                    for (int y = 4; y < client.bottom - 4; y += 3)
                        for (int x = 4; x < client.right - 4; x += 3) {
                            const COLORREF c = GetPixel(dc, x, y);
                            if (c != RGB(128, 128, 128) && c != RGB(0, 255, 0) && GetRValue(c) == GetBValue(c))
                                ++pagePixels;
                        }
                    ReleaseDC(picture, dc);
                    dd.Screenshot(shown, "road_area_preview_scanned_page");
                    dd.Click(shown, IDCANCEL);
                });
    }
    ui->Release();
    EXPECT_GT(pagePixels, 100) << "the scanned page under the area";
}

}  // namespace
