// Drawing wrappers for the small icons: a device context that puts its first
// pen and brush back when it goes, and pens and brushes that deselect and
// delete themselves.
#pragma once

#include <windows.h>

namespace orv::ui {

class COrvDC;

class COrvGDIObject {
public:
    COrvGDIObject() = default;
    virtual ~COrvGDIObject();
    COrvGDIObject(const COrvGDIObject&) = delete;
    COrvGDIObject& operator=(const COrvGDIObject&) = delete;

    // Deselects it from the device context that holds it (its initial object
    // goes back) and deletes it: 1, or 0 after a failed DeleteObject (shown
    // in a top-most box with the system's error number).
    virtual int Delete();

    HGDIOBJ handle() const { return m_handle; }

protected:
    friend class COrvDC;
    HGDIOBJ m_handle = nullptr;
    COrvDC* m_dc = nullptr;
    HGDIOBJ m_initial = nullptr;
};

class COrvPen : public COrvGDIObject {
public:
    COrvPen(int style, int width, COLORREF colour);
};

class COrvBrush : public COrvGDIObject {
public:
    // Style BS_NULL (1) gives a hollow brush.
    COrvBrush(UINT style, COLORREF colour, ULONG_PTR hatch);
};

class COrvDC {
public:
    // GetDC of the window, then BeginPaint on it (the drawing uses GetDC's handle).
    explicit COrvDC(HWND window);
    virtual ~COrvDC();
    COrvDC(const COrvDC&) = delete;
    COrvDC& operator=(const COrvDC&) = delete;

    HDC dc() const { return m_dc; }
    void SelectPen(COrvPen* pen);
    void SelectBrush(COrvBrush* brush);
    void SelectBoth(COrvPen* pen, COrvBrush* brush);
    // The rectangle filled and outlined in one colour (right and bottom inclusive).
    void FillFace(const RECT& rect, COLORREF colour);

private:
    friend class COrvGDIObject;
    void Forget(COrvGDIObject* object);

    HWND m_window;
    HDC m_dc = nullptr;
    PAINTSTRUCT m_paint{};
    HGDIOBJ m_initialPen = nullptr;
    HGDIOBJ m_initialBrush = nullptr;
    COrvPen* m_pen = nullptr;
    COrvBrush* m_brush = nullptr;
};

}  // namespace orv::ui
