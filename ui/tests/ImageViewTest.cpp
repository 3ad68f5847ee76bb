// The image view in a real window: every call without an image answers 123
// (or 6 / 1168 for Draw, which looks only at the window and the bitmap) with
// its text; with a page opened by a view of the test's own, the zoom fits the
// window and the page reaches the window, in the byte order of its kind.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "ImageView.h"

namespace {

using orv::ui::CImageView;
using orv::ui::ImageInfo;

// A view that opens the pages it is given, as one that reads pages would.
class PageView : public CImageView {
public:
    void Open(const ImageInfo& page, int state = orv::ui::kImageStateFileOpened) { OpenPage(page, state); }
};

// A plain 200 by 200 window of this thread.
class Window {
public:
    Window() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "ImageViewTestWindow";
        RegisterClassA(&wc);
        RECT r{0, 0, 200, 200};
        AdjustWindowRect(&r, WS_POPUP, FALSE);
        m_hwnd = CreateWindowA("ImageViewTestWindow", "view", WS_POPUP | WS_VISIBLE, 0, 0, r.right - r.left,
                               r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
    }
    ~Window() { DestroyWindow(m_hwnd); }
    HWND hwnd() const { return m_hwnd; }

private:
    HWND m_hwnd;
};

TEST(ImageView, WithoutAnImageEveryCallSaysSo) {
    Window window;
    CImageView view;
    struct Case {
        const char* what;
        int (*call)(CImageView&);
        int code;
        const char* text;
    } cases[] = {
        {"Scroll", [](CImageView& v) { return v.Scroll(7); }, 123, "CImageView::Scroll; not image opened"},
        {"CutImage", [](CImageView& v) { return v.CutImage(); }, 123, "CImageView::CutImage; not image opened"},
        {"Redraw", [](CImageView& v) { return v.Redraw(); }, 123, "CImageView::CutImage; not image opened"},
        {"SetZoom", [](CImageView& v) { return v.SetZoom(2); }, 123, "CImageView::CutImage; not image opened"},
        {"SetZoomMode", [](CImageView& v) { return v.SetZoomMode(4); }, 123, "CImageView::CutImage; not image opened"},
        {"CloseCurrentPageImage", [](CImageView& v) { return v.CloseCurrentPageImage(); }, 123,
         "CImageView::CloseCurrentPageImage; not IMAGESTATE_FILEOPENED"},
        // Draw never looks at the image: a window without a bitmap is 1168.
        {"Draw", [](CImageView& v) { return v.Draw(); }, 1168, "CImageView::Draw; m_hMemoryDC or m_hBitmap is NULL"},
    };
    for (const Case& c : cases) {
        view.SetClientWindow(window.hwnd());
        EXPECT_EQ(c.code, c.call(view)) << c.what;
        EXPECT_EQ(c.text, view.LastError()) << c.what;
    }
    view.SetClientWindow(nullptr);
    EXPECT_EQ(6, view.Draw());
    EXPECT_EQ("CImageView::Draw; m_hwndClient is NULL", view.LastError());
    // The zoom is kept within its limits even so.
    view.SetZoom(5000);
    EXPECT_DOUBLE_EQ(1024.0, view.zoom());
    view.SetZoom(0);
    EXPECT_DOUBLE_EQ(0.00001, view.zoom());
}

TEST(ImageView, APageFitsTheWindowAndReachesIt) {
    Window window;
    std::vector<BYTE> grey(1000u * 2000u, 200);
    ImageInfo page;
    page.lpImage = grey.data();
    page.width = 1000;
    page.length = 2000;
    page.bytesPerLine = 1000;
    page.bitsPerSample = 8;
    page.samplesPerPixel = 1;
    PageView view;
    view.SetClientWindow(window.hwnd());
    view.Open(page);
    EXPECT_EQ(0, view.SetZoomMode(4));
    EXPECT_DOUBLE_EQ(0.1, view.zoom()) << "the whole 1000 by 2000 image in 200 by 200";
    EXPECT_EQ(0, view.Scroll(7)) << "no direction: only a redraw";
    // No image library holds the page: closing it is 8.
    EXPECT_EQ(8, view.CloseCurrentPageImage());
    EXPECT_EQ("CImageView::CloseCurrentPageImage; m_lpRescon is NULL", view.LastError());
}

// A colour page of the other kind has its first and third bytes exchanged.
TEST(ImageView, ColourByteOrderByKind) {
    Window window;
    std::vector<BYTE> colour = {255, 0, 0, 255, 0, 0, 0, 0};  // two pixels, first byte 255
    ImageInfo page;
    page.lpImage = colour.data();
    page.width = 2;
    page.length = 1;
    page.bytesPerLine = 8;
    page.bitsPerSample = 8;
    page.samplesPerPixel = 3;
    for (int state : {1, 2}) {
        PageView view;
        view.SetClientWindow(window.hwnd());
        view.SetFreePosition(true);
        view.Open(page, state);
        ASSERT_EQ(0, view.SetZoomMode(4)) << view.LastError();
        // Enlarged into 200 by 200 with smoothing, only the boxes that end on a
        // source pixel hold one (column 99 and row 199 cover pixel 0); the
        // others are empty and white.
        HDC dc = GetDC(window.hwnd());
        const COLORREF shown = GetPixel(dc, 99, 199);
        ReleaseDC(window.hwnd(), dc);
        // A device-independent bitmap's bytes are blue, green, red.
        EXPECT_EQ(state == 1 ? RGB(0, 0, 255) : RGB(255, 0, 0), shown) << state;
    }
}

}  // namespace
