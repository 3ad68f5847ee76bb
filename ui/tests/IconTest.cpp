// The slider icons and the drawing wrappers, in this program (the icon list
// is the program's own copy of the library's static list): pictures read
// from the screen, the list while the main dialog lives and after, a missing
// item, and a CS_OWNDC window's stock objects after a COrvDC.
#include <gtest/gtest.h>

#include <windows.h>

#include "DrawIcon.h"
#include "IconGeometry.h"
#include "OrvDC.h"
#include "UICtrl.h"
#include "UiDialogFixture.h"

namespace {

using namespace uitest;
using namespace orv::ui;
using orvtest::DialogDriver;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kLightGrey = RGB(192, 192, 192);

// A top-level window with one frame item `id` of `width` x `height` pixels.
class Host {
public:
    Host(int id, int width, int height) {
        window = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "", WS_POPUP | WS_VISIBLE, 40, 40, width + 20,
                                 height + 20, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        item = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_BLACKFRAME, 10, 10, width, height, window,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
    }
    ~Host() { DestroyWindow(window); }
    // A pixel of the icon's window, read from the screen after it painted.
    // Under load the X server can show the paint late: the pixel is read
    // again (painted again), for a bounded time, until it is `expected`; the
    // last reading is returned either way.
    COLORREF Pixel(HWND icon, int x, int y, COLORREF expected) const {
        POINT p{x, y};
        ClientToScreen(icon, &p);
        COLORREF c = CLR_INVALID;
        const DWORD start = GetTickCount();
        for (;;) {
            HDC screen = GetDC(nullptr);
            c = GetPixel(screen, p.x, p.y);
            ReleaseDC(nullptr, screen);
            if (c == expected || GetTickCount() - start > 5000) return c;
            Paint(icon);
        }
    }
    static void Paint(HWND icon) {
        InvalidateRect(icon, nullptr, TRUE);
        UpdateWindow(icon);
        Pump(300);
    }
    HWND window = nullptr;
    HWND item = nullptr;
};

// Deletion seen from outside.
class ProbeIcon : public CDrawIconBright {
public:
    explicit ProbeIcon(bool* deleted) : m_deleted(deleted) {}
    ~ProbeIcon() override { *m_deleted = true; }

private:
    bool* m_deleted;
};

// The bright sun in a 21 x 19 window: a = 20, s = 19, c = 9, e = 19,
// g = f = 3, the centre disc from (5, 5) to (14, 14).
TEST(SliderIcons, BrightSunFromTheScreen) {
    Host host(5028, 21, 19);
    auto* icon = new CDrawIconBright;
    ASSERT_EQ(1, icon->Attach(host.window, 5028));
    HWND window = icon->window();
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(21, client.right);
    EXPECT_EQ(19, client.bottom);
    Host::Paint(window);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const struct {
        int x, y;
        COLORREF colour;
        const char* what;
    } pixels[] = {
        {9, 0, kBlack, "top ray from (9, 0)"},       {9, 2, kBlack, "top ray's last pixel"},
        {9, 3, face, "top ray ends before (9, 3)"},  {9, 18, kBlack, "bottom ray from (9, 18)"},
        {0, 9, kBlack, "left ray from (0, 9)"},      {18, 9, kBlack, "right ray from (18, 9)"},
        {3, 3, kBlack, "diagonal from (3, 3)"},      {15, 3, kBlack, "diagonal from (15, 3)"},
        {9, 9, kWhite, "centre disc, white"},        {0, 0, face, "face in the corner"},
        {20, 18, face, "face in the far corner"},    {2, 17, face, "face between rays"},
    };
    for (const auto& p : pixels) EXPECT_EQ(p.colour, host.Pixel(window, p.x, p.y, p.colour)) << p.what;
    DestroyWindow(host.window);
    host.window = nullptr;
    EXPECT_EQ(0, DrawIconList().Count());
}

// The discs: filled on one side of x = o + (d + 1) / 2 only.
TEST(SliderIcons, DiscsSplitAtTheRoundedUpHalf) {
    const DiscGeometry g = MakeDisc(40, 40);  // d = 30, o = 5, split 20
    ASSERT_EQ(20, g.split);
    const int centre = g.offset + g.size / 2;
    for (bool high : {true, false}) {
        Host host(high ? 5030 : 5029, 40, 40);
        CDrawIcon* icon = high ? static_cast<CDrawIcon*>(new CDrawIconContrastHigh) : new CDrawIconContrastLow;
        ASSERT_EQ(1, icon->Attach(host.window, high ? 5030 : 5029));
        HWND window = icon->window();
        Host::Paint(window);
        const COLORREF filled = high ? kBlack : kGrey, open = high ? kWhite : kLightGrey;
        EXPECT_EQ(filled, host.Pixel(window, g.split + 3, centre, filled)) << high;
        EXPECT_EQ(open, host.Pixel(window, g.split - 4, centre, open)) << high;
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        EXPECT_EQ(face, host.Pixel(window, 1, 1, face)) << high;
        EXPECT_EQ(kBlack, host.Pixel(window, g.offset, centre, kBlack)) << "outline " << high;
    }
}

// The main dialog's four icons are listed while it lives and gone after; a
// missing item makes Attach answer 0 and the icon delete itself.
TEST(SliderIcons, ListedWhileTheMainDialogLives) {
    orvtest::ScriptedDriver driver;
    ScriptFlatbed(driver);
    auto* ui = new COrvUICtrl();
    ASSERT_EQ(0, ui->Init(&driver));
    Recorded recorded;
    orv::ORVUISHOWPARAM block = Block(&recorded, 0, 0);
    ASSERT_EQ(0, ui->ShowUI(&block));
    HWND dialog = reinterpret_cast<HWND>(static_cast<UINT_PTR>(block.dialog_window));
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(4, DrawIconList().Count());
    for (int id : {5027, 5028, 5029, 5030}) {
        HWND child = GetWindow(GetDlgItem(dialog, id), GW_CHILD);
        ASSERT_NE(nullptr, child) << id;
        CDrawIcon* icon = DrawIconList().FindIcon(child);
        ASSERT_NE(nullptr, icon) << id;
        EXPECT_EQ(id, icon->item());
    }
    bool deleted = false;
    EXPECT_EQ(0, (new ProbeIcon(&deleted))->Attach(dialog, 4999));
    EXPECT_TRUE(deleted);
    EXPECT_EQ(4, DrawIconList().Count());
    DestroyWindow(dialog);
    EXPECT_EQ(0, DrawIconList().Count());
    EXPECT_TRUE(DrawIconList().IsEmpty());
    ui->Release();
}

// A window with its own device context keeps its stock pen and brush after
// a COrvDC drew with others, whichever goes first; the wrappers' objects are deleted.
TEST(DrawingWrappers, OwnDcKeepsItsStockObjects) {
    WNDCLASSA wc{};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "OrvOwnDcTest";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "OrvOwnDcTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    ASSERT_NE(nullptr, window);
    HGDIOBJ penHandle = nullptr, brushHandle = nullptr;
    {
        COrvDC dc(window);
        COrvPen pen(PS_SOLID, 3, RGB(255, 0, 0));
        COrvBrush brush(BS_SOLID, RGB(0, 255, 0), 0);
        dc.SelectBoth(&pen, &brush);
        dc.FillFace(RECT{0, 0, 10, 10}, RGB(1, 2, 3));  // selects and deletes its own pair
        dc.SelectBoth(&pen, &brush);
        Rectangle(dc.dc(), 5, 5, 20, 20);
        penHandle = pen.handle();
        brushHandle = brush.handle();
    }  // the wrappers go first
    HDC own = GetDC(window);
    EXPECT_EQ(GetStockObject(BLACK_PEN), GetCurrentObject(own, OBJ_PEN));
    EXPECT_EQ(GetStockObject(WHITE_BRUSH), GetCurrentObject(own, OBJ_BRUSH));
    ReleaseDC(window, own);
    EXPECT_EQ(0u, GetObjectType(penHandle));
    EXPECT_EQ(0u, GetObjectType(brushHandle));
    {
        COrvPen pen(PS_DASH, 1, RGB(0, 0, 255));
        COrvBrush hollow(BS_NULL, 0, 0);
        COrvDC dc(window);
        dc.SelectBoth(&pen, &hollow);
        Ellipse(dc.dc(), 0, 0, 30, 30);
    }  // the device context goes first
    own = GetDC(window);
    EXPECT_EQ(GetStockObject(BLACK_PEN), GetCurrentObject(own, OBJ_PEN));
    EXPECT_EQ(GetStockObject(WHITE_BRUSH), GetCurrentObject(own, OBJ_BRUSH));
    ReleaseDC(window, own);
    DestroyWindow(window);
}

// The icons on the main dialog of UI.dll, for the eye.
class MainDialogIcons : public UiDialogTest {};

TEST_F(MainDialogIcons, Screenshot) {
    bool children = true;
    Run(Block(&recorded, 1, 1), [&](DialogDriver& d, HWND dialog) {
        for (int id : {5027, 5028, 5029, 5030}) children = children && GetWindow(GetDlgItem(dialog, id), GW_CHILD);
        d.Screenshot(dialog, "ui_main_icons");
        d.Click(dialog, IDCANCEL);
    });
    EXPECT_TRUE(children);
}

}  // namespace
