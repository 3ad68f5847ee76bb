/*
 * Draws a scan area preview with rulers along its left and top, and lets the user drag the area.
 * CPreview::Attach records the windows' starting geometry, and Layout works from those records
 * each time to fit the picture to the largest area and scale the rulers. The rulers draw into
 * memory bitmaps that painting only copies. The picture keeps the area geometry of its last paint
 * for hit testing, and a drag changes the shared CAreaInfo, repaints and asks the dialog to
 * refresh.
 */
#include "Preview.h"

#include <algorithm>
#include <string>

#include "AreaDialog.h"
#include "AreaInfo.h"
#include "Functions.h"
#include "UICtrl.h"
#include "mfc/Exceptions.h"
#include "mfc/ModuleState.h"
#include "orv/IsisTags.h"

namespace orv::ui {

namespace {

constexpr COLORREF kField = RGB(128, 128, 128);
constexpr COLORREF kAreaColour = RGB(0, 255, 0);
constexpr int kOutlineWidth = 4;
constexpr BYTE kGray = 128;
constexpr int kNoDirection = 7;  // a scroll that only redraws

SIZE Size(const RECT& r) { return {r.right - r.left, r.bottom - r.top}; }

// A window's rectangle in the dialog's client coordinates.
RECT InDialog(HWND window, HWND dialog) {
    RECT r{};
    ::GetWindowRect(window, &r);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    if (r.left > r.right) std::swap(r.left, r.right);  // mirrored under right-to-left
    return r;
}

// Negative sizes, possible after a large cut, become 0. Position, stacking order and activation
// stay as they are.
void Resize(HWND window, int width, int height) {
    ::SetWindowPos(window, nullptr, 0, 0, std::max(width, 0), std::max(height, 0),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MoveLeftEdge(HWND window, HWND dialog, int left) {
    const RECT r = InDialog(window, dialog);
    ::SetWindowPos(window, nullptr, left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// Called from the constructors, so the class exists before the object has a window. Redrawing on
// both width and height changes suits contents that are scaled to the window.
void RegisterPreviewClass(const char* name, HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    // Windows expects a system colour used as a class brush to be given as its index plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = name;
    // TRUE too when the module has the class already.
    if (!mfc::AfxRegisterClass(&wc)) mfc::AfxThrowResourceException();
}

// --- CPreviewGuide ---

BEGIN_MESSAGE_MAP(CPreviewGuide, mfc::CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CPreviewGuide::CPreviewGuide() { RegisterPreviewClass(kPreviewGuideClass, mfc::AfxGetResourceHandle()); }

CPreviewGuide::~CPreviewGuide() { ReleaseSurface(); }

// The window text serves as a tag for the side, and any other text gives kSideNone. The rectangle
// is recorded here, before any layout, as the base for SetScale.
void CPreviewGuide::Attach(CPreview* container, HWND dialog) {
    m_container = container;
    std::string text;
    GetWindowText(text);
    m_side = text == "CustomExGuideLeft"     ? kSideLeft
             : text == "CustomExGuideTop"    ? kSideTop
             : text == "CustomExGuideRight"  ? kSideRight
             : text == "CustomExGuideBottom" ? kSideBottom
                                             : kSideNone;
    m_windowRect = InDialog(m_hWnd, dialog);
}

void CPreviewGuide::SetScale(const RulerScale& scale) {
    m_scale = scale;
    // The cut is taken from the recorded size, not the current one, so repeated calls do not add
    // up: a width of 300 with a cut of 40 gives 260 every time.
    const SIZE size = Size(m_windowRect);
    // At its recorded place, as the picture is put back at its own: a
    // right-to-left layout moves both from there, every time alike.
    ::SetWindowPos(m_hWnd, nullptr, m_windowRect.left, m_windowRect.top, std::max(size.cx - scale.widthCut, 0L),
                   std::max(size.cy - scale.heightCut, 0L), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CPreviewGuide::ReleaseSurface() {
    // A bitmap cannot be deleted properly while selected, so the old one goes back first, then the
    // bitmap and the context are deleted.
    if (m_memoryDc && m_oldBitmap) SelectObject(m_memoryDc, m_oldBitmap);
    if (m_bitmap) DeleteObject(m_bitmap);
    if (m_memoryDc) DeleteDC(m_memoryDc);
    m_memoryDc = nullptr;
    m_bitmap = nullptr;
    m_oldBitmap = nullptr;
    m_cached = RECT{};
}

// Redraws the ruler into its bitmap, which is rebuilt only when the client size changed or there
// is none. An empty client area leaves everything as it was.
void CPreviewGuide::Update() {
    if (!m_hWnd) return;
    RECT client{};
    GetClientRect(&client);
    if (IsRectEmpty(&client)) return;
    if (!EqualRect(&client, &m_cached) || !m_memoryDc) {
        ReleaseSurface();
        HDC dc = ::GetDC(m_hWnd);
        m_memoryDc = CreateCompatibleDC(dc);
        // Made from the window's context: a new memory context holds a monochrome bitmap, and one
        // compatible with that would have no colours.
        m_bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
        ::ReleaseDC(m_hWnd, dc);
        if (!m_memoryDc || !m_bitmap) {
            // Drops whichever half was created; OnPaint then fills the window with white instead.
            ReleaseSurface();
            return;
        }
        m_oldBitmap = SelectObject(m_memoryDc, m_bitmap);
        m_cached = client;
    }
    DrawRuler();
    // No erasing is needed, as the bitmap covers the whole client area; erasing would only
    // flicker.
    Invalidate(FALSE);
}

void CPreviewGuide::DrawRuler() {
    const int width = m_cached.right, height = m_cached.bottom;
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(m_memoryDc, &m_cached, white);
    DeleteObject(white);
    // Guides on the other sides stay plain white.
    if (m_side != kSideLeft && m_side != kSideTop) return;
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(m_memoryDc, pen);
    const bool left = m_side == kSideLeft;
    // The ruler's length comes first and its thickness second: a left guide 30 wide and 400 high
    // asks for ticks along 400 with a depth of 30. The branches below swap the coordinates to
    // match.
    for (const RulerTick& t : RulerTicks(m_scale.value, left ? height : width, left ? width : height)) {
        if (left) {
            MoveToEx(m_memoryDc, t.from, t.at, nullptr);
            LineTo(m_memoryDc, t.to, t.at);
        } else {
            MoveToEx(m_memoryDc, t.at, t.from, nullptr);
            LineTo(m_memoryDc, t.at, t.to);
        }
    }
    SelectObject(m_memoryDc, oldPen);
    DeleteObject(pen);
}

void CPreviewGuide::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    RECT client{};
    GetClientRect(&client);
    if (m_memoryDc) BitBlt(dc, 0, 0, client.right, client.bottom, m_memoryDc, 0, 0, SRCCOPY);
    else FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EndPaint(m_hWnd, &ps);
}

// --- CPreviewImg ---

BEGIN_MESSAGE_MAP(CPreviewImg, mfc::CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CPreviewImg::CPreviewImg()
    : m_handles{{0, IDC_SIZENWSE}, {1, IDC_SIZENS}, {2, IDC_SIZENESW}, {3, IDC_SIZEWE},
                {4, IDC_SIZEWE},   {5, IDC_SIZENESW}, {6, IDC_SIZENS}, {7, IDC_SIZENWSE}} {
    RegisterPreviewClass(kPreviewAreaClass, mfc::AfxGetResourceHandle());
}

CPreviewImg::~CPreviewImg() = default;

// Needs the window to exist, since the view is given its handle; CPreview::Attach checks that
// first.
void CPreviewImg::BindView() {
    m_view.SetClientWindow(m_hWnd);
    m_view.SetFreePosition(true);
    m_view.SetZoomMode(kZoomWhole);
}

// Paints back to front: field, picture, edge, area outline, handles. It also recomputes m_area, so
// the mouse handlers test against what was last drawn.
void CPreviewImg::PaintInto(HDC dc, bool withView) {
    RECT client{};
    GetClientRect(&client);
    HBRUSH field = CreateSolidBrush(kField);
    FillRect(dc, &client, field);
    DeleteObject(field);
    // Scroll takes no device context; the view works on the window it was given in BindView.
    if (withView) m_view.Scroll(kNoDirection);
    DrawEdge(dc, &client, BDR_SUNKENOUTER, BF_RECT);
    CAreaInfo* info = m_container ? m_container->info() : nullptr;
    m_area = info ? AreaInClient(info->area(), client.right, client.bottom, m_draggable) : PreviewArea{};
    if (!m_area.drawable) return;
    HPEN pen = CreatePen(PS_SOLID, kOutlineWidth, kAreaColour);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // The hollow brush keeps the outline from covering the picture inside it.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    const PreviewRect& i = m_area.inner;
    Rectangle(dc, i.left, i.top, i.right, i.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    if (!m_draggable) return;
    HBRUSH handle = CreateSolidBrush(kAreaColour);
    for (const PreviewPoint& h : m_area.handles) {
        // FillRect leaves out the right and bottom edges, so each box is twice kHandleHalf wide
        // and high.
        const RECT box{h.x - kHandleHalf, h.y - kHandleHalf, h.x + kHandleHalf, h.y + kHandleHalf};
        FillRect(dc, &box, handle);
    }
    DeleteObject(handle);
}

void CPreviewImg::OnPaint() {
    // With no update region there is nothing to paint, and BeginPaint is skipped.
    if (!GetUpdateRect(m_hWnd, nullptr, FALSE)) return;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    PaintInto(dc, true);
    EndPaint(m_hWnd, &ps);
}

int CPreviewImg::HitTest(mfc::CPoint point, bool* inside) const {
    // The member hides the free function of the same name, so the call must be qualified.
    return orv::ui::HitTest(m_area, {point.x, point.y}, inside);
}

void CPreviewImg::OnLButtonDown(UINT, mfc::CPoint point) {
    if (!m_draggable || !m_area.drawable) return;
    const PreviewPoint at{point.x, point.y};
    bool inside = false;
    const int hit = HitTest(point, &inside);
    // A handle takes priority over the inside; a press on neither starts no drag.
    if (hit < 0 && !inside) return;
    // Capture keeps the mouse moves and the button release coming when the pointer leaves the
    // window.
    SetCapture();
    m_handle = hit;
    if (hit < 0) {
        m_moving = true;
        // The distance from the area's corner to the pointer is kept so the area does not jump:
        // with the left edge at 40 and a press at 55, it is 15 throughout the move.
        m_grab = {at.x - m_area.rect.left, at.y - m_area.rect.top};
    }
}

void CPreviewImg::OnMouseMove(UINT, mfc::CPoint point) {
    if (m_handle >= 0 || m_moving) {
        Drag(point.x, point.y);
        return;
    }
    if (!m_draggable || !m_area.drawable) return;
    bool inside = false;
    const int hit = HitTest(point, &inside);
    // The hit number indexes m_handles directly, so that table must stay in the order HitTest
    // numbers the handles.
    LPCSTR cursor = hit >= 0 ? m_handles[hit].cursor : (inside ? IDC_SIZEALL : IDC_ARROW);
    ::SetCursor(LoadCursorA(nullptr, cursor));
}

void CPreviewImg::OnLButtonUp(UINT, mfc::CPoint) {
    if (m_handle < 0 && !m_moving) return;
    // The drag state is cleared before the dialog refreshes, so a mouse move handled meanwhile
    // cannot continue the drag.
    m_handle = -1;
    m_moving = false;
    ::SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    ::ReleaseCapture();
    if (m_container) m_container->dialog().Refresh(this);
}

void CPreviewImg::Drag(int x, int y) {
    CAreaInfo* info = m_container ? m_container->info() : nullptr;
    if (!info) return;
    RECT client{};
    GetClientRect(&client);
    // Changes the shared area in place; -1 stands for moving the whole area instead of one handle.
    // A false result skips both the repaint and the refresh.
    if (!DragArea(&info->area(), client.right, client.bottom, m_moving ? -1 : m_handle, {x, y}, m_grab)) return;
    // Drawn at once, not at the next paint.
    HDC dc = ::GetDC(m_hWnd);
    PaintInto(dc, false);
    ::ReleaseDC(m_hWnd, dc);
    m_container->dialog().Refresh(this);
}

// --- CPreview ---

CPreview::CPreview(CAreaDialog& dialog, CPreviewImg& image, CPreviewGuide& left, CPreviewGuide& top)
    : m_dialog(dialog), m_image(image), m_left(left), m_top(top) {
    RegisterPreviewClass(kPreviewContainerClass, mfc::AfxGetResourceHandle());
}

CPreview::~CPreview() = default;

// Must run once the windows exist and before Layout, because the sizes recorded here are the base
// of every later fit. Running it after Layout would record sizes that are already cut.
void CPreview::Attach(CAreaInfo* info) {
    m_info = info;
    HWND dialog = m_dialog.m_hWnd;
    if (m_hWnd) {
        GetClientRect(&m_containerClient);
        // Under the rulers and the picture, whatever order the dialog made them in.
        ::SetWindowPos(m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    if (m_image.m_hWnd) {
        m_image.GetClientRect(&m_imageClient);
        m_imageWindow = InDialog(m_image.m_hWnd, dialog);
    }
    ::GetWindowRect(dialog, &m_dialogWindow);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&m_dialogWindow), 2);
    if (m_dialogWindow.left > m_dialogWindow.right) std::swap(m_dialogWindow.left, m_dialogWindow.right);
    m_image.SetContainer(this);
    if (m_image.m_hWnd) m_image.BindView();
    if (m_left.m_hWnd) m_left.Attach(this, dialog);
    if (m_top.m_hWnd) m_top.Attach(this, dialog);
    // The children are switched back to left-to-right so their drawing and mouse coordinates are
    // not mirrored. Layout makes up for their places in the mirrored dialog.
    if (m_hWnd && (GetExStyle() & WS_EX_LAYOUTRTL)) {
        for (mfc::CWnd* w : {static_cast<mfc::CWnd*>(&m_image), static_cast<mfc::CWnd*>(&m_left),
                             static_cast<mfc::CWnd*>(&m_top)})
            if (w->m_hWnd) w->ModifyStyleEx(WS_EX_LAYOUTRTL, 0);
    }
}

// Resizes the windows first, then draws, because the gray image and the ruler bitmaps take their
// sizes from the client areas. Does nothing without an area, a container or a picture window.
void CPreview::Layout() {
    if (!m_info || !m_hWnd || !m_image.m_hWnd) return;
    const AreaModel& area = m_info->area();
    const SIZE image = Size(m_imageClient);
    const PreviewFit fit =
        FitPreview(rational::ToDouble(area.maxWidth), rational::ToDouble(area.maxLength), image.cx, image.cy);
    const SIZE container = Size(m_containerClient);
    // The container stays 4 pixels larger than the plain cut: 300 with a cut of 40 becomes 264.
    Resize(m_hWnd, container.cx - fit.widthCut + 4, container.cy - fit.heightCut + 4);
    m_image.MoveWindow(m_imageWindow.left, m_imageWindow.top, fit.width, fit.height);
    COrvUICtrl* ui = m_dialog.GetUIObject();
    const RulerScales scales = RulerScalesFor(GetTagLong(ui, isis::TAG_RESUNIT), area, fit);
    if (m_top.m_hWnd) m_top.SetScale(scales.top);
    if (m_left.m_hWnd) m_left.SetScale(scales.left);
    const SIZE dialog = Size(m_dialogWindow);
    // The width follows the cut either way, but the height only grows: from 500, a cut of -20
    // gives 520, while a cut of 30 leaves 500.
    Resize(m_dialog.m_hWnd, dialog.cx - fit.widthCut, dialog.cy - (fit.heightCut < 0 ? fit.heightCut : 0));
    // The area can be dragged only while the page size detection tag is 0.
    m_image.SetDraggable(GetTagLong(ui, isis::TAG_DETECTPAGESIZE) == 0);
    RECT client{};
    m_image.GetClientRect(&client);
    m_grayImage.MakeGray(client.right, client.bottom, kGray);
    // SetScale only stored the scale and resized the window; the ticks are drawn here.
    if (m_left.m_hWnd) m_left.Update();
    if (m_top.m_hWnd) m_top.Update();
    if (GetExStyle() & WS_EX_LAYOUTRTL) {
        // Mirrored, the dialog puts the left ruler on the picture's right, but
        // the picture and its rulers draw left to right: in the dialog's
        // (mirrored) coordinates the picture takes the ruler's place and the
        // ruler follows it after the same gap, within the room they had; the
        // top ruler keeps to the picture.
        HWND dialogWindow = m_dialog.m_hWnd;
        // All places are read before anything moves. With the ruler at 10 to 30 and the picture at
        // 40 to 240, the picture goes to 10 and the ruler to 10 + 240 - 30 = 220, keeping the gap
        // of 10. The steps above put the windows back at their recorded places on each call, so
        // the shift does not build up.
        const RECT img = InDialog(m_image.m_hWnd, dialogWindow);
        const RECT left = m_left.m_hWnd ? InDialog(m_left.m_hWnd, dialogWindow) : img;
        const RECT top = m_top.m_hWnd ? InDialog(m_top.m_hWnd, dialogWindow) : RECT{};
        MoveLeftEdge(m_image.m_hWnd, dialogWindow, left.left);
        if (m_left.m_hWnd) MoveLeftEdge(m_left.m_hWnd, dialogWindow, left.left + img.right - left.right);
        if (m_top.m_hWnd) MoveLeftEdge(m_top.m_hWnd, dialogWindow, top.left + left.left - img.left);
    }
    m_image.Invalidate(TRUE);
}

// Frees the ruler bitmaps but not the windows; the next Update builds them again.
void CPreview::ReleaseGuides() {
    m_left.ReleaseSurface();
    m_top.ReleaseSurface();
}

}  // namespace orv::ui
