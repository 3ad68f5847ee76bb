/*
 * Ties the lifetimes of pens and brushes to the device context they are selected into. Each side
 * points at the other: a wrapper deleted first has the context select its initial object back, and
 * a context destroyed first clears the wrappers' pointers to it.
 */
#include "OrvDC.h"

#include <cstdio>

namespace orv::ui {

// The qualified call names this class's Delete, as a destructor cannot reach a derived override.
COrvGDIObject::~COrvGDIObject() { COrvGDIObject::Delete(); }

int COrvGDIObject::Delete() {
    // Deselecting must come first, since GDI objects should not be deleted while selected. A
    // second call finds a null handle and returns 1.
    if (m_dc) m_dc->Forget(this);
    m_dc = nullptr;
    if (m_handle == nullptr) return 1;
    HGDIOBJ handle = m_handle;
    m_handle = nullptr;
    if (!DeleteObject(handle)) {
        char text[32];
        std::snprintf(text, sizeof(text), "%d", static_cast<int>(GetLastError()));
        MessageBoxA(nullptr, text, nullptr, MB_TOPMOST);
        return 0;
    }
    return 1;
}

COrvPen::COrvPen(int style, int width, COLORREF colour) { m_handle = CreatePen(style, width, colour); }

COrvBrush::COrvBrush(UINT style, COLORREF colour, ULONG_PTR hatch) {
    LOGBRUSH brush{style, colour, hatch};
    m_handle = CreateBrushIndirect(&brush);
}

COrvDC::COrvDC(HWND window) : m_window(window) {
    m_dc = GetDC(window);
    BeginPaint(window, &m_paint);
}

COrvDC::~COrvDC() {
    if (m_dc == nullptr) return;
    // Wrappers that outlive the context must not call Forget on it later.
    if (m_pen) m_pen->m_dc = nullptr;
    if (m_brush) m_brush->m_dc = nullptr;
    if (m_initialPen) SelectObject(m_dc, m_initialPen);
    if (m_initialBrush) SelectObject(m_dc, m_initialBrush);
    EndPaint(m_window, &m_paint);
    ReleaseDC(m_window, m_dc);
    m_dc = nullptr;
    m_window = nullptr;
}

// A wrapper being deleted while selected here: its initial object goes back.
void COrvDC::Forget(COrvGDIObject* object) {
    if (m_dc == nullptr) return;
    if (object == m_pen) {
        m_pen = nullptr;
        SelectObject(m_dc, object->m_initial);
    } else if (object == m_brush) {
        m_brush = nullptr;
        SelectObject(m_dc, object->m_initial);
    }
}

void COrvDC::SelectPen(COrvPen* pen) {
    if (m_pen) m_pen->m_dc = nullptr;
    m_pen = pen;
    if (pen == nullptr) return;
    pen->m_dc = this;
    HGDIOBJ old = SelectObject(m_dc, pen->handle());
    // Only the first replaced object is the context's own; later ones belong to earlier wrappers.
    if (m_initialPen == nullptr) m_initialPen = old;
    pen->m_initial = m_initialPen;
}

void COrvDC::SelectBrush(COrvBrush* brush) {
    if (m_brush) m_brush->m_dc = nullptr;
    m_brush = brush;
    if (brush == nullptr) return;
    brush->m_dc = this;
    HGDIOBJ old = SelectObject(m_dc, brush->handle());
    if (m_initialBrush == nullptr) m_initialBrush = old;
    brush->m_initial = m_initialBrush;
}

void COrvDC::SelectBoth(COrvPen* pen, COrvBrush* brush) {
    SelectPen(pen);
    SelectBrush(brush);
}

void COrvDC::FillFace(const RECT& rect, COLORREF colour) {
    COrvBrush brush(BS_SOLID, colour, 0);
    COrvPen pen(PS_SOLID, 1, colour);
    SelectBoth(&pen, &brush);
    // Rectangle leaves out the right and bottom edges, so a rect of 0 to 15 is passed as 0 to 16
    // and covers 16 pixels. The local pen and brush deselect themselves on return.
    Rectangle(m_dc, rect.left, rect.top, rect.right + 1, rect.bottom + 1);
}

}  // namespace orv::ui
