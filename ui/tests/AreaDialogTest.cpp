// The scan area dialog through UI.dll's ShowAreaUI, as real windows under
// Xvfb: the area information's reads of the driver, typed values in each
// unit, OK and Cancel, the dialog without the preview, the preview on
// screen (its colours, handles and rulers) with drags by posted mouse
// messages that the edits follow, and the preview laid out again, left to
// right and right to left.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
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
using orvtest::DialogDriver;
using orvtest::ScriptedDriver;
using Lines = std::vector<std::string>;

constexpr const char* kCaption = "Scan Area";
constexpr int kLeftEdit = 5035, kTopEdit = 5036, kWidthEdit = 5037, kLengthEdit = 5039;
constexpr int kUnitList = 5043, kPageSizeList = 5007;
constexpr int kContainer = 5041, kPicture = 5045, kTopRuler = 5046, kLeftRuler = 5047;
constexpr COLORREF kGreen = RGB(0, 255, 0), kGray = RGB(128, 128, 128);

// The user types `text` into an edit and leaves it: the text set, the focus
// put on the edit and then moved on (the dialog's own WM_NEXTDLGCTL, so that
// the edit hears WM_KILLFOCUS on the dialog's thread).
void Type(HWND dialog, int id, const std::string& text) {
    HWND edit = GetDlgItem(dialog, id);
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDOK)), TRUE);
}

COLORREF Pixel(HWND window, int x, int y) {
    HDC dc = GetDC(window);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return c;
}

SIZE ClientSize(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return {r.right, r.bottom};
}

// Posted as a user's mouse would send them, with time for the dialog to draw.
void Mouse(HWND window, UINT message, int x, int y) {
    PostMessageA(window, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
}
void Settle(HWND dialog) {
    // A message sent after the posted ones returns once they have run.
    SendMessageA(dialog, WM_NULL, 0, 0);
    Sleep(100);
    SendMessageA(dialog, WM_NULL, 0, 0);
}
// A dialog just shown paints a while later under emulation: what a test reads
// of it waits for it. The whole dialog is painted now, on its own thread
// (RDW_UPDATENOW sends the paints and returns once they ran; the dialog and
// its preview paint only from WM_PAINT, nothing is deferred).
void Drawn(HWND dialog) {
    Settle(dialog);
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Settle(dialog);
}

// The page sizes of the fixture, in pixels at 300 dpi.
struct PageSize {
    const char* name;
    LONG width, length;
};
const PageSize kPageSizes[] = {{"Letter", 2550, 3300}, {"Legal", 2550, 4200}, {"Double Letter", 3300, 5100}};

class AreaDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptFlatbed(driver);
        // A glass of 11 by 17 inches at 300 dpi; Letter (8.5 by 11 inches)
        // placed 1 inch from the left and 2 from the top; pixels.
        driver.SetAsciiChoices(TAG_PAGESIZE, {"Letter", "Legal", "Double Letter"});
        driver.SetAscii(TAG_PAGESIZE, "Letter");
        driver.SetRange(TAG_IMAGEWIDTH, 1, 3300);
        driver.SetRange(TAG_IMAGELENGTH, 1, 5100);
        PlaceLetter();
        driver.SetLong(TAG_RESUNIT, 0);
        ui = CreateUi();
        ASSERT_NE(nullptr, ui);
        ASSERT_EQ(0, ui->Init(&driver));
        ASSERT_EQ(S_OK, ui->QueryInterface(orv::IID_IOrvUICtrlEx, reinterpret_cast<void**>(&area)));
        ClearLog();
    }
    void TearDown() override {
        if (area) area->Release();
        if (ui) ui->Release();
    }

    void PlaceLetter() {
        driver.SetAscii(TAG_PAGESIZE, "Letter");
        driver.SetLong(TAG_XPOSITION, 300);
        driver.SetLong(TAG_YPOSITION, 600);
        driver.SetLong(TAG_IMAGEWIDTH, 2550);
        driver.SetLong(TAG_IMAGELENGTH, 3300);
    }

    // A page size chosen puts an area of that size at the glass's corner.
    void FollowPageSizes() {
        driver.OnMessage(PIX_TAG_SET_ASCII, [this](LONG p1, LONG p2) {
            if ((p1 & 0xFFFF) != TAG_PAGESIZE) return 0;
            const std::string name = reinterpret_cast<const char*>(p2);
            for (const PageSize& size : kPageSizes) {
                if (name != size.name) continue;
                driver.SetAscii(TAG_PAGESIZE, size.name);
                driver.SetLong(TAG_XPOSITION, 0);
                driver.SetLong(TAG_YPOSITION, 0);
                driver.SetLong(TAG_IMAGEWIDTH, size.width);
                driver.SetLong(TAG_IMAGELENGTH, size.length);
            }
            return 0;
        });
    }

    int Run(LONG flags, const std::function<void(DialogDriver&, HWND)>& script) {
        DialogDriver d;
        int answer = 12345;
        d.Drive([&] { answer = area->ShowAreaUI(nullptr, flags); },
                [&](DialogDriver& dd) {
                    if (HWND dialog = dd.WaitWindow(kCaption, "#32770")) script(dd, dialog);
                });
        return answer;
    }

    ScriptedDriver driver;
    orv::IOrvUICtrl* ui = nullptr;
    orv::IOrvUICtrlEx* area = nullptr;
};

// ShowAreaUI reads the resolutions, then the area with the left and top
// edges at 0 for the maximum, before the dialog's transaction opens; Cancel
// rolls back and writes no area; -4526 only with flag 0x4.
TEST_F(AreaDialog, LoadsTheAreaThenCancelWritesNothing) {
    for (LONG flags : {0x4L, 0x0L}) {
        SCOPED_TRACE(flags);
        driver.ClearRecord();
        ClearLog();
        const int answer = Run(flags, [](DialogDriver& d, HWND dialog) { d.Click(dialog, IDCANCEL); });
        EXPECT_EQ(flags ? kCancelled : 0, answer);
        const Lines record = driver.Record();
        ASSERT_GE(record.size(), 13u);
        EXPECT_EQ((Lines{"GET_RATIONAL 282", "GET_RATIONAL 283", "GET_LONG 286", "GET_LONG 287", "SET_LONG 286=0",
                         "SET_LONG 287=0", "CHOICE_LONG 256[-2]", "CHOICE_LONG 257[-2]", "SET_LONG 286=300",
                         "SET_LONG 287=600", "GET_LONG 256", "GET_LONG 257", "SAVE_VALUE"}),
                  Lines(record.begin(), record.begin() + 13));
        const Lines after = After(driver.Writes(), "SAVE_VALUE");
        EXPECT_EQ((Lines{"RESTORE_VALUE"}), after) << "Cancel: the roll-back only";
        EXPECT_TRUE(InOrder(UiLines(), {"[UI]AREADIALOG", "[UI]Cancel button", "[UI]Cancel button end",
                                        "[UI]AREADIALOG END"}));
    }
}

// What the edits show in each unit, what a typed value becomes, and OK: the
// commit, then the area's four tags in their order. Tags the area does not
// hold (the unit, the automatic size) reach the driver.
TEST_F(AreaDialog, TypedValuesReachTheDriverAtOk) {
    struct Case {
        const char* what;
        LONG unit;
        int edit;
        const char* typed;
        Lines shown;  // left, top, width, length before typing
        Lines written;
    } cases[] = {
        {"pixels", 0, kWidthEdit, "1200", {"300", "600", "2550", "3300"},
         {"SET_LONG 286=300", "SET_LONG 287=600", "SET_LONG 256=1200", "SET_LONG 257=3300"}},
        {"inches", 1, kLeftEdit, "2", {"1.0000\"", "2.0000\"", "8.5000\"", "11.0000\""},
         {"SET_LONG 286=600", "SET_LONG 287=600", "SET_LONG 256=2550", "SET_LONG 257=3300"}},
        {"centimetres: 1 cm is 118 pixels", 2, kTopEdit, "1", {"2.54cm", "5.08cm", "21.59cm", "27.94cm"},
         {"SET_LONG 286=300", "SET_LONG 287=118", "SET_LONG 256=2550", "SET_LONG 257=3300"}},
        {"a width past the maximum ends on it", 0, kWidthEdit, "9000", {"300", "600", "2550", "3300"},
         {"SET_LONG 286=300", "SET_LONG 287=600", "SET_LONG 256=3000", "SET_LONG 257=3300"}},
        {"a negative width is ignored", 0, kWidthEdit, "-5", {"300", "600", "2550", "3300"},
         {"SET_LONG 286=300", "SET_LONG 287=600", "SET_LONG 256=2550", "SET_LONG 257=3300"}},
        {"pixels past 32 bits are ignored", 1, kWidthEdit, "9000000",
         {"1.0000\"", "2.0000\"", "8.5000\"", "11.0000\""},
         {"SET_LONG 286=300", "SET_LONG 287=600", "SET_LONG 256=2550", "SET_LONG 257=3300"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlaceLetter();
        driver.SetLong(TAG_RESUNIT, c.unit);
        driver.ClearRecord();
        Lines shown;
        const int answer = Run(0x4, [&](DialogDriver& d, HWND dialog) {
            for (int id : {kLeftEdit, kTopEdit, kWidthEdit, kLengthEdit})
                shown.push_back(DialogDriver::Text(GetDlgItem(dialog, id)));
            Type(dialog, c.edit, c.typed);
            d.Click(dialog, IDOK);
        });
        EXPECT_EQ(0, answer);
        EXPECT_EQ(c.shown, shown);
        const Lines writes = After(driver.Writes(), "SAVE_VALUE");
        Lines expected = {"FLUSH_VALUE"};
        expected.insert(expected.end(), c.written.begin(), c.written.end());
        EXPECT_EQ(expected, writes);
        const Lines record = driver.Record();
        EXPECT_NE(record.end(), std::find(record.begin(), record.end(), "GET_LONG 296")) << "the unit is the driver's";
        EXPECT_NE(record.end(), std::find(record.begin(), record.end(), "GET_LONG 1403"));
    }
    EXPECT_TRUE(InOrder(UiLines(), {"[UI]AREADIALOG", "[UI]OK button", "[UI]OK button end", "[UI]AREADIALOG END"}));
}

// A text left as shown is not written back, so a rounded one does not drift:
// 1000 pixels show as 3.3333 inches, and OK keeps 1000.
TEST_F(AreaDialog, UnchangedTextsDoNotDrift) {
    driver.SetLong(TAG_IMAGEWIDTH, 1000);
    driver.SetLong(TAG_RESUNIT, 1);
    std::string width;
    Run(0, [&](DialogDriver& d, HWND dialog) {
        width = DialogDriver::Text(GetDlgItem(dialog, kWidthEdit));
        Type(dialog, kWidthEdit, width);
        d.Click(dialog, IDOK);
    });
    EXPECT_EQ("3.3333\"", width);
    EXPECT_EQ(1000, driver.Long(TAG_IMAGEWIDTH));
}

// With automatic page size on, the edits are disabled and OK writes no area.
TEST_F(AreaDialog, AutomaticSizeDisablesTheEdits) {
    driver.SetLong(TAG_DETECTPAGESIZE, 1);
    bool anyEnabled = true;
    Run(0, [&](DialogDriver& d, HWND dialog) {
        anyEnabled = false;
        for (int id : {kLeftEdit, kTopEdit, kWidthEdit, kLengthEdit, kUnitList})
            anyEnabled = anyEnabled || IsWindowEnabled(GetDlgItem(dialog, id));
        d.Click(dialog, IDOK);
    });
    EXPECT_FALSE(anyEnabled);
    EXPECT_EQ((Lines{"FLUSH_VALUE"}), After(driver.Writes(), "SAVE_VALUE"));
}

// Without flag 0x8 the preview's windows are hidden and the dialog ends
// where the preview would begin; Help opens topic 102.
TEST_F(AreaDialog, WithoutPreviewTheDialogIsCutAtTheContainer) {
    bool previewVisible = true;
    LONG width = 0, containerLeft = 0;
    std::string pageSize;
    Run(0, [&](DialogDriver& d, HWND dialog) {
        previewVisible = false;
        for (int id : {kContainer, kPicture, kTopRuler, kLeftRuler})
            previewVisible = previewVisible || IsWindowVisible(GetDlgItem(dialog, id));
        RECT window{}, container{};
        GetWindowRect(dialog, &window);
        GetWindowRect(GetDlgItem(dialog, kContainer), &container);
        width = window.right - window.left;
        containerLeft = container.left - window.left;
        pageSize = DialogDriver::Text(GetDlgItem(dialog, kPageSizeList));
        Drawn(dialog);
        d.Screenshot(dialog, "ui_area_without_preview");
        SendMessageA(dialog, WM_COMMAND, 9, 0);
        d.Click(dialog, IDCANCEL);
    });
    EXPECT_FALSE(previewVisible);
    EXPECT_EQ(containerLeft, width);
    EXPECT_EQ("Letter", pageSize);
    HMODULE help = GetModuleHandleA("orvhelp.dll");
    ASSERT_NE(nullptr, help);
    auto calls = reinterpret_cast<orv::help::OrvHelpCallRecordFn>(
        reinterpret_cast<void*>(GetProcAddress(help, "OrvHelpCallRecord")));
    ASSERT_NE(nullptr, calls);
    EXPECT_NE(std::string::npos, std::string(calls()).find("OrvHelpA(PLT470.hlp, 1, 102)"));
    EXPECT_TRUE(InOrder(UiLines(), {"[UI]Help button", "[UI]Help button end"}));
}

// The preview: gray field, the green outline and handles, rulers with ticks;
// then drags by posted mouse messages, which the edits follow.
TEST_F(AreaDialog, PreviewShowsAndDragsTheArea) {
    struct Seen {
        COLORREF field = 0, outline = 0, handle = 0, inside = 0;
        bool topTicks = false, leftTicks = false;
        Lines afterMove, afterCorner, afterLeftHandle;
    } seen;
    const int answer = Run(0x4 | 0x8, [&](DialogDriver& d, HWND dialog) {
        HWND picture = GetDlgItem(dialog, kPicture);
        const SIZE client = ClientSize(picture);
        // The area 1..9.5 by 2..13 inches of 11 by 17, at the client's scale.
        const double px = client.cx / 11.0, py = client.cy / 17.0;
        Drawn(dialog);
        const int left = static_cast<int>(1 * px), top = static_cast<int>(2 * py);
        const int right = static_cast<int>(9.5 * px), bottom = static_cast<int>(13 * py);
        seen.field = Pixel(picture, client.cx - 10, client.cy - 10);
        seen.outline = Pixel(picture, left + 1, (top + bottom) / 2);
        seen.handle = Pixel(picture, left - 2, top - 2);
        seen.inside = Pixel(picture, (left + right) / 2, (top + bottom) / 2 + 12);
        for (int id : {kTopRuler, kLeftRuler}) {
            HWND ruler = GetDlgItem(dialog, id);
            const SIZE r = ClientSize(ruler);
            bool black = false;
            for (int i = 0; i < (id == kTopRuler ? r.cx : r.cy) && !black; ++i)
                black = id == kTopRuler ? Pixel(ruler, i, r.cy - 1) == RGB(0, 0, 0)
                                        : Pixel(ruler, r.cx - 1, i) == RGB(0, 0, 0);
            (id == kTopRuler ? seen.topTicks : seen.leftTicks) = black;
        }
        d.Screenshot(dialog, "ui_area_preview_pixels");
        const auto edits = [&] {
            Lines values;
            for (int id : {kLeftEdit, kTopEdit, kWidthEdit, kLengthEdit})
                values.push_back(DialogDriver::Text(GetDlgItem(dialog, id)));
            return values;
        };
        // The whole area dragged far to the right and down: it stops on the edges.
        const int cx = (left + right) / 2, cy = (top + bottom) / 2;
        Mouse(picture, WM_LBUTTONDOWN, cx, cy);
        Mouse(picture, WM_MOUSEMOVE, cx + 2000, cy + 2000);
        Mouse(picture, WM_LBUTTONUP, cx + 2000, cy + 2000);
        Settle(dialog);
        seen.afterMove = edits();
        d.Screenshot(dialog, "ui_area_preview_after_drag");
        // Now 2.5..11 by 6..17 inches: the top-left handle dragged to the glass's corner.
        const int hx = static_cast<int>(2.5 * px) + 2, hy = static_cast<int>(6 * py) + 2;
        Mouse(picture, WM_LBUTTONDOWN, hx, hy);
        Mouse(picture, WM_MOUSEMOVE, -40, -40);
        Mouse(picture, WM_LBUTTONUP, -40, -40);
        Settle(dialog);
        seen.afterCorner = edits();
        // The middle-left handle (now at x = 2) dragged beyond the right edge: no width.
        const int middle = static_cast<int>(8.5 * py);
        Mouse(picture, WM_LBUTTONDOWN, 2, middle);
        Mouse(picture, WM_MOUSEMOVE, client.cx + 50, middle);
        Mouse(picture, WM_LBUTTONUP, client.cx + 50, middle);
        Settle(dialog);
        seen.afterLeftHandle = edits();
        d.Click(dialog, IDOK);
    });
    EXPECT_EQ(0, answer);
    EXPECT_EQ(kGray, seen.field);
    EXPECT_EQ(kGreen, seen.outline);
    EXPECT_EQ(kGreen, seen.handle) << "a 10 by 10 handle around the outline's corner";
    EXPECT_EQ(kGray, seen.inside);
    EXPECT_TRUE(seen.topTicks);
    EXPECT_TRUE(seen.leftTicks);
    EXPECT_EQ((Lines{"750", "1800", "2550", "3300"}), seen.afterMove);
    EXPECT_EQ((Lines{"0", "0", "3300", "5100"}), seen.afterCorner);
    EXPECT_EQ((Lines{"3300", "0", "0", "5100"}), seen.afterLeftHandle);
    EXPECT_TRUE(InOrder(After(driver.Writes(), "SAVE_VALUE"),
                        {"FLUSH_VALUE", "SET_LONG 286=3300", "SET_LONG 287=0", "SET_LONG 256=0", "SET_LONG 257=5100"}));
}

// Inches and the page size changed in the dialog: the area is loaded again
// from the driver; the rulers measure the maximum.
TEST_F(AreaDialog, PreviewInInchesAndAPageSizeChange) {
    driver.SetLong(TAG_RESUNIT, 1);
    FollowPageSizes();
    Lines shown;
    Run(0x8, [&](DialogDriver& d, HWND dialog) {
        Drawn(dialog);
        d.Screenshot(dialog, "ui_area_preview_inches");
        EXPECT_TRUE(DialogDriver::Choose(dialog, kPageSizeList, "Legal"));
        Settle(dialog);
        for (int id : {kLeftEdit, kTopEdit, kWidthEdit, kLengthEdit})
            shown.push_back(DialogDriver::Text(GetDlgItem(dialog, id)));
        d.Click(dialog, IDCANCEL);
    });
    EXPECT_EQ((Lines{"0.0000\"", "0.0000\"", "8.5000\"", "14.0000\""}), shown);
}

// Failing reads: without a maximum the preview draws the field and its edge
// only and takes no drag; a resolution that cannot be read counts as 1 dpi.
TEST_F(AreaDialog, FailingReadsDoNotStopThePreview) {
    driver.Fail(PIX_CHOICE_GET_LONG, TAG_IMAGEWIDTH, -4400);
    driver.Fail(PIX_TAG_GET_RATIONAL, TAG_XRESOLUTION, -4400);
    COLORREF centre = 0;
    Lines before, after;
    Run(0x8, [&](DialogDriver& d, HWND dialog) {
        HWND picture = GetDlgItem(dialog, kPicture);
        const SIZE client = ClientSize(picture);
        Drawn(dialog);
        centre = Pixel(picture, client.cx / 2, client.cy / 2);
        before.push_back(DialogDriver::Text(GetDlgItem(dialog, kLeftEdit)));
        Mouse(picture, WM_LBUTTONDOWN, client.cx / 2, client.cy / 2);
        Mouse(picture, WM_MOUSEMOVE, client.cx / 2 + 30, client.cy / 2);
        Mouse(picture, WM_LBUTTONUP, client.cx / 2 + 30, client.cy / 2);
        Settle(dialog);
        after.push_back(DialogDriver::Text(GetDlgItem(dialog, kLeftEdit)));
        d.Screenshot(dialog, "ui_area_preview_no_maximum");
        d.Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(kGray, centre) << "no area outlined";
    EXPECT_EQ((Lines{"300"}), before) << "300 pixels at 1 dpi";
    EXPECT_EQ(before, after);
}

// Where the preview's picture and rulers lie on the screen.
struct PreviewPlace {
    RECT picture{}, left{}, top{};
};

PreviewPlace PlaceOfPreview(HWND dialog) {
    PreviewPlace place;
    GetWindowRect(GetDlgItem(dialog, kPicture), &place.picture);
    GetWindowRect(GetDlgItem(dialog, kLeftRuler), &place.left);
    GetWindowRect(GetDlgItem(dialog, kTopRuler), &place.top);
    return place;
}

std::vector<LONG> Edges(const PreviewPlace& p) {
    std::vector<LONG> edges;
    for (const RECT& r : {p.picture, p.left, p.top})
        for (LONG edge : {r.left, r.top, r.right, r.bottom}) edges.push_back(edge);
    return edges;
}

// The driver's language Arabic: the dialog is laid out right to left, and
// the preview, whose picture and rulers keep their own left-to-right drawing,
// is laid out as in English: the left ruler beside the picture on its left
// with the template's gap, the top ruler over it as wide as it. Each change
// that lays the dialog out again (a unit, a typed value, a page size, the
// unit back) leaves the preview where the first layout put it, in both
// directions (right to left, the picture once went off the dialog's left
// edge and the top ruler moved further left each time).
TEST_F(AreaDialog, ArabicIsRightToLeftAndStaysSoWhenLaidOutAgain) {
    FollowPageSizes();
    const LONG languages[2] = {0x409, 0x401};
    const char* const captures[2][2] = {{nullptr, "ui_area_laid_out_again"},
                                        {"ui_area_right_to_left", "ui_area_right_to_left_laid_out_again"}};
    LONG exStyle[2] = {};
    std::vector<PreviewPlace> places[2];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(languages[i]);
        driver.SetInformationLong(orv::ORV_INFO_LANGUAGE_ID, languages[i]);
        PlaceLetter();
        driver.SetLong(TAG_RESUNIT, 0);
        Run(0x8, [&](DialogDriver& d, HWND dialog) {
            exStyle[i] = GetWindowLongA(dialog, GWL_EXSTYLE);
            const auto note = [&] {
                Drawn(dialog);
                places[i].push_back(PlaceOfPreview(dialog));
            };
            note();
            if (captures[i][0]) d.Screenshot(dialog, captures[i][0]);
            EXPECT_TRUE(DialogDriver::Choose(dialog, kUnitList, "Inches"));
            note();
            Type(dialog, kWidthEdit, "6");
            note();
            EXPECT_TRUE(DialogDriver::Choose(dialog, kPageSizeList, "Legal"));
            note();
            EXPECT_TRUE(DialogDriver::Choose(dialog, kUnitList, "Pixels"));
            note();
            d.Screenshot(dialog, captures[i][1]);
            d.Click(dialog, IDCANCEL);
        });
        ASSERT_EQ(5u, places[i].size());
        for (size_t k = 1; k < places[i].size(); ++k)
            EXPECT_EQ(Edges(places[i][0]), Edges(places[i][k])) << "layout " << k + 1;
    }
    EXPECT_EQ(0, exStyle[0] & WS_EX_LAYOUTRTL);
    EXPECT_NE(0, exStyle[1] & WS_EX_LAYOUTRTL);
    // How the rulers lie against the picture on the screen, in pixels.
    const auto relations = [](const PreviewPlace& s) {
        return std::vector<LONG>{s.picture.left - s.left.right, s.left.top - s.picture.top,
                                 s.left.bottom - s.picture.bottom, s.top.left - s.picture.left,
                                 s.top.right - s.picture.right, s.picture.top - s.top.bottom};
    };
    EXPECT_GT(places[0][0].picture.left, places[0][0].left.right) << "a gap between the left ruler and the picture";
    EXPECT_EQ(relations(places[0][0]), relations(places[1][0]));
}

}  // namespace
