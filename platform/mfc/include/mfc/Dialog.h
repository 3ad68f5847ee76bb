// Dialogs: modal or modeless, from a template resource (by id or name, taken
// from this module's resources; see ModuleState.h) or from a template in
// memory. The object is attached to the dialog window before WM_NCCREATE, so
// its map sees WM_CREATE, which a dialog procedure never does.
//
// OnInitDialog binds the controls (DoDataExchange with DDX_Control); IDOK
// reaches OnOK, IDCANCEL, the Esc key and the close box reach OnCancel.
#pragma once

#include <windows.h>

#include <string>

#include "mfc/Exceptions.h"
#include "mfc/Text.h"

#include "mfc/Wnd.h"

namespace mfc {

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate);

    // The item `id` of the dialog, or null when the template has none.
    HWND PrepareCtrl(int id);
    // The same for an edit: the DDV_ rules that follow apply to it.
    HWND PrepareEditCtrl(int id);
    // Puts the focus on the last control (selecting an edit's text) and
    // throws CUserException*, which UpdateData catches: it answers FALSE.
    [[noreturn]] void Fail();

    BOOL m_bSaveAndValidate;  // TRUE: controls to members; FALSE: members to controls
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;
};

// Binds `control` to item `id` (subclassed, so its reflected notifications
// reach it). An item the template does not have is skipped: the control stays
// without a window, and the operations that look at its window do nothing.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, tstring& value);
// Saving a text that is not a whole number within int's range tells the user
// ("Enter a whole number.") and fails (UpdateData answers FALSE).
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
// A group of radio buttons, `id` its first: the index of the checked one
// (-1 when none is) when saving; loading checks the button at `index` and
// clears the others. The group runs from `id` to the next item with WS_GROUP.
void DDX_Radio(CDataExchange* dx, int id, int& index);

// Validation, after the DDX_Text of the same field. Saving: a value out of
// bounds tells the user in a message box (our own wording, core/DataRules.h)
// and fails. Loading: DDV_MaxChars limits the edit to `maxChars` characters
// (EM_LIMITTEXT); DDV_MinMaxInt does nothing.
void DDV_MaxChars(CDataExchange* dx, const tstring& value, int maxChars);
void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum);

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(LPCTSTR templateName, CWnd* parent = nullptr);
    ~CDialog() override;

    // Modeless: the window stays until DestroyWindow or the object's end.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    BOOL Create(LPCTSTR templateName, CWnd* parent = nullptr);
    BOOL CreateIndirect(LPCDLGTEMPLATE dialogTemplate, CWnd* parent = nullptr);
    BOOL CreateIndirect(HGLOBAL dialogTemplate, CWnd* parent = nullptr);

    // Modal: the template and owner for the next DoModal.
    BOOL InitModalIndirect(LPCDLGTEMPLATE dialogTemplate, CWnd* parent = nullptr);
    BOOL InitModalIndirect(HGLOBAL dialogTemplate, CWnd* parent = nullptr);
    // Runs the dialog until EndDialog; the owner is disabled meanwhile. Answers
    // EndDialog's result, or -1 when the dialog could not be made.
    virtual INT_PTR DoModal();
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL PreTranslateMessage(MSG* msg) override;

    void GotoDlgCtrl(CWnd* control);
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void SetDefID(UINT id);
    DWORD GetDefID() const;
    void MapDialogRect(LPRECT rect) const;

    // The dialog's map first, then the application object's (the program's
    // Help command, say).
    BOOL OnCmdMsg(UINT id, int code) override;

    // The owner as a handle, for callers that hold no object of it; used when
    // m_pParentWnd is null.
    HWND m_hWndOwner = nullptr;

    LPCTSTR m_lpszTemplateName = nullptr;
    UINT m_nIDHelp = 0;
    LPCDLGTEMPLATE m_lpDialogTemplate = nullptr;
    HGLOBAL m_hDialogTemplate = nullptr;
    CWnd* m_pParentWnd = nullptr;

protected:
    // Makes the dialog window from the template, attached to this object.
    BOOL CreateDlgIndirect(LPCDLGTEMPLATE dialogTemplate, HWND owner, HINSTANCE instance);
    int RunModalLoop();
    HWND OwnerHandle() const;
    // WM_COMMANDHELP: the help of `context`, or of the dialog's own context
    // (HID_BASE_RESOURCE + m_nIDHelp); FALSE when it has none.
    LRESULT OnCommandHelp(WPARAM, LPARAM context);

    DECLARE_MESSAGE_MAP()
};

// The dialog of newer programs: a CDialog (its visual extras are not kept).
class CDialogEx : public CDialog {
    DECLARE_DYNAMIC(CDialogEx)
public:
    CDialogEx() = default;
    explicit CDialogEx(UINT templateId, CWnd* parent = nullptr) : CDialog(templateId, parent) {}
    explicit CDialogEx(LPCTSTR templateName, CWnd* parent = nullptr) : CDialog(templateName, parent) {}
    // Kept for callers; the dialog keeps the system's background.
    void SetBackgroundColor(COLORREF color, BOOL repaint = TRUE);

protected:
    DECLARE_MESSAGE_MAP()
};

}  // namespace mfc
