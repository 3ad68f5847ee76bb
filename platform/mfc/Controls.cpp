/*
 * Wraps the standard Windows controls in thin classes. Most methods send the control one message
 * and cast the reply, so the control itself holds the state, and its return conventions, such as
 * -1 for a failed combo box call, reach the caller unchanged. The Create methods share one helper
 * that makes a child window. The slider first has the common controls library loaded, because its
 * window class comes from there, while the scroll bar calls the system's scroll functions on its
 * own handle.
 */
#include "mfc/Controls.h"

#include <commctrl.h>

namespace mfc {

IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

void AfxInitCommonControlsOnce() {
    // The library is loaded, not imported, so that modules without dialogs do
    // not need it; it stays loaded, as the classes it registers must.
    static volatile LONG started = 0;
    // InterlockedExchange hands back the old value: the first caller gets 0 and goes on, each
    // later one gets 1 and leaves. A failed load is therefore not tried again.
    if (InterlockedExchange(&started, 1) != 0) return;
    HMODULE library = LoadLibraryA("comctl32.dll");
    using InitFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    auto init = library ? reinterpret_cast<InitFn>(reinterpret_cast<void*>(GetProcAddress(library, "InitCommonControlsEx")))
                        : nullptr;
    if (!init) return;
    INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    init(&classes);
}

namespace {

// CreateEx takes a size where the caller gives corners: a rect of (10, 20, 110, 45) becomes
// position 10, 20 with width 100 and height 25. For a child window the menu argument carries the
// control's id, by which GetDlgItem finds it later.
BOOL CreateControl(CWnd& control, LPCTSTR className, LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return control.CreateEx(0, className, text, style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                            rect.bottom - rect.top, AfxGetSafeHwnd(parent), reinterpret_cast<HMENU>(UINT_PTR(id)));
}

}  // namespace

// Static.

BOOL CStatic::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateControl(*this, _T("STATIC"), text, style, rect, parent, id);
}
// Returns the icon it replaces, or null when there was none.
HICON CStatic::SetIcon(HICON icon) {
    return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon), 0));
}
HICON CStatic::GetIcon() const { return reinterpret_cast<HICON>(SendMessage(STM_GETICON, 0, 0)); }
HBITMAP CStatic::SetBitmap(HBITMAP bitmap) {
    return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}
HBITMAP CStatic::GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP, 0)); }

// Button.

BOOL CButton::Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateControl(*this, _T("BUTTON"), caption, style, rect, parent, id);
}
int CButton::GetCheck() const { return int(SendMessage(BM_GETCHECK)); }
void CButton::SetCheck(int check) { SendMessage(BM_SETCHECK, WPARAM(check)); }
// The reply combines the check state with the pushed and focus bits, so mask it before comparing.
UINT CButton::GetState() const { return UINT(SendMessage(BM_GETSTATE)); }
void CButton::SetState(BOOL highlight) { SendMessage(BM_SETSTATE, WPARAM(highlight)); }
// The low 16 bits of a window style belong to the control class, the high ones to the window
// itself: 0x50010003 (a visible child tab stop) gives 3, BS_AUTOCHECKBOX.
UINT CButton::GetButtonStyle() const { return UINT(GetWindowLongA(m_hWnd, GWL_STYLE)) & 0xFFFF; }
void CButton::SetButtonStyle(UINT style, BOOL redraw) { SendMessage(BM_SETSTYLE, style, redraw); }
HICON CButton::SetIcon(HICON icon) {
    return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)));
}
HBITMAP CButton::SetBitmap(HBITMAP bitmap) {
    return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}

// Combo box.

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateControl(*this, _T("COMBOBOX"), nullptr, style, rect, parent, id);
}
int CComboBox::GetCount() const { return int(SendMessage(CB_GETCOUNT)); }
int CComboBox::GetCurSel() const { return int(SendMessage(CB_GETCURSEL)); }
// An index of -1 clears the selection, and the control answers CB_ERR (-1) for that as well, so -1
// is not a failure in that case.
int CComboBox::SetCurSel(int index) { return int(SendMessage(CB_SETCURSEL, WPARAM(index))); }
// A failed call also yields CB_ERR, which cannot be told from an item whose stored data is -1.
DWORD_PTR CComboBox::GetItemData(int index) const { return DWORD_PTR(SendMessage(CB_GETITEMDATA, WPARAM(index))); }
int CComboBox::SetItemData(int index, DWORD_PTR data) {
    return int(SendMessage(CB_SETITEMDATA, WPARAM(index), LPARAM(data)));
}
// The message carries no buffer size: the caller must provide GetLBTextLen(index) + 1 characters.
int CComboBox::GetLBText(int index, LPTSTR buffer) const {
    return int(SendMessage(CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(buffer)));
}
void CComboBox::GetLBText(int index, tstring& text) const {
    const int length = GetLBTextLen(index);
    // A bad index reports CB_ERR; the caller then gets an empty text, not its old one.
    if (length < 0) {
        text.clear();
        return;
    }
    // One more than the length, for the terminator the control writes. For "Gray" the buffer is 5
    // characters, 4 are reported copied, and the resize below drops the terminator again.
    text.assign(size_t(length) + 1, TCHAR(0));
    const int copied = GetLBText(index, text.data());
    text.resize(size_t(copied > 0 ? copied : 0));
}
int CComboBox::GetLBTextLen(int index) const { return int(SendMessage(CB_GETLBTEXTLEN, WPARAM(index))); }
// Returns the index where the text landed, which in a sorted list need not be the end.
int CComboBox::AddString(LPCTSTR text) { return int(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
// Does not sort, even in a sorted list; an index of -1 appends.
int CComboBox::InsertString(int index, LPCTSTR text) {
    return int(SendMessage(CB_INSERTSTRING, WPARAM(index), reinterpret_cast<LPARAM>(text)));
}
int CComboBox::DeleteString(UINT index) { return int(SendMessage(CB_DELETESTRING, index)); }
void CComboBox::ResetContent() { SendMessage(CB_RESETCONTENT); }
// Matches items that begin with the text, ignoring case. The search starts after the given index
// and wraps round to the top; -1 searches from the first item.
int CComboBox::FindString(int startAfter, LPCTSTR text) const {
    return int(SendMessage(CB_FINDSTRING, WPARAM(startAfter), reinterpret_cast<LPARAM>(text)));
}
// Same search order as FindString, but the whole item must match.
int CComboBox::FindStringExact(int startAfter, LPCTSTR text) const {
    return int(SendMessage(CB_FINDSTRINGEXACT, WPARAM(startAfter), reinterpret_cast<LPARAM>(text)));
}
int CComboBox::SelectString(int startAfter, LPCTSTR text) {
    return int(SendMessage(CB_SELECTSTRING, WPARAM(startAfter), reinterpret_cast<LPARAM>(text)));
}
BOOL CComboBox::GetDroppedState() const { return BOOL(SendMessage(CB_GETDROPPEDSTATE)); }
void CComboBox::ShowDropDown(BOOL show) { SendMessage(CB_SHOWDROPDOWN, WPARAM(show)); }
BOOL CComboBox::LimitText(int maxChars) { return BOOL(SendMessage(CB_LIMITTEXT, WPARAM(maxChars))); }

// Slider.

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // Must come before the creation below, which fails while the trackbar class is not registered.
    AfxInitCommonControlsOnce();
    return CreateControl(*this, TRACKBAR_CLASS, nullptr, style, rect, parent, id);
}
int CSliderCtrl::GetRangeMin() const { return int(SendMessage(TBM_GETRANGEMIN)); }
int CSliderCtrl::GetRangeMax() const { return int(SendMessage(TBM_GETRANGEMAX)); }
void CSliderCtrl::GetRange(int& minimum, int& maximum) const {
    minimum = GetRangeMin();
    maximum = GetRangeMax();
}
void CSliderCtrl::SetRangeMin(int minimum, BOOL redraw) { SendMessage(TBM_SETRANGEMIN, redraw, minimum); }
void CSliderCtrl::SetRangeMax(int maximum, BOOL redraw) { SendMessage(TBM_SETRANGEMAX, redraw, maximum); }
void CSliderCtrl::SetRange(int minimum, int maximum, BOOL redraw) {
    // Both ends as 32-bit values (TBM_SETRANGE packs them into 16 bits each).
    SendMessage(TBM_SETRANGEMIN, FALSE, minimum);
    // Only the second message may redraw, so the slider is not painted halfway with the new
    // minimum and the old maximum.
    SendMessage(TBM_SETRANGEMAX, redraw, maximum);
}
int CSliderCtrl::GetPos() const { return int(SendMessage(TBM_GETPOS)); }
void CSliderCtrl::SetPos(int position) { SendMessage(TBM_SETPOS, TRUE, position); }
// Takes effect only on a slider created with TBS_AUTOTICKS.
void CSliderCtrl::SetTicFreq(int frequency) { SendMessage(TBM_SETTICFREQ, WPARAM(frequency)); }
BOOL CSliderCtrl::SetTic(int position) { return BOOL(SendMessage(TBM_SETTIC, 0, position)); }
void CSliderCtrl::ClearTics(BOOL redraw) { SendMessage(TBM_CLEARTICS, redraw); }
int CSliderCtrl::GetLineSize() const { return int(SendMessage(TBM_GETLINESIZE)); }
// Returns the previous line size.
int CSliderCtrl::SetLineSize(int size) { return int(SendMessage(TBM_SETLINESIZE, 0, size)); }
int CSliderCtrl::GetPageSize() const { return int(SendMessage(TBM_GETPAGESIZE)); }
int CSliderCtrl::SetPageSize(int size) { return int(SendMessage(TBM_SETPAGESIZE, 0, size)); }

// Edit.

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateControl(*this, _T("EDIT"), nullptr, style, rect, parent, id);
}
void CEdit::LimitText(int maxChars) { SendMessage(EM_LIMITTEXT, WPARAM(maxChars)); }
void CEdit::SetLimitText(UINT maxChars) { SendMessage(EM_SETLIMITTEXT, maxChars); }
UINT CEdit::GetLimitText() const { return UINT(SendMessage(EM_GETLIMITTEXT)); }
void CEdit::GetSel(int& start, int& end) const {
    DWORD first = 0, last = 0;
    // The positions come back through the two pointers because the message's return value packs
    // them into 16 bits each, too few for long texts.
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&last));
    start = int(first);
    end = int(last);
}
// A range of 0 to -1 selects the whole text; a start of -1 removes the selection.
void CEdit::SetSel(int start, int end, BOOL noScroll) {
    SendMessage(EM_SETSEL, WPARAM(start), end);
    // EM_SETSEL moves the caret but does not bring it into view.
    if (!noScroll) SendMessage(EM_SCROLLCARET);
}
// Without a selection the text is inserted at the caret.
void CEdit::ReplaceSel(LPCTSTR text, BOOL canUndo) {
    SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text));
}
BOOL CEdit::SetReadOnly(BOOL readOnly) { return BOOL(SendMessage(EM_SETREADONLY, readOnly)); }
int CEdit::GetLineCount() const { return int(SendMessage(EM_GETLINECOUNT)); }
BOOL CEdit::GetModify() const { return BOOL(SendMessage(EM_GETMODIFY)); }
void CEdit::SetModify(BOOL modified) { SendMessage(EM_SETMODIFY, modified); }

// Scroll bar.

int CScrollBar::GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
// SB_CTL means that the handle is itself a scroll bar control, not a window with scroll bars on
// its edges. Returns the previous position.
int CScrollBar::SetScrollPos(int position, BOOL redraw) { return ::SetScrollPos(m_hWnd, SB_CTL, position, redraw); }
void CScrollBar::GetScrollRange(LPINT minimum, LPINT maximum) const {
    ::GetScrollRange(m_hWnd, SB_CTL, minimum, maximum);
}
void CScrollBar::SetScrollRange(int minimum, int maximum, BOOL redraw) {
    ::SetScrollRange(m_hWnd, SB_CTL, minimum, maximum, redraw);
}

}  // namespace mfc
