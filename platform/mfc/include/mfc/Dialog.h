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

#include "mfc/Wnd.h"

namespace mfc {

// Thrown by CDataExchange::Fail; UpdateData catches it and answers FALSE.
struct CUserException {};

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate);

    // The item `id` of the dialog, or null when the template has none.
    HWND PrepareCtrl(int id);
    [[noreturn]] void Fail();

    BOOL m_bSaveAndValidate;  // TRUE: controls to members; FALSE: members to controls
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl = nullptr;
};

// Binds `control` to item `id` (subclassed, so its reflected notifications
// reach it). An item the template does not have is skipped: the control stays
// without a window, and the operations that look at its window do nothing.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, std::string& value);
// Fails (UpdateData answers FALSE) when saving a text that is not a number.
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(LPCSTR templateName, CWnd* parent = nullptr);
    ~CDialog() override;

    // Modeless: the window stays until DestroyWindow or the object's end.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    BOOL Create(LPCSTR templateName, CWnd* parent = nullptr);
    BOOL CreateIndirect(LPCDLGTEMPLATEA dialogTemplate, CWnd* parent = nullptr);
    BOOL CreateIndirect(HGLOBAL dialogTemplate, CWnd* parent = nullptr);

    // Modal: the template and owner for the next DoModal.
    BOOL InitModalIndirect(LPCDLGTEMPLATEA dialogTemplate, CWnd* parent = nullptr);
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

    // The owner as a handle, for callers that hold no object of it; used when
    // m_pParentWnd is null.
    HWND m_hWndOwner = nullptr;

    LPCSTR m_lpszTemplateName = nullptr;
    UINT m_nIDHelp = 0;
    LPCDLGTEMPLATEA m_lpDialogTemplate = nullptr;
    HGLOBAL m_hDialogTemplate = nullptr;
    CWnd* m_pParentWnd = nullptr;

protected:
    // Makes the dialog window from the template, attached to this object.
    BOOL CreateDlgIndirect(LPCDLGTEMPLATEA dialogTemplate, HWND owner, HINSTANCE instance);
    int RunModalLoop();
    HWND OwnerHandle() const;

    DECLARE_MESSAGE_MAP()
};

}  // namespace mfc
