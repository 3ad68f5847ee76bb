// Windows: the object of a window, its handle map and the usual wrappers.
//
// Every module that links the library keeps its own map from window handles
// to objects. A window gets its object in one of three ways: created by it
// (Create, CreateEx, a dialog), subclassed (SubclassWindow, SubclassDlgItem,
// DDX_Control), or attached without subclassing (Attach). A subclassed or
// created window's messages go through the object's message map; when the
// window is destroyed (WM_NCDESTROY) the object lets go of it and the map
// forgets it. FromHandle answers a borrowed object for a window that has none;
// it stays valid while that window exists.
//
// Text is of the build's kind (Text.h).
#pragma once

#include <windows.h>

#include <string>

#include "mfc/Text.h"

#include "mfc/Gdi.h"
#include "mfc/MessageMap.h"

namespace mfc {

class CDataExchange;

class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd();
    // Destroys a window it still holds (from the window's own thread).
    ~CWnd() override;

    HWND m_hWnd = nullptr;
    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }

    // The handle map of this module.
    static CWnd* FromHandle(HWND window);           // the window's object, else a borrowed one; null for null
    static CWnd* FromHandlePermanent(HWND window);  // the window's own object, else null
    BOOL Attach(HWND window);                       // maps without subclassing; FALSE when mapped already
    HWND Detach();
    // Routes the window's messages through this object (FALSE when the window
    // does not exist or already has an object of this module).
    BOOL SubclassWindow(HWND window);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    // Creation: the object is attached before WM_NCCREATE, so its map sees WM_CREATE.
    virtual BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                        UINT id, LPVOID param = nullptr);
    virtual BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y,
                          int width, int height, HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
    virtual BOOL DestroyWindow();

    // Message handling. WindowProc runs the map (OnWndMsg) and else DefWindowProc,
    // which passes the message to the window's own procedure.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // WM_COMMAND: reflected to the control first, then the map's command entries.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A notification reflected from the parent; TRUE when this object handled it.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Called by the modal loop before a message of this window or a child is
    // dispatched; TRUE when it was taken (a dialog's keyboard navigation).
    virtual BOOL PreTranslateMessage(MSG* msg);
    // After the window is gone and the object let go of it.
    virtual void PostNcDestroy();
    // The message being handled, passed on to the window's own procedure.
    LRESULT Default();
    // Reflects the message being handled to this (child) object.
    BOOL SendChildNotifyLastMsg(LRESULT* result = nullptr);

    // Data exchange between the object's members and its child controls.
    virtual void DoDataExchange(CDataExchange* dx);
    // FALSE when a field did not validate.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // Default handlers, for the maps' ON_WM_ entries and for derived handlers to call.
    int OnCreate(LPCREATESTRUCT createStruct);
    void OnDestroy();
    void OnClose();
    void OnPaint();
    void OnTimer(UINT_PTR id);
    void OnSize(UINT type, int width, int height);
    void OnShowWindow(BOOL show, UINT status);
    // Reflected to the scroll bar or slider `bar` when it has an object, else the default.
    void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    void OnVScroll(UINT code, UINT position, CScrollBar* bar);
    void OnDrawItem(int id, LPDRAWITEMSTRUCT drawItem);
    void OnKillFocus(CWnd* newWindow);       // the window taking the focus (may be null)
    void OnSetFocus(CWnd* oldWindow);        // the window losing it (may be null)
    void OnCaptureChanged(CWnd* newCapture); // the window taking the capture (may be null)
    // While the module's wait cursor is on, the base shows it and answers TRUE.
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    BOOL OnEraseBkgnd(HDC dc);
    void OnMouseMove(UINT keys, CPoint point);
    void OnLButtonDown(UINT keys, CPoint point);
    void OnLButtonUp(UINT keys, CPoint point);
    void OnLButtonDblClk(UINT keys, CPoint point);
    void OnRButtonDown(UINT keys, CPoint point);
    void OnRButtonUp(UINT keys, CPoint point);

    // The usual wrappers.
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0);
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int id);
    CWnd* GetParent() const;
    CWnd* GetOwner() const;
    CWnd* GetTopLevelParent() const;
    CWnd* GetDlgItem(int id) const;  // null when the item does not exist
    void GetDlgItem(int id, HWND* window) const;
    CWnd* GetWindow(UINT command) const;
    BOOL IsChild(const CWnd* window) const;

    void SetWindowText(LPCTSTR text);
    int GetWindowText(LPTSTR buffer, int size) const;
    void GetWindowText(tstring& text) const;
    int GetWindowTextLength() const;
    void SetDlgItemText(int id, LPCTSTR text);
    int GetDlgItemText(int id, LPTSTR buffer, int size) const;
    int GetDlgItemText(int id, tstring& text) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void GetWindowRect(LPRECT rect) const;
    void GetClientRect(LPRECT rect) const;
    void ScreenToClient(LPPOINT point) const;
    void ScreenToClient(LPRECT rect) const;
    void ClientToScreen(LPPOINT point) const;
    void ClientToScreen(LPRECT rect) const;
    void CenterWindow(CWnd* alternateOwner = nullptr);
    void BringWindowToTop();
    BOOL SetForegroundWindow();

    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();  // the window that had the capture
    static CWnd* GetCapture();
    static CWnd* GetActiveWindow();
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT rect = nullptr, HRGN region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    void SetRedraw(BOOL redraw = TRUE);

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;  // borrowed; null when the window uses the system font
    HICON SetIcon(HICON icon, BOOL big);
    HICON GetIcon(BOOL big) const;
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC proc = nullptr);
    BOOL KillTimer(UINT_PTR id);
    int MessageBox(LPCTSTR text, LPCTSTR caption = nullptr, UINT type = MB_OK);

protected:
    // The window procedure the object replaced (or the class's own).
    WNDPROC m_pfnSuper = nullptr;
    // The message being handled (Default passes it on).
    MSG m_lastMsg{};
    // How many of its messages are being handled now (nested).
    int m_nDispatch = 0;
    // Window state flags of the modal loop (CDialog).
    static constexpr UINT WF_MODALLOOP = 0x0008;      // a modal loop runs for the window
    static constexpr UINT WF_CONTINUEMODAL = 0x0010;  // and goes on until EndModalLoop
    UINT m_nFlags = 0;

    friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    friend LRESULT AfxCallWndProc(CWnd*, HWND, UINT, WPARAM, LPARAM);
    friend LRESULT CALLBACK AfxCbtFilterHook(int, WPARAM, LPARAM);

    // Runs the handler `entry` for the message.
    LRESULT CallHandler(const AFX_MSGMAP_ENTRY& entry, UINT message, WPARAM wParam, LPARAM lParam);
    // WM_HELP without a handler: the Help command to the program's main
    // window (F1 alone in a top-level window); FALSE when it is not sent.
    BOOL SendHelpCommand();
    // Hooks window creation on this thread so that the next window made is
    // attached to `this` and subclassed before its first message.
    HHOOK HookWindowCreate();
    void UnhookWindowCreate(HHOOK hook);
    // After a creation under the hook: TRUE when `window` was made and is this object's.
    BOOL TakeCreatedWindow(HWND window);
    // Ends a modal loop running for this window.
    void EndModalLoop(int result);
    int m_nModalResult = -1;

    DECLARE_MESSAGE_MAP()
};

// The window procedure of every subclassed or created window of this module.
LRESULT CALLBACK AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The handle of `window`, null for a null object.
inline HWND AfxGetSafeHwnd(const CWnd* window) { return window ? window->m_hWnd : nullptr; }
// How many windows of this module have their own object now (the handle map's size).
size_t AfxGetPermanentWindowCount();

// Registers a window class unless `windowClass->hInstance` has one of that
// name already (the first object of a custom class registers it). A dialog
// template item of the class then gets its object by DDX_Control or
// SubclassDlgItem, and its map sees the item's paint, mouse, capture, cursor
// and destroy messages. A class made with the default window procedure (or
// AfxWndProc) works either way. FALSE when the class can be neither found nor
// registered (throw AfxThrowResourceException then, as the original does).
BOOL AfxRegisterClass(WNDCLASS* windowClass);

}  // namespace mfc
