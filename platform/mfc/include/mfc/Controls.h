// The standard controls: static text and pictures, buttons (push, check,
// radio), combo boxes, sliders (trackbars), edits and scroll bars. A control
// class derived from one of them handles its own notifications through
// reflection (ON_CONTROL_REFLECT, ON_WM_HSCROLL_REFLECT).
#pragma once

#include <windows.h>

#include <string>

#include "mfc/Text.h"

#include "mfc/Wnd.h"

namespace mfc {

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    BOOL Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
    HICON SetIcon(HICON icon);
    HICON GetIcon() const;
    HBITMAP SetBitmap(HBITMAP bitmap);
    HBITMAP GetBitmap() const;
};

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    BOOL Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCheck() const;  // BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE
    void SetCheck(int check);
    UINT GetState() const;
    void SetState(BOOL highlight);
    UINT GetButtonStyle() const;
    void SetButtonStyle(UINT style, BOOL redraw = TRUE);
    HICON SetIcon(HICON icon);
    HBITMAP SetBitmap(HBITMAP bitmap);
};

class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);  // -1 clears the selection
    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    int GetLBText(int index, LPTSTR buffer) const;  // the buffer holds GetLBTextLen + 1 bytes
    void GetLBText(int index, tstring& text) const;
    int GetLBTextLen(int index) const;
    int AddString(LPCTSTR text);
    int InsertString(int index, LPCTSTR text);
    int DeleteString(UINT index);
    void ResetContent();
    int FindString(int startAfter, LPCTSTR text) const;
    int FindStringExact(int startAfter, LPCTSTR text) const;
    int SelectString(int startAfter, LPCTSTR text);
    BOOL GetDroppedState() const;
    void ShowDropDown(BOOL show = TRUE);
    BOOL LimitText(int maxChars);
};

class CSliderCtrl : public CWnd {
    DECLARE_DYNAMIC(CSliderCtrl)
public:
    // Sliders need the common controls, which the library starts once per module.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetRangeMin() const;
    int GetRangeMax() const;
    void GetRange(int& minimum, int& maximum) const;
    void SetRangeMin(int minimum, BOOL redraw = FALSE);
    void SetRangeMax(int maximum, BOOL redraw = FALSE);
    void SetRange(int minimum, int maximum, BOOL redraw = FALSE);
    int GetPos() const;
    void SetPos(int position);
    void SetTicFreq(int frequency);
    BOOL SetTic(int position);
    void ClearTics(BOOL redraw = FALSE);
    int GetLineSize() const;
    int SetLineSize(int size);
    int GetPageSize() const;
    int SetPageSize(int size);
};

class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void LimitText(int maxChars = 0);
    void SetLimitText(UINT maxChars);
    UINT GetLimitText() const;
    void GetSel(int& start, int& end) const;
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void ReplaceSel(LPCTSTR text, BOOL canUndo = FALSE);
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    int GetLineCount() const;
    BOOL GetModify() const;
    void SetModify(BOOL modified = TRUE);
};

class CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
public:
    int GetScrollPos() const;
    int SetScrollPos(int position, BOOL redraw = TRUE);
    void GetScrollRange(LPINT minimum, LPINT maximum) const;
    void SetScrollRange(int minimum, int maximum, BOOL redraw = TRUE);
};

// Registers the common controls' classes (trackbars and the rest) once for
// this module; dialogs with such controls call it before they are made.
void AfxInitCommonControlsOnce();

}  // namespace mfc
