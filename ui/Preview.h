// The scan-area preview of the area dialog: a gray field for the scanner's
// whole maximum area, a green rectangle for the scan area with eight handles
// to drag, and rulers along its top and left. Three window classes make it
// up, each a custom-class item of the area template bound to its object:
// the container (CPreview), the picture (CPreviewImg) and the rulers
// (CPreviewGuide). A drag changes the area information in steps of 1/10000
// inch and the dialog's edits follow.
#pragma once

#include <windows.h>

#include <vector>

#include "Image.h"
#include "ImageView.h"
#include "PreviewGeometry.h"
#include "mfc/Wnd.h"

namespace orv::ui {

class CAreaDialog;
class CAreaInfo;
class CPreview;

constexpr const char* kPreviewContainerClass = "CPLTPrescanContainerControl";
constexpr const char* kPreviewAreaClass = "CPLTPrescanAreaControl";
constexpr const char* kPreviewGuideClass = "CPLTPrescanGuideControl";

// Registers one of the preview's window classes for `instance` (the module
// whose dialogs hold them) unless it has that class already; a class that can
// be neither found nor registered throws the class library's resource
// exception.
void RegisterPreviewClass(const char* name, HINSTANCE instance);

class CPreviewGuide : public mfc::CWnd {
public:
    enum Side { kSideNone, kSideLeft, kSideTop, kSideRight, kSideBottom };

    CPreviewGuide();
    ~CPreviewGuide() override;

    // Keeps the container, takes the side from the window's text and its
    // window rectangle in the dialog's client coordinates.
    void Attach(CPreview* container, HWND dialog);
    // Keeps the record and puts the ruler at its recorded place, shrunk by its cuts.
    void SetScale(const RulerScale& scale);
    // A new memory bitmap when the client size changed, then the ruler drawn into it.
    void Update();
    // The memory bitmap and its device context go.
    void ReleaseSurface();

    Side side() const { return m_side; }
    const RulerScale& scale() const { return m_scale; }

protected:
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void DrawRuler();

    CPreview* m_container = nullptr;
    HDC m_memoryDc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
    RECT m_cached{};
    Side m_side = kSideNone;
    RECT m_windowRect{};
    RulerScale m_scale{};
};

class CPreviewImg : public mfc::CWnd {
public:
    CPreviewImg();
    ~CPreviewImg() override;

    void SetContainer(CPreview* container) { m_container = container; }
    // The image view draws into this window, the whole image fitted, free positioning on.
    void BindView();
    void SetDraggable(bool draggable) { m_draggable = draggable; }
    bool draggable() const { return m_draggable; }
    // The area as last drawn, in control pixels.
    const PreviewArea& area() const { return m_area; }

protected:
    void OnPaint();
    void OnLButtonDown(UINT keys, mfc::CPoint point);
    void OnMouseMove(UINT keys, mfc::CPoint point);
    void OnLButtonUp(UINT keys, mfc::CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    struct Handle {
        int number;
        LPCSTR cursor;
    };
    // Background, image view, edge and area into `dc`.
    void PaintInto(HDC dc, bool withView);
    // The handle under a point of the area as last drawn, else -1 with
    // `inside` telling whether the point lies in the area.
    int HitTest(mfc::CPoint point, bool* inside) const;
    void Drag(int x, int y);

    CPreview* m_container = nullptr;
    bool m_draggable = true;
    Handle m_handles[kHandleCount];
    PreviewArea m_area;
    int m_handle = -1;
    bool m_moving = false;
    PreviewPoint m_grab{};
    CImageView m_view;
};

class CPreview : public mfc::CWnd {
public:
    CPreview(CAreaDialog& dialog, CPreviewImg& image, CPreviewGuide& left, CPreviewGuide& top);
    ~CPreview() override;

    void Attach(CAreaInfo* info);
    void Layout();
    void ReleaseGuides();

    CAreaInfo* info() const { return m_info; }
    CAreaDialog& dialog() const { return m_dialog; }

private:
    CAreaDialog& m_dialog;
    CPreviewImg& m_image;
    CPreviewGuide& m_left;
    CPreviewGuide& m_top;
    RECT m_containerClient{}, m_imageClient{}, m_dialogWindow{}, m_imageWindow{};
    CAreaInfo* m_info = nullptr;
    CImage m_grayImage;  // the picture's client size, every byte 128; nothing shows it
};

}  // namespace orv::ui
