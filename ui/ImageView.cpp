/*
 * Renders the visible part of a page image into a memory bitmap and copies that to a client
 * window. Zoom and scroll calls change the zoom or the centre, which is kept in image pixels, and
 * end in Redraw, which runs CutImage and then Draw. CutImage works out the visible rectangle and
 * rebuilds the bitmap; Draw only copies the one it finds. A client window and an open page must be
 * set first, else the calls return an error code and leave its text in m_lastError.
 */
#include "ImageView.h"

#include <algorithm>
#include <cstdlib>

namespace orv::ui {

namespace {

constexpr int kNoImage = ERROR_INVALID_NAME;         // 123
constexpr int kBadWindow = ERROR_INVALID_HANDLE;      // 6
constexpr int kNoMemory = ERROR_NOT_ENOUGH_MEMORY;    // 8
constexpr int kNoBitmap = ERROR_NOT_FOUND;            // 1168
constexpr int kNotLoaded = ERROR_MOD_NOT_FOUND;       // 126
constexpr int kNoEntry = ERROR_PROC_NOT_FOUND;        // 127

// A missing or destroyed window gives 0 by 0, so code that creates bitmaps from this size has to
// raise it to 1.
SIZE ClientSize(HWND window) {
    RECT r{};
    if (window && IsWindow(window)) GetClientRect(window, &r);
    return {r.right - r.left, r.bottom - r.top};
}

// A top-down device-independent bitmap header for a view image: 1 bit (0
// white, 1 black), 8 bits (a grey ramp) or 24 bits.
struct DibHeader {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};

void DescribeView(const ViewImage& view, DibHeader* dib) {
    ZeroMemory(dib, sizeof *dib);
    BITMAPINFOHEADER& h = dib->header;
    h.biSize = sizeof h;
    h.biWidth = view.width;
    // A negative height tells GDI that the first row in memory is the top one.
    h.biHeight = -view.height;
    h.biPlanes = 1;
    // 1 x 1 gives 1 bit, 8 x 1 gives 8 and 8 x 3 gives 24; only the first two need a colour table.
    h.biBitCount = static_cast<WORD>(view.bitsPerSample * view.samplesPerPixel);
    h.biCompression = BI_RGB;
    if (view.bitsPerSample == 1) {
        dib->colours[0] = {255, 255, 255, 0};
        dib->colours[1] = {0, 0, 0, 0};
        h.biClrUsed = 2;
    } else if (view.samplesPerPixel == 1) {
        for (int i = 0; i < 256; ++i) {
            const BYTE v = static_cast<BYTE>(i);
            dib->colours[i] = {v, v, v, 0};
        }
        h.biClrUsed = 256;
    }
}

}  // namespace

CImageView::CImageView() { Init(); }

CImageView::~CImageView() { Destroy(); }

int CImageView::Fail(int code, const char* text) {
    m_lastError = text;
    return code;
}

// Overwrites the handles and the library pointer without releasing them, so a view that has been
// in use must go through Destroy first.
void CImageView::Init() {
    m_pages.clear();
    m_secondBuffer.clear();
    m_currentPage = -1;
    m_state = kImageStateNone;
    m_img = ImageInfo{};
    m_hMemoryDC = nullptr;
    m_hBitmap = nullptr;
    m_hwndClient = nullptr;
    m_zoomMode = kZoomWidth;
    m_zoom = 1.0;
    m_scrollDivisor = 4;
    m_freePosition = false;
    m_centreX = m_centreY = 0;
    m_visible = ViewRect{};
    m_background = RGB(255, 255, 255);
    m_smoothing = true;
    m_lpRescon = nullptr;
    m_drawCallback = nullptr;
    m_drawUserData = nullptr;
    m_lastError.clear();
}

void CImageView::Destroy() {
    // Close comes first because closing a page opened from a file still calls into the library.
    // For the same reason terminate runs before FreeLibrary unloads its code.
    Close();
    if (m_lpRescon) {
        if (m_lpRescon->terminate) m_lpRescon->terminate();
        if (m_lpRescon->module) FreeLibrary(m_lpRescon->module);
        delete m_lpRescon;
        m_lpRescon = nullptr;
    }
}

void CImageView::SetDrawCallback(ImageViewDrawCallback callback, void* userData) {
    m_drawCallback = callback;
    m_drawUserData = userData;
}

void CImageView::KeepCentreInside(const ViewRect& visible) {
    ClampCentre(m_img.width, m_img.length, visible.Width(), visible.Height(), &m_centreX, &m_centreY);
}

// The clamped factor stays in m_zoom even when Redraw fails. CutImage passes it through FitZoom
// again, so the current zoom mode has a say in the final value.
int CImageView::SetZoom(double factor) {
    m_zoom = ClampZoom(factor);
    const SIZE window = ClientSize(m_hwndClient);
    m_visible = VisibleRect(m_zoom, m_img.width, m_img.length, window.cx, window.cy, m_centreX, m_centreY);
    if (!m_freePosition) KeepCentreInside(m_visible);
    return Redraw();
}

int CImageView::SetZoomMode(int mode) {
    m_zoomMode = mode;
    double factor = m_zoom;
    if (mode == kZoomIn) factor *= 2;
    else if (mode == kZoomOut) factor /= 2;
    return SetZoom(factor);
}

int CImageView::Scroll(int direction) {
    if (m_state == kImageStateNone) return Fail(kNoImage, "CImageView::Scroll; not image opened");
    if (!IsWindow(m_hwndClient)) return Fail(kBadWindow, "CImageView::Scroll; invalid m_hwndClient");
    const SIZE window = ClientSize(m_hwndClient);
    const ViewRect visible = VisibleRect(m_zoom, m_img.width, m_img.length, window.cx, window.cy, m_centreX, m_centreY);
    // A step is a quarter of the visible size in image pixels, by integer division: 1000 visible
    // columns move by 250. The lower limit of 1 keeps scrolling alive when fewer than 4 are
    // visible.
    const double stepX = std::max(1, visible.Width() / m_scrollDivisor);
    const double stepY = std::max(1, visible.Height() / m_scrollDivisor);
    // 0 is left, 1 up, 2 right and 3 down; another value moves nothing but still redraws.
    switch (direction) {
    case 0: m_centreX -= stepX; break;
    case 1: m_centreY -= stepY; break;
    case 2: m_centreX += stepX; break;
    case 3: m_centreY += stepY; break;
    default: break;
    }
    // The rectangle from before the move will do, since only its width and height are used.
    if (!m_freePosition) KeepCentreInside(visible);
    return Redraw();
}

int CImageView::Redraw() {
    const int rc = CutImage();
    return rc == 0 ? Draw() : rc;
}

void CImageView::FreeBitmap() {
    if (m_hBitmap) DeleteObject(m_hBitmap);
    if (m_hMemoryDC) DeleteDC(m_hMemoryDC);
    m_hBitmap = nullptr;
    m_hMemoryDC = nullptr;
}

int CImageView::CutImage() {
    if (m_state == kImageStateNone) return Fail(kNoImage, "CImageView::CutImage; not image opened");
    if (m_img.lpImage == nullptr) return Fail(kNoImage, "CImageView::CutImage; m_img.lpImage is NULL");
    if (!IsWindow(m_hwndClient)) return Fail(kBadWindow, "CImageView::CutImage; m_hwndClient is invalid");
    // The checks above leave the previous bitmap in place. A failure from here on leaves none, and
    // Draw then answers kNoBitmap.
    FreeBitmap();
    const SIZE window = ClientSize(m_hwndClient);
    m_zoom = ClampZoom(FitZoom(m_zoom, m_img.width, m_img.length, m_zoomMode, window.cx, window.cy));
    if (m_zoomMode == kZoomWidth) m_centreX = m_img.width / 2.0;
    if (m_zoomMode == kZoomHeight) m_centreY = m_img.length / 2.0;
    ViewRect visible = VisibleRect(m_zoom, m_img.width, m_img.length, window.cx, window.cy, m_centreX, m_centreY);
    if (!m_freePosition) {
        // Clamping may move the centre, so the rectangle is computed a second time from the new
        // one.
        KeepCentreInside(visible);
        visible = VisibleRect(m_zoom, m_img.width, m_img.length, window.cx, window.cy, m_centreX, m_centreY);
    }
    m_visible = visible;
    const auto side = [](int32_t visibleSize, double factor, LONG windowSize) {
        // The view's size in window pixels, held between 1 and the window's size: 399 at zoom 0.5
        // gives 200, and in a window of 150 it gives 150. The comparison is made in double, so a
        // large product never reaches the cast.
        const double v = (visibleSize + 1) * factor;
        return std::max<LONG>(1, std::min<LONG>(windowSize, v > windowSize ? windowSize : static_cast<LONG>(v)));
    };
    const LONG viewWidth = side(visible.Width(), m_zoom, std::max<LONG>(window.cx, 1));
    const LONG viewHeight = side(visible.Height(), m_zoom, std::max<LONG>(window.cy, 1));

    ViewSource source;
    source.pixels = m_img.lpImage;
    source.width = m_img.width;
    source.length = m_img.length;
    source.bytesPerLine = m_img.bytesPerLine;
    source.bitsPerSample = m_img.bitsPerSample;
    source.samplesPerPixel = m_img.samplesPerPixel;
    source.colourLayout = m_img.colourLayout;
    ViewImage view;
    const int made = MakeViewImage(source, visible, viewWidth, viewHeight, m_smoothing, &view);
    if (made != 0) {
        char text[64];
        wsprintfA(text, "CImageView::CutImage; View error %d", made);
        return Fail(made, text);
    }
    // For pages of state 2 the first and third byte of each pixel change places; a 24-bit DIB is
    // read as blue, green, red.
    if (m_state == kImageStateOther && view.samplesPerPixel == 3) {
        for (int32_t y = 0; y < view.height; ++y) {
            BYTE* row = view.pixels.data() + static_cast<size_t>(y) * view.bytesPerLine;
            for (int32_t x = 0; x < view.width; ++x) std::swap(row[x * 3], row[x * 3 + 2]);
        }
    }

    HDC windowDc = GetDC(m_hwndClient);
    m_hMemoryDC = CreateCompatibleDC(windowDc);
    // Made from the window's device context, because a new memory context holds a monochrome
    // bitmap and would yield another monochrome one.
    m_hBitmap = CreateCompatibleBitmap(windowDc, std::max<LONG>(window.cx, 1), std::max<LONG>(window.cy, 1));
    ReleaseDC(m_hwndClient, windowDc);
    if (!m_hMemoryDC || !m_hBitmap) {
        FreeBitmap();
        return Fail(kNoMemory, "CImageView::CutImage; no memory bitmap");
    }
    HGDIOBJ old = SelectObject(m_hMemoryDC, m_hBitmap);
    HBRUSH background = CreateSolidBrush(m_background);
    RECT all{0, 0, window.cx, window.cy};
    FillRect(m_hMemoryDC, &all, background);
    DeleteObject(background);
    // A view smaller than the window is centred: 600 in 800 starts at 100. With free positioning
    // it starts at the top left corner.
    const int x = m_freePosition ? 0 : (window.cx - view.width) / 2;
    const int y = m_freePosition ? 0 : (window.cy - view.height) / 2;
    DibHeader dib;
    DescribeView(view, &dib);
    SetDIBitsToDevice(m_hMemoryDC, x, y, view.width, view.height, 0, 0, 0, view.height, view.pixels.data(),
                      reinterpret_cast<const BITMAPINFO*>(&dib), DIB_RGB_COLORS);
    // The bitmap is selected out again here and on both ways out of Draw, since FreeBitmap deletes
    // it before the context and GDI does not delete a selected bitmap.
    SelectObject(m_hMemoryDC, old);
    return 0;
}

int CImageView::Draw() {
    if (m_hwndClient == nullptr) return Fail(kBadWindow, "CImageView::Draw; m_hwndClient is NULL");
    if (!m_hMemoryDC || !m_hBitmap) return Fail(kNoBitmap, "CImageView::Draw; m_hMemoryDC or m_hBitmap is NULL");
    HGDIOBJ old = SelectObject(m_hMemoryDC, m_hBitmap);
    const SIZE window = ClientSize(m_hwndClient);
    // The call-back can draw on the finished picture before it is copied. Its answer 0 skips the
    // copy; other answers let it go ahead.
    if (m_drawCallback && m_drawCallback(m_hMemoryDC, window.cx, window.cy, m_drawUserData) == 0) {
        SelectObject(m_hMemoryDC, old);
        return 0;
    }
    HDC dc = GetDC(m_hwndClient);
    BitBlt(dc, 0, 0, window.cx, window.cy, m_hMemoryDC, 0, 0, SRCCOPY);
    ReleaseDC(m_hwndClient, dc);
    SelectObject(m_hMemoryDC, old);
    return 0;
}

int CImageView::CloseCurrentPageImage() {
    if (m_state != kImageStateFileOpened)
        return Fail(kNoImage, "CImageView::CloseCurrentPageImage; not IMAGESTATE_FILEOPENED");
    if (m_lpRescon == nullptr) return Fail(kNoMemory, "CImageView::CloseCurrentPageImage; m_lpRescon is NULL");
    if (m_lpRescon->module == nullptr) return Fail(kNotLoaded, "CImageView::CloseCurrentPageImage; library not loaded");
    if (m_lpRescon->closePage == nullptr) return Fail(kNoEntry, "CImageView::CloseCurrentPageImage; entry missing");
    m_lpRescon->closePage(&m_img);
    m_img = ImageInfo{};
    return 0;
}

void CImageView::Close() {
    // The page blocks belong to the view and are released with free, so they have to come from
    // malloc.
    for (void* page : m_pages) std::free(page);
    m_pages.clear();
    FreeBitmap();
    // Must run before m_state is reset, because it acts only in state 1. In other states it fails
    // as expected and the result is dropped, though its text stays in m_lastError.
    CloseCurrentPageImage();
    m_img = ImageInfo{};
    m_state = kImageStateNone;
    m_currentPage = -1;
    m_secondBuffer.clear();
    m_visible = ViewRect{};
}

}  // namespace orv::ui
