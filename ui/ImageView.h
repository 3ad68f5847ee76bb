// A view of part of a page image in a window at a chosen zoom: the visible
// part is cut out, made into a view image of the window's size and rendered
// into a memory bitmap that Draw copies to the window. The scan-area preview
// binds one to its picture and redraws it on each paint; the system opens no
// page in it, so there every call ends with "not image opened" (123) and the
// preview's own drawing is what shows. A view that has pages to show derives
// and opens them with OpenPage (the tests' view does). Results are Win32
// error numbers; each failure also keeps its text (LastError).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ViewImage.h"

namespace orv::ui {

// The image information of the current page.
struct ImageInfo {
    const BYTE* lpImage = nullptr;
    LONG x = 0, y = 0, width = 0, length = 0;
    LONG bytesPerLine = 0;
    LONG bitsPerSample = 0;
    LONG samplesPerPixel = 0;
    LONG colourLayout = 0;
};

// The holder of an image-reading library: its handle and the two entries the
// view calls. This system loads none.
struct CResconLibrary {
    HMODULE module = nullptr;
    int(WINAPI* closePage)(ImageInfo*) = nullptr;
    void(WINAPI* terminate)() = nullptr;
};

// A draw call-back: (memory device context, width, height, user data);
// answering 0 leaves the window to it.
using ImageViewDrawCallback = int (*)(HDC, int, int, void*);

constexpr int kImageStateNone = 0;
constexpr int kImageStateFileOpened = 1;
constexpr int kImageStateOther = 2;

class CImageView {
public:
    CImageView();
    ~CImageView();
    CImageView(const CImageView&) = delete;
    CImageView& operator=(const CImageView&) = delete;

    void Init();
    void Destroy();
    void SetClientWindow(HWND window) { m_hwndClient = window; }
    void SetFreePosition(bool on) { m_freePosition = on; }
    int SetZoomMode(int mode);
    int SetZoom(double factor);
    int Scroll(int direction);
    int Redraw();
    int CutImage();
    int Draw();
    int CloseCurrentPageImage();
    void Close();
    void SetDrawCallback(ImageViewDrawCallback callback, void* userData);

    double zoom() const { return m_zoom; }
    int state() const { return m_state; }
    const std::string& LastError() const { return m_lastError; }

protected:
    // The view shows `page` (kept by the caller), centred, as a page opened
    // from a file (state 1) or of the other kind (state 2).
    void OpenPage(const ImageInfo& page, int state) {
        m_img = page;
        m_state = state;
        m_centreX = page.width / 2.0;
        m_centreY = page.length / 2.0;
    }

private:
    int Fail(int code, const char* text);
    void FreeBitmap();
    void KeepCentreInside(const ViewRect& visible);

    std::vector<void*> m_pages;
    std::vector<BYTE> m_secondBuffer;
    int m_currentPage = -1;
    int m_state = kImageStateNone;
    ImageInfo m_img{};
    HDC m_hMemoryDC = nullptr;
    HBITMAP m_hBitmap = nullptr;
    HWND m_hwndClient = nullptr;
    int m_zoomMode = kZoomWidth;
    double m_zoom = 1.0;
    int m_scrollDivisor = 4;
    bool m_freePosition = false;
    double m_centreX = 0, m_centreY = 0;
    ViewRect m_visible{};
    COLORREF m_background = RGB(255, 255, 255);
    bool m_smoothing = true;
    CResconLibrary* m_lpRescon = nullptr;
    ImageViewDrawCallback m_drawCallback = nullptr;
    void* m_drawUserData = nullptr;
    std::string m_lastError;
};

}  // namespace orv::ui
