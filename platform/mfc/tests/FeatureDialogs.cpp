/*
 * Implements dialogs and controls whose handlers append lines to a log, so the order of the lines
 * shows the order of the messages. The focus and canvas dialogs keep a reference to the caller's
 * log and pass its address to their child control, so the log must outlive them. Message maps
 * route messages to the handlers, and DDX_Control ties a child object to its template item.
 * RegisterCanvasClass must run before a canvas dialog is created.
 */
#include "FeatureDialogs.h"

namespace mfctest {

namespace {

std::string IdOf(const mfc::CWnd* window) {
    return window ? std::to_string(::GetDlgCtrlID(window->m_hWnd)) : std::string("none");
}

std::string At(mfc::CPoint point) { return std::to_string(point.x) + "," + std::to_string(point.y); }

}  // namespace

int CCountedException::s_deleted = 0;

void RegisterCanvasClass() {
    WNDCLASS canvas{};
    canvas.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    // Until DDX_Control binds a CCanvas, the item's messages get only this default handling.
    canvas.lpfnWndProc = ::DefWindowProc;
    canvas.hInstance = mfc::AfxGetResourceHandle();
    canvas.hCursor = LoadCursor(nullptr, IDC_ARROW);
    canvas.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    canvas.lpszClassName = kCanvasClass;
    if (!mfc::AfxRegisterClass(&canvas)) mfc::AfxThrowResourceException();
}

// Order matters: each DDV check follows its own transfer, and a failed one ends the exchange.
// Saving "ok" and 400 leaves both in the members, but m_side is not reached.
void CExchangeDialog::DoDataExchange(mfc::CDataExchange* dx) {
    mfc::DDX_Text(dx, IDC_WORD, m_word);
    mfc::DDV_MaxChars(dx, m_word, 16);
    mfc::DDX_Text(dx, IDC_EDGE, m_edge);
    mfc::DDV_MinMaxInt(dx, m_edge, 1, 399);
    // m_side is the index within the group: IDC_SIDE_C gives 2, and -1 means none checked.
    mfc::DDX_Radio(dx, IDC_SIDE_A, m_side);
}

BEGIN_MESSAGE_MAP(CAreaEdit, mfc::CEdit)
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

void CAreaEdit::OnKillFocus(mfc::CWnd* newWindow) {
    m_log->push_back("edit " + IdOf(this) + " loses the focus to " + IdOf(newWindow));
    // The edit's own handling, which tells the dialog (EN_KILLFOCUS).
    CEdit::OnKillFocus(newWindow);
    // Logged after the base call, so the dialog's EN_KILLFOCUS line falls between the two edit
    // lines.
    m_log->push_back("edit " + IdOf(this) + " done");
}

BEGIN_MESSAGE_MAP(CFocusDialog, mfc::CDialog)
    ON_EN_KILLFOCUS(IDC_LEFT, OnLeftKillFocus)
    ON_EN_KILLFOCUS(IDC_TOP, OnTopKillFocus)
END_MESSAGE_MAP()

void CFocusDialog::DoDataExchange(mfc::CDataExchange* dx) { mfc::DDX_Control(dx, IDC_LEFT, m_left); }

void CFocusDialog::OnLeftKillFocus() { m_log.push_back("dialog EN_KILLFOCUS " + std::to_string(IDC_LEFT)); }
void CFocusDialog::OnTopKillFocus() { m_log.push_back("dialog EN_KILLFOCUS " + std::to_string(IDC_TOP)); }

BEGIN_MESSAGE_MAP(CCanvas, mfc::CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_SETCURSOR()
    ON_WM_CAPTURECHANGED()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_APP, OnWhichCursor)
    ON_MESSAGE(WM_APP + 1, OnFlush)
END_MESSAGE_MAP()

void CCanvas::OnPaint() {
    PAINTSTRUCT paint{};
    // BeginPaint validates the update region; without it WM_PAINT would keep coming.
    HDC dc = ::BeginPaint(m_hWnd, &paint);
    RECT client{};
    GetClientRect(&client);
    HBRUSH fill = CreateSolidBrush(kFill);
    FillRect(dc, &client, fill);
    DeleteObject(fill);
    ::EndPaint(m_hWnd, &paint);
    m_log->push_back("paint");
}

void CCanvas::OnLButtonDown(UINT keys, mfc::CPoint point) {
    m_log->push_back("down " + At(point) + " keys " + std::to_string(keys));
    SetCapture();
}

void CCanvas::OnMouseMove(UINT, mfc::CPoint point) {
    m_log->push_back("move " + At(point) + (GetCapture() == this ? " captured" : ""));
}

void CCanvas::OnLButtonUp(UINT, mfc::CPoint point) {
    m_log->push_back("up " + At(point));
    // Sends WM_CAPTURECHANGED before returning, so "capture to none" follows the "up" line.
    ReleaseCapture();
}

void CCanvas::OnRButtonDown(UINT, mfc::CPoint) {
    m_log->push_back("right down throws");
    // Thrown as a pointer, so whoever catches it must delete it; s_deleted counts that.
    throw new CCountedException;
}

void CCanvas::OnRButtonUp(UINT, mfc::CPoint) {
    m_log->push_back("right up throws");
    mfc::AfxThrowResourceException();
}

BOOL CCanvas::OnSetCursor(mfc::CWnd* window, UINT hitTest, UINT message) {
    m_log->push_back("cursor over " + std::string(window == this ? "canvas" : "other") + " hit " +
                     std::to_string(hitTest) + " message " + std::to_string(message));
    ::SetCursor(LoadCursor(nullptr, IDC_CROSS));
    return TRUE;
}

void CCanvas::OnCaptureChanged(mfc::CWnd* newCapture) {
    m_log->push_back("capture to " + std::string(newCapture ? "a window" : "none"));
}

void CCanvas::OnDestroy() {
    m_log->push_back("canvas destroyed");
    CWnd::OnDestroy();
}

LRESULT CCanvas::OnWhichCursor(WPARAM, LPARAM) {
    // Comparing handles works because LoadCursor returns the same shared handle for a system
    // cursor.
    m_log->push_back(::GetCursor() == LoadCursor(nullptr, IDC_WAIT) ? "wait cursor" : "own cursor");
    return 0;
}

LRESULT CCanvas::OnFlush(WPARAM event, LPARAM) {
    // Messages posted earlier to this window are handled by now, so the waiting thread can read
    // their effects.
    SetEvent(reinterpret_cast<HANDLE>(event));
    return 0;
}

BOOL CCanvasDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    // The base call above runs the exchange that binds m_canvas, so the check must come after it.
    m_log.push_back(std::string("canvas ") + (m_canvas.m_hWnd ? "bound" : "not bound"));
    return TRUE;
}

void CCanvasDialog::DoDataExchange(mfc::CDataExchange* dx) { mfc::DDX_Control(dx, IDC_CANVAS, m_canvas); }

}  // namespace mfctest
