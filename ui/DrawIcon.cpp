/*
 * Paints the sun and disc pictures that mark the ends of the brightness and contrast sliders.
 * AttachSliderIcons makes the icons, and Attach gives each its own child window and enters it in
 * the shared list. From then on SharedIconProc looks the icon up by window handle and passes
 * messages to its WindowProc, which calls the Paint of the derived class. An icon owns itself: it
 * is deleted when its window is destroyed, or in Attach when it cannot start.
 */
#include "DrawIcon.h"

#include <new>

#include "IconGeometry.h"
#include "OrvDC.h"
#include "resource.h"

namespace orv::ui {

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kLightGrey = RGB(0xC0, 0xC0, 0xC0);

// A window that is not in the list gets 0 for its messages, since the procedure to fall back on is
// known only to the icon.
LRESULT CALLBACK SharedIconProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CDrawIcon* icon = DrawIconList().FindIcon(window, 0);
    return icon ? icon->WindowProc(window, message, wParam, lParam) : 0;
}

// The face fill every picture starts with; answers the icon rectangle.
RECT PaintFace(COrvDC& dc, CDrawIcon& icon) {
    RECT rect{};
    icon.GetIconRect(&rect);
    dc.FillFace(rect, GetSysColor(COLOR_BTNFACE));
    return rect;
}

void PaintSun(CDrawIcon& icon, HWND window, bool bright) {
    COrvDC dc(window);
    const RECT rect = PaintFace(dc, icon);
    // The sun is sized from the icon rectangle, which is one larger than the window each way,
    // while the disc uses the client area. A borderless 20 x 20 window gives a 21 x 21 sun and a
    // 20 x 20 disc.
    const SunGeometry g = MakeSun(rect.right - rect.left, rect.bottom - rect.top, bright);
    COrvPen pen(PS_SOLID, g.penWidth, kBlack);
    dc.SelectPen(&pen);
    for (const IconRay& ray : g.rays) {
        MoveToEx(dc.dc(), ray.start.x, ray.start.y, nullptr);
        // `step` is an offset and not an end point: a start of (10, 2) with a step of (0, 3) draws
        // towards (10, 5).
        LineTo(dc.dc(), ray.start.x + ray.step.x, ray.start.y + ray.step.y);
    }
    // The disc follows the rays so that its fill covers any part of them that reaches inside it.
    COrvBrush brush(BS_SOLID, bright ? kWhite : kGrey, 0);
    dc.SelectBrush(&brush);
    Ellipse(dc.dc(), g.discLeft, g.discTop, g.discRight, g.discBottom);
}

void PaintDisc(CDrawIcon& icon, HWND window, bool high) {
    COrvDC dc(window);
    PaintFace(dc, icon);
    RECT client{};
    GetClientRect(window, &client);
    const DiscGeometry g = MakeDisc(client.right - client.left, client.bottom - client.top);
    const int left = g.offset, top = g.offset, right = g.offset + g.size, bottom = g.offset + g.size;
    COrvPen outline(PS_SOLID, g.penWidth, kBlack);
    // A null brush leaves the inside alone, so the closing ellipse can redraw the rim without
    // wiping out the two parts.
    COrvBrush hollow(BS_NULL, 0, 0);
    if (high) {
        COrvBrush white(BS_SOLID, kWhite, 0);
        dc.SelectBoth(&outline, &white);
        Ellipse(dc.dc(), left, top, right, bottom);
        COrvBrush black(BS_SOLID, kBlack, 0);
        dc.SelectBrush(&black);
        // GDI draws arcs counterclockwise by default. Going from the bottom of the split line to
        // its top therefore passes through the right side, and that is the part filled black;
        // swapping the two points would fill the left.
        Chord(dc.dc(), left, top, right, bottom, g.split, bottom, g.split, top);
        dc.SelectBrush(&hollow);
        Ellipse(dc.dc(), left, top, right, bottom);
    } else {
        COrvPen lightPen(PS_SOLID, g.penWidth, kLightGrey);
        COrvBrush light(BS_SOLID, kLightGrey, 0);
        // Each part is drawn with a pen of its own colour, so no black line appears along the
        // split. The black rim comes last and covers the coloured edges.
        dc.SelectBoth(&lightPen, &light);
        Ellipse(dc.dc(), left, top, right, bottom);
        COrvPen greyPen(PS_SOLID, g.penWidth, kGrey);
        COrvBrush grey(BS_SOLID, kGrey, 0);
        dc.SelectBoth(&greyPen, &grey);
        Chord(dc.dc(), left, top, right, bottom, g.split, bottom, g.split, top);
        dc.SelectBoth(&outline, &hollow);
        Ellipse(dc.dc(), left, top, right, bottom);
    }
}

}  // namespace

// Keeps the procedure that was in place, which WindowProc needs for the messages it does not
// handle and Unsubclass needs to restore.
void CDrawIcon::Subclass(WNDPROC procedure) {
    m_previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
}

void CDrawIcon::Unsubclass() {
    if (m_previous) SetWindowLongPtrA(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previous));
}

// The icon must have been made with new, because a failure deletes it. After an answer of 0 the
// caller may not touch the pointer again.
int CDrawIcon::Attach(HWND dialog, int id, LONG) {
    m_dialog = dialog;
    m_id = id;
    m_itemWindow = GetDlgItem(dialog, id);
    if (m_itemWindow == nullptr) {
        delete this;
        return 0;
    }
    RECT client{};
    GetClientRect(m_itemWindow, &client);
    char text[256] = {};
    GetWindowTextA(m_itemWindow, text, sizeof(text));
    auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE));
    // The new window is a child of the frame item and not of the dialog, so it sits at (0, 0),
    // fills the item's client area and is destroyed together with the item.
    m_window = CreateWindowExA(0, "STATIC", text, WS_CHILD | WS_VISIBLE, 0, 0, client.right - client.left,
                               client.bottom - client.top, m_itemWindow, nullptr, instance, nullptr);
    // Nobody else holds an icon that did not attach: it goes, as for a missing item.
    if (m_window == nullptr) {
        delete this;
        return 0;
    }
    // Listed before subclassing, because SharedIconProc can serve the window only once the list
    // knows it.
    DrawIconList().Add(this);
    Subclass(SharedIconProc);
    return 1;
}

LRESULT CDrawIcon::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY: {
        // Copied to a local because Remove deletes this object; no member may be used after that
        // call. The old procedure is restored first, so messages that follow WM_DESTROY no longer
        // look for the icon.
        WNDPROC previous = m_previous;
        Unsubclass();
        DrawIconList().Remove(this);  // deletes this icon
        return CallWindowProcA(previous, window, message, wParam, lParam);
    }
    case WM_PAINT:
        // Not passed on, so the static control does not draw its own text over the picture.
        Paint(window, wParam, lParam);
        return 0;
    default:
        return CallWindowProcA(m_previous, window, message, wParam, lParam);
    }
}

void CDrawIcon::GetIconRect(RECT* rect, RECT* copy) { GetWindowRectFrom(rect, m_window, copy); }

void CDrawIcon::GetWindowRectFrom(RECT* rect, HWND window, RECT* copy) {
    RECT screen{};
    GetWindowRect(window, &screen);
    *rect = RECT{0, 0, screen.right - screen.left + 1, screen.bottom - screen.top + 1};
    if (copy) *copy = *rect;
}

void CDrawIconDark::Paint(HWND window, WPARAM, LPARAM) { PaintSun(*this, window, false); }
void CDrawIconBright::Paint(HWND window, WPARAM, LPARAM) { PaintSun(*this, window, true); }
void CDrawIconContrastLow::Paint(HWND window, WPARAM, LPARAM) { PaintDisc(*this, window, false); }
void CDrawIconContrastHigh::Paint(HWND window, WPARAM, LPARAM) { PaintDisc(*this, window, true); }

CDrawIconList::~CDrawIconList() { Clear(); }

// The exchange answers the old value, so reading 0 means this thread has just taken the lock. It
// is not recursive: a thread that already holds it would wait here forever, so code between Lock
// and Unlock must not call Add or Remove.
void CDrawIconList::Lock() {
    while (InterlockedExchange(&m_lock, 1) != 0) Sleep(1);
}

void CDrawIconList::Unlock() { InterlockedExchange(&m_lock, 0); }

void CDrawIconList::Add(CDrawIcon* icon) {
    Lock();
    Node* node = new (std::nothrow) Node{m_tail, nullptr, icon};
    if (node) {
        if (m_tail) m_tail->next = node;
        else m_head = node;
        m_tail = node;
        ++m_count;
    }
    Unlock();
}

// `skip` counts nodes from the head and not matches: with a skip of 1 the first node is passed
// over even if it is the only one for this window.
COrvList::Node* CDrawIconList::FindNode(HWND window, int skip) const {
    Node* node = m_head;
    for (int i = 0; node && i < skip; ++i) node = node->next;
    for (; node; node = node->next)
        if (static_cast<CDrawIcon*>(node->item)->window() == window) return node;
    return nullptr;
}

CDrawIcon* CDrawIconList::FindIcon(HWND window, int skip) const {
    Node* node = FindNode(window, skip);
    return node ? static_cast<CDrawIcon*>(node->item) : nullptr;
}

// The icon is deleted after the lock is released, so its destructor does not run under the lock. A
// null icon changes nothing.
void CDrawIconList::Remove(CDrawIcon* icon) {
    Lock();
    if (Node* node = icon ? FindNode(icon->window(), 0) : nullptr) {
        // A node without a neighbour on one side was the head or the tail, so that end of the list
        // moves instead.
        if (node->previous) node->previous->next = node->next;
        else m_head = node->next;
        if (node->next) node->next->previous = node->previous;
        else m_tail = node->previous;
        delete node;
        --m_count;
    }
    Unlock();
    delete icon;
}

// Takes no lock, so no other thread may be using the list. The list is empty and usable again
// afterwards.
void CDrawIconList::Clear() {
    while (m_tail) {
        Node* node = m_tail;
        m_tail = node->previous;
        delete node;
    }
    m_head = nullptr;
    m_count = 0;
}

namespace {
CDrawIconList g_iconList;  // built when the library loads, cleared when it unloads
}  // namespace

CDrawIconList& DrawIconList() { return g_iconList; }

void AttachSliderIcons(HWND dialog) {
    struct Slot {
        int id;
        CDrawIcon* (*make)();
    };
    // Pairs each frame item with a function that makes its icon; the lambdas capture nothing, so
    // they convert to plain function pointers.
    static const Slot slots[] = {
        {IDC_DARK_ICON, []() -> CDrawIcon* { return new (std::nothrow) CDrawIconDark; }},
        {IDC_BRIGHT_ICON, []() -> CDrawIcon* { return new (std::nothrow) CDrawIconBright; }},
        {IDC_LOW_CONTRAST_ICON, []() -> CDrawIcon* { return new (std::nothrow) CDrawIconContrastLow; }},
        {IDC_HIGH_CONTRAST_ICON, []() -> CDrawIcon* { return new (std::nothrow) CDrawIconContrastHigh; }},
    };
    // The answer of Attach can be ignored: an icon that fails has already deleted itself, and the
    // others are still attached.
    for (const Slot& slot : slots)
        if (CDrawIcon* icon = slot.make()) icon->Attach(dialog, slot.id);
}

}  // namespace orv::ui
