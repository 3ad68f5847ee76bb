/*
 * Runs dialogs from templates, modal or modeless, and moves data between their controls and the
 * object's members. Both kinds are created through CreateDlgIndirect as modeless windows; DoModal
 * adds the modal behaviour by disabling the owner and running its own message loop until the
 * dialog is ended. Data moves through the DDX functions, which either fill the controls or read
 * them back, depending on the direction held in CDataExchange. The DDV checks rely on the control
 * the preceding DDX call recorded there, so each must directly follow the DDX call for its field.
 * A failed check shows a message, returns the focus to that control and leaves by exception.
 */
#include "mfc/Dialog.h"

#include <cstdlib>
#include <cstring>

#include "DataRules.h"
#include "mfc/Controls.h"
#include "mfc/ModuleState.h"
#include "mfc/WinApp.h"

namespace mfc {

namespace {

// The class name the system itself gives its dialog windows.
constexpr const char* kDialogClass = "#32770";

// The dialog procedure of every dialog of this module: the object's map has
// seen each message already (through its window procedure); this only starts
// the dialog.
INT_PTR CALLBACK AfxDlgProc(HWND window, UINT message, WPARAM, LPARAM) {
    // FALSE tells the system's dialog code to do its default handling.
    if (message != WM_INITDIALOG) return FALSE;
    auto* dialog = static_cast<CDialog*>(CWnd::FromHandlePermanent(window));
    // TRUE lets the system set the focus to the first control. A failed OnInitDialog ends the same
    // way below, so the dialog still opens.
    if (!dialog) return TRUE;
    try {
        return dialog->OnInitDialog();
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
        // A failure must not unwind through the system's dialog code.
    }
    return TRUE;
}

// The name fits with room to spare. A class name longer than 15 characters is cut off by the call
// and still cannot equal the 6 characters compared with.
bool IsDialogWindow(HWND window) {
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    return std::strcmp(name, kDialogClass) == 0;
}

}  // namespace

IMPLEMENT_DYNAMIC(CDialog, CWnd)
IMPLEMENT_DYNAMIC(CDialogEx, CDialog)

BEGIN_MESSAGE_MAP(CDialogEx, CDialog)
END_MESSAGE_MAP()

void CDialogEx::SetBackgroundColor(COLORREF, BOOL) {}

// IsDialogMessage turns Esc into an IDCANCEL command, and Enter into IDOK when there is no other
// default button, so both keys arrive at these handlers too.
BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
    ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

// The template id serves as the help id as well, from which OnCommandHelp derives a context.
CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_lpszTemplateName(MAKEINTRESOURCE(templateId)), m_nIDHelp(templateId), m_pParentWnd(parent) {}

CDialog::CDialog(LPCTSTR templateName, CWnd* parent) : m_lpszTemplateName(templateName), m_pParentWnd(parent) {}

CDialog::~CDialog() {
    // Destroys the window only while the handle map still leads to this object. The derived
    // class's part is gone by now, so its overrides no longer run for messages sent during the
    // destruction.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) DestroyWindow();
}

HWND CDialog::OwnerHandle() const { return m_pParentWnd ? m_pParentWnd->m_hWnd : m_hWndOwner; }

// The dialog's own map goes first; a command it leaves unhandled is offered to the application
// object.
BOOL CDialog::OnCmdMsg(UINT id, int code) {
    if (CWnd::OnCmdMsg(id, code)) return TRUE;
    CWinApp* app = AfxGetApp();
    return app ? app->OnCmdMsg(id, code) : FALSE;
}

LRESULT CDialog::OnCommandHelp(WPARAM, LPARAM context) {
    // A context given by the sender wins; the one derived from the template id is used only when
    // there is none.
    if (context == 0 && m_nIDHelp != 0) context = LPARAM(HID_BASE_RESOURCE + m_nIDHelp);
    CWinApp* app = AfxGetApp();
    if (context == 0 || !app) return FALSE;
    app->WinHelp(DWORD_PTR(context));
    return TRUE;
}

// One object holds one window, so a second creation fails while the first window exists.
// AfxDlgProc looks the object up by handle when WM_INITDIALOG arrives, which is during the
// creation call, so the object must be attached to the window before that call returns; the hook
// therefore encloses it.
BOOL CDialog::CreateDlgIndirect(LPCDLGTEMPLATE dialogTemplate, HWND owner, HINSTANCE instance) {
    if (!dialogTemplate || m_hWnd) return FALSE;
    AfxInitCommonControlsOnce();
    HHOOK hook = HookWindowCreate();
    HWND window = CreateDialogIndirectParam(instance, dialogTemplate, owner, AfxDlgProc, 0);
    UnhookWindowCreate(hook);
    return TakeCreatedWindow(window);
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) { return Create(MAKEINTRESOURCE(templateId), parent); }

BOOL CDialog::Create(LPCTSTR templateName, CWnd* parent) {
    m_lpszTemplateName = templateName;
    // Only a numeric template name can serve as a help id, and one set earlier is kept.
    if (IS_INTRESOURCE(templateName) && m_nIDHelp == 0) m_nIDHelp = UINT(UINT_PTR(templateName));
    // A null parent keeps the one given to the constructor.
    if (parent) m_pParentWnd = parent;
    HINSTANCE instance = AfxGetResourceHandle();
    HRSRC resource = FindResource(instance, templateName, MAKEINTRESOURCE(5) /* RT_DIALOG */);
    HGLOBAL loaded = resource ? LoadResource(instance, resource) : nullptr;
    // A missing resource leaves the template null, which CreateDlgIndirect answers with FALSE.
    auto* dialogTemplate = loaded ? static_cast<LPCDLGTEMPLATE>(LockResource(loaded)) : nullptr;
    return CreateDlgIndirect(dialogTemplate, OwnerHandle(), instance);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE dialogTemplate, CWnd* parent) {
    if (parent) m_pParentWnd = parent;
    return CreateDlgIndirect(dialogTemplate, OwnerHandle(), AfxGetResourceHandle());
}

BOOL CDialog::CreateIndirect(HGLOBAL dialogTemplate, CWnd* parent) {
    if (!dialogTemplate) return FALSE;
    auto* locked = static_cast<LPCDLGTEMPLATE>(GlobalLock(dialogTemplate));
    const BOOL created = CreateIndirect(locked, parent);
    // The template is read only during creation, so the lock can end here even though the window
    // lives on.
    GlobalUnlock(dialogTemplate);
    return created;
}

// Keeps only the pointer: the template must stay valid until DoModal has used it. The name and the
// handle are cleared because DoModal prefers them, in that order, to the pointer.
BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE dialogTemplate, CWnd* parent) {
    m_lpDialogTemplate = dialogTemplate;
    m_hDialogTemplate = nullptr;
    m_lpszTemplateName = nullptr;
    if (parent) m_pParentWnd = parent;
    return dialogTemplate != nullptr;
}

BOOL CDialog::InitModalIndirect(HGLOBAL dialogTemplate, CWnd* parent) {
    // The pointer overload, called with null, clears the other template sources and sets the
    // parent.
    InitModalIndirect(LPCDLGTEMPLATE(nullptr), parent);
    m_hDialogTemplate = dialogTemplate;
    return dialogTemplate != nullptr;
}

// Returns the value given to EndDialog, or -1 when the template is missing, the window cannot be
// created or WM_QUIT ended the loop.
INT_PTR CDialog::DoModal() {
    HINSTANCE instance = AfxGetResourceHandle();
    LPCDLGTEMPLATE dialogTemplate = m_lpDialogTemplate;
    if (m_lpszTemplateName) {
        HRSRC resource = FindResource(instance, m_lpszTemplateName, MAKEINTRESOURCE(5) /* RT_DIALOG */);
        HGLOBAL loaded = resource ? LoadResource(instance, resource) : nullptr;
        dialogTemplate = loaded ? static_cast<LPCDLGTEMPLATE>(LockResource(loaded)) : nullptr;
    } else if (m_hDialogTemplate) {
        dialogTemplate = static_cast<LPCDLGTEMPLATE>(GlobalLock(m_hDialogTemplate));
    }
    if (!dialogTemplate) return -1;

    // The owner (a top-level window) is disabled while the dialog runs.
    HWND owner = OwnerHandle();
    // The given parent may be a child window; disabling only that would leave the rest of its
    // top-level window usable.
    if (owner) owner = GetAncestor(owner, GA_ROOT);
    // An owner that was disabled already, for example by another modal dialog, must stay disabled
    // afterwards, so only one disabled here is enabled again.
    const bool enableOwner = owner && ::IsWindowEnabled(owner);
    if (enableOwner) ::EnableWindow(owner, FALSE);

    m_nModalResult = -1;
    // Set before the window exists, so that a call to EndDialog from OnInitDialog is treated as
    // ending a modal dialog. If the flag is cleared during creation, the loop below is skipped.
    m_nFlags |= WF_CONTINUEMODAL;
    if (CreateDlgIndirect(dialogTemplate, owner, instance)) {
        if (m_nFlags & WF_CONTINUEMODAL) RunModalLoop();
        if (m_hWnd) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                                   SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    m_nFlags &= ~(WF_CONTINUEMODAL | WF_MODALLOOP);
    // The owner is enabled before the dialog is destroyed. In the other order the system would
    // find the owner disabled when it picks the next active window and could bring another program
    // to the front.
    if (enableOwner) ::EnableWindow(owner, TRUE);
    if (owner && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(owner);
    DestroyWindow();
    if (m_hDialogTemplate) GlobalUnlock(m_hDialogTemplate);
    return m_nModalResult;
}

int CDialog::RunModalLoop() {
    m_nFlags |= WF_MODALLOOP;
    // A template without WS_VISIBLE creates a hidden dialog, which would leave the user with a
    // disabled owner and nothing to answer.
    if (m_hWnd && !::IsWindowVisible(m_hWnd)) ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
    MSG msg{};
    while (m_nFlags & WF_CONTINUEMODAL) {
        const BOOL got = GetMessage(&msg, nullptr, 0, 0);
        if (got == 0) {
            // WM_QUIT ends the dialog and goes on to the caller's loop.
            PostQuitMessage(int(msg.wParam));
            m_nModalResult = -1;
            break;
        }
        // GetMessage failed; the result stays at the -1 set by DoModal unless it was changed
        // since.
        if (got < 0) break;
        // The first window up the chain that takes the message for its dialog.
        bool taken = false;
        // Starts at the window the message is for and climbs through its parents. The climb ends
        // at the first window that is not a child, so an owner's PreTranslateMessage is not asked.
        for (HWND window = msg.hwnd; window && !taken;) {
            CWnd* object = FromHandlePermanent(window);
            if (object && object->PreTranslateMessage(&msg)) taken = true;
            if (!(GetWindowLongA(window, GWL_STYLE) & WS_CHILD)) {
                // A dialog of some other code: its keyboard navigation still works.
                if (!taken && !object && IsDialogWindow(window)) taken = IsDialogMessage(window, &msg);
                break;
            }
            window = ::GetParent(window);
        }
        // A message that was taken has been dispatched already where needed; dispatching it again
        // would deliver it twice.
        if (!taken) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    m_nFlags &= ~WF_MODALLOOP;
    return m_nModalResult;
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    if (!m_hWnd || !msg || !msg->hwnd) return FALSE;
    // Only messages for the dialog or a window inside it go to IsDialogMessage; others must take
    // the normal path.
    if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)) return FALSE;
    return IsDialogMessage(m_hWnd, msg);
}

void CDialog::EndDialog(int result) {
    // Both flags count: the second is set while the window is still being created, before the loop
    // has started.
    if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL)) EndModalLoop(result);
    else m_nModalResult = result;
    if (m_hWnd) ::EndDialog(m_hWnd, result);
}

// Fills the controls from the members. An override should call this first if it relies on filled
// or bound controls; TRUE lets the system choose the focus.
BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // A field that does not validate keeps the dialog open.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::GotoDlgCtrl(CWnd* control) {
    // With a last argument of 1 the message takes a window handle; with 0, as in the two methods
    // below, it takes a direction, 0 for next and 1 for previous. Unlike a plain SetFocus, it also
    // keeps the default button's border right.
    if (control && control->m_hWnd) ::SendMessage(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), 1);
}
void CDialog::NextDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
void CDialog::SetDefID(UINT id) { ::SendMessage(m_hWnd, DM_SETDEFID, id, 0); }
DWORD CDialog::GetDefID() const { return DWORD(::SendMessage(m_hWnd, DM_GETDEFID, 0, 0)); }
void CDialog::MapDialogRect(LPRECT rect) const { ::MapDialogRect(m_hWnd, rect); }

// Data exchange.

CDataExchange::CDataExchange(CWnd* dialog, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

// A missing control yields null and leaves the previously recorded control in place; the DDX
// functions then return without touching the member.
HWND CDataExchange::PrepareCtrl(int id) {
    HWND control = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, id) : nullptr;
    if (control) {
        m_hWndLastControl = control;
        m_bEditLastControl = FALSE;
    }
    return control;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
    HWND control = PrepareCtrl(id);
    if (control) m_bEditLastControl = TRUE;
    return control;
}

void CDataExchange::Fail() {
    if (m_hWndLastControl) {
        ::SetFocus(m_hWndLastControl);
        // Selects the whole text, so that typing replaces the rejected entry.
        if (m_bEditLastControl) ::SendMessage(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    // Thrown as a pointer: whoever catches it must call Delete on it, as AfxDlgProc does.
    throw new CUserException;
}

namespace {

// Tells the user why a field did not validate, then fails the exchange.
[[noreturn]] void FailWith(CDataExchange* dx, const std::string& prompt) {
    AfxMessageBox(AfxFromAnsi(prompt).c_str(), MB_OK | MB_ICONEXCLAMATION);
    dx->Fail();
}

tstring TextOf(HWND item) {
    const int length = GetWindowTextLength(item);
    // Room for the terminator. For a text of 3 characters the buffer is 4, and the resize by the
    // copied count brings it back to 3.
    tstring text(size_t(length > 0 ? length : 0) + 1, TCHAR(0));
    const int copied = GetWindowText(item, text.data(), int(text.size()));
    text.resize(size_t(copied > 0 ? copied : 0));
    return text;
}

}  // namespace

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    // The exchange runs many times over a dialog's life, but a control is subclassed only in the
    // first.
    if (control.m_hWnd) return;  // bound already
    HWND item = dx->PrepareCtrl(id);
    if (item) control.SubclassWindow(item);
}

void DDX_Text(CDataExchange* dx, int id, tstring& value) {
    HWND item = dx->PrepareEditCtrl(id);
    if (!item) return;
    if (!dx->m_bSaveAndValidate) {
        SetWindowText(item, value.c_str());
        return;
    }
    // Read into the member itself, its old text wiped first, so that a typed
    // word (a login) leaves no copy in memory the library let go of.
    value.resize(value.capacity());
    // Growing to the full capacity first lets the wipe reach leftovers beyond the current length.
    // It must happen before the resize below, which may move the text to a new block and free this
    // one.
    SecureZeroMemory(value.data(), value.size() * sizeof(TCHAR));
    const int length = GetWindowTextLength(item);
    value.resize(size_t(length > 0 ? length : 0) + 1);
    const int copied = GetWindowText(item, value.data(), int(value.size()));
    value.resize(size_t(copied > 0 ? copied : 0));
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
    HWND item = dx->PrepareEditCtrl(id);
    if (!item) return;
    if (dx->m_bSaveAndValidate) {
        const tstring text = TextOf(item);
        const auto number = core::ParseWholeNumber(std::basic_string_view<TCHAR>(text));
        // FailWith does not return, so the member keeps its old value and the line below is
        // reached only with a number.
        if (!number) FailWith(dx, core::WholeNumberPrompt());
        value = *number;
    } else {
        SetWindowText(item, AfxFromAnsi(std::to_string(value)).c_str());
    }
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
    HWND item = dx->PrepareCtrl(id);
    if (!item) return;
    // A three-state box can also give 2, so the member is not just 0 or 1.
    if (dx->m_bSaveAndValidate) value = int(::SendMessage(item, BM_GETCHECK, 0, 0));
    else ::SendMessage(item, BM_SETCHECK, WPARAM(value), 0);
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
    HWND item = dx->PrepareCtrl(id);
    if (!item) return;
    // -1 stands for no selection in both directions.
    if (dx->m_bSaveAndValidate) index = int(::SendMessage(item, CB_GETCURSEL, 0, 0));
    else ::SendMessage(item, CB_SETCURSEL, WPARAM(index), 0);
}

void DDX_Radio(CDataExchange* dx, int id, int& index) {
    HWND first = dx->PrepareCtrl(id);
    if (!first) return;
    if (dx->m_bSaveAndValidate) index = -1;
    // The group: the first item, then each next sibling until one starts a group.
    int position = 0;
    // Every sibling window counts, not just radio buttons, so the group must be contiguous in tab
    // order. With three buttons and an index of 1, loading unchecks the first, checks the second
    // and unchecks the third; saving reads 1 back, or -1 when none is checked.
    for (HWND button = first; button; button = ::GetWindow(button, GW_HWNDNEXT), ++position) {
        if (button != first && (GetWindowLong(button, GWL_STYLE) & WS_GROUP)) break;
        if (dx->m_bSaveAndValidate) {
            if (index == -1 && ::SendMessage(button, BM_GETCHECK, 0, 0) == BST_CHECKED) index = position;
        } else {
            ::SendMessage(button, BM_SETCHECK, position == index ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }
}

// Saving checks the length; loading instead limits what can be typed into the edit control just
// exchanged.
void DDV_MaxChars(CDataExchange* dx, const tstring& value, int maxChars) {
    if (dx->m_bSaveAndValidate) {
        if (!core::WithinMaxChars(value.size(), maxChars)) FailWith(dx, core::MaxCharsPrompt(maxChars));
    } else if (dx->m_hWndLastControl && dx->m_bEditLastControl) {
        ::SendMessage(dx->m_hWndLastControl, EM_LIMITTEXT, WPARAM(maxChars > 0 ? maxChars : 0), 0);
    }
}

// Does nothing while the controls are being filled, so a member out of range is shown as it is and
// rejected only on saving.
void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum) {
    if (dx->m_bSaveAndValidate && !core::WithinRange(value, minimum, maximum)) {
        FailWith(dx, core::MinMaxIntPrompt(minimum, maximum));
    }
}

}  // namespace mfc
