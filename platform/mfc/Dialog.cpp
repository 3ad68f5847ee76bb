#include "mfc/Dialog.h"

#include <cstdlib>
#include <cstring>

#include "mfc/Controls.h"
#include "mfc/ModuleState.h"

namespace mfc {

namespace {

constexpr const char* kDialogClass = "#32770";

// The dialog procedure of every dialog of this module: the object's map has
// seen each message already (through its window procedure); this only starts
// the dialog.
INT_PTR CALLBACK AfxDlgProc(HWND window, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    auto* dialog = static_cast<CDialog*>(CWnd::FromHandlePermanent(window));
    if (!dialog) return TRUE;
    try {
        return dialog->OnInitDialog();
    } catch (...) {
        return TRUE;
    }
}

bool IsDialogWindow(HWND window) {
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    return std::strcmp(name, kDialogClass) == 0;
}

}  // namespace

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_lpszTemplateName(MAKEINTRESOURCEA(templateId)), m_nIDHelp(templateId), m_pParentWnd(parent) {}

CDialog::CDialog(LPCSTR templateName, CWnd* parent) : m_lpszTemplateName(templateName), m_pParentWnd(parent) {}

CDialog::~CDialog() {
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) DestroyWindow();
}

HWND CDialog::OwnerHandle() const { return m_pParentWnd ? m_pParentWnd->m_hWnd : m_hWndOwner; }

BOOL CDialog::CreateDlgIndirect(LPCDLGTEMPLATEA dialogTemplate, HWND owner, HINSTANCE instance) {
    if (!dialogTemplate || m_hWnd) return FALSE;
    AfxInitCommonControlsOnce();
    HHOOK hook = HookWindowCreate();
    HWND window = CreateDialogIndirectParamA(instance, dialogTemplate, owner, AfxDlgProc, 0);
    UnhookWindowCreate(hook);
    return TakeCreatedWindow(window);
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) { return Create(MAKEINTRESOURCEA(templateId), parent); }

BOOL CDialog::Create(LPCSTR templateName, CWnd* parent) {
    m_lpszTemplateName = templateName;
    if (IS_INTRESOURCE(templateName) && m_nIDHelp == 0) m_nIDHelp = UINT(UINT_PTR(templateName));
    if (parent) m_pParentWnd = parent;
    HINSTANCE instance = AfxGetResourceHandle();
    HRSRC resource = FindResourceA(instance, templateName, MAKEINTRESOURCEA(5) /* RT_DIALOG */);
    HGLOBAL loaded = resource ? LoadResource(instance, resource) : nullptr;
    auto* dialogTemplate = loaded ? static_cast<LPCDLGTEMPLATEA>(LockResource(loaded)) : nullptr;
    return CreateDlgIndirect(dialogTemplate, OwnerHandle(), instance);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATEA dialogTemplate, CWnd* parent) {
    if (parent) m_pParentWnd = parent;
    return CreateDlgIndirect(dialogTemplate, OwnerHandle(), AfxGetResourceHandle());
}

BOOL CDialog::CreateIndirect(HGLOBAL dialogTemplate, CWnd* parent) {
    if (!dialogTemplate) return FALSE;
    auto* locked = static_cast<LPCDLGTEMPLATEA>(GlobalLock(dialogTemplate));
    const BOOL created = CreateIndirect(locked, parent);
    GlobalUnlock(dialogTemplate);
    return created;
}

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATEA dialogTemplate, CWnd* parent) {
    m_lpDialogTemplate = dialogTemplate;
    m_hDialogTemplate = nullptr;
    m_lpszTemplateName = nullptr;
    if (parent) m_pParentWnd = parent;
    return dialogTemplate != nullptr;
}

BOOL CDialog::InitModalIndirect(HGLOBAL dialogTemplate, CWnd* parent) {
    InitModalIndirect(LPCDLGTEMPLATEA(nullptr), parent);
    m_hDialogTemplate = dialogTemplate;
    return dialogTemplate != nullptr;
}

INT_PTR CDialog::DoModal() {
    HINSTANCE instance = AfxGetResourceHandle();
    LPCDLGTEMPLATEA dialogTemplate = m_lpDialogTemplate;
    if (m_lpszTemplateName) {
        HRSRC resource = FindResourceA(instance, m_lpszTemplateName, MAKEINTRESOURCEA(5) /* RT_DIALOG */);
        HGLOBAL loaded = resource ? LoadResource(instance, resource) : nullptr;
        dialogTemplate = loaded ? static_cast<LPCDLGTEMPLATEA>(LockResource(loaded)) : nullptr;
    } else if (m_hDialogTemplate) {
        dialogTemplate = static_cast<LPCDLGTEMPLATEA>(GlobalLock(m_hDialogTemplate));
    }
    if (!dialogTemplate) return -1;

    // The owner (a top-level window) is disabled while the dialog runs.
    HWND owner = OwnerHandle();
    if (owner) owner = GetAncestor(owner, GA_ROOT);
    const bool enableOwner = owner && ::IsWindowEnabled(owner);
    if (enableOwner) ::EnableWindow(owner, FALSE);

    m_nModalResult = -1;
    m_nFlags |= WF_CONTINUEMODAL;
    if (CreateDlgIndirect(dialogTemplate, owner, instance)) {
        if (m_nFlags & WF_CONTINUEMODAL) RunModalLoop();
        if (m_hWnd) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                                   SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    m_nFlags &= ~(WF_CONTINUEMODAL | WF_MODALLOOP);
    if (enableOwner) ::EnableWindow(owner, TRUE);
    if (owner && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(owner);
    DestroyWindow();
    if (m_hDialogTemplate) GlobalUnlock(m_hDialogTemplate);
    return m_nModalResult;
}

int CDialog::RunModalLoop() {
    m_nFlags |= WF_MODALLOOP;
    if (m_hWnd && !::IsWindowVisible(m_hWnd)) ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
    MSG msg{};
    while (m_nFlags & WF_CONTINUEMODAL) {
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) {
            // WM_QUIT ends the dialog and goes on to the caller's loop.
            PostQuitMessage(int(msg.wParam));
            m_nModalResult = -1;
            break;
        }
        if (got < 0) break;
        // The first window up the chain that takes the message for its dialog.
        bool taken = false;
        for (HWND window = msg.hwnd; window && !taken;) {
            CWnd* object = FromHandlePermanent(window);
            if (object && object->PreTranslateMessage(&msg)) taken = true;
            if (!(GetWindowLongA(window, GWL_STYLE) & WS_CHILD)) {
                // A dialog of some other code: its keyboard navigation still works.
                if (!taken && !object && IsDialogWindow(window)) taken = IsDialogMessageA(window, &msg);
                break;
            }
            window = ::GetParent(window);
        }
        if (!taken) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    m_nFlags &= ~WF_MODALLOOP;
    return m_nModalResult;
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    if (!m_hWnd || !msg || !msg->hwnd) return FALSE;
    if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)) return FALSE;
    return IsDialogMessageA(m_hWnd, msg);
}

void CDialog::EndDialog(int result) {
    if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL)) EndModalLoop(result);
    else m_nModalResult = result;
    if (m_hWnd) ::EndDialog(m_hWnd, result);
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::GotoDlgCtrl(CWnd* control) {
    if (control && control->m_hWnd) ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), 1);
}
void CDialog::NextDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
void CDialog::SetDefID(UINT id) { ::SendMessageA(m_hWnd, DM_SETDEFID, id, 0); }
DWORD CDialog::GetDefID() const { return DWORD(::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0)); }
void CDialog::MapDialogRect(LPRECT rect) const { ::MapDialogRect(m_hWnd, rect); }

// Data exchange.

CDataExchange::CDataExchange(CWnd* dialog, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

HWND CDataExchange::PrepareCtrl(int id) {
    HWND control = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, id) : nullptr;
    if (control) m_hWndLastControl = control;
    return control;
}

void CDataExchange::Fail() {
    if (m_hWndLastControl) ::SetFocus(m_hWndLastControl);
    throw CUserException{};
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    if (control.m_hWnd) return;  // bound already
    HWND item = dx->PrepareCtrl(id);
    if (item) control.SubclassWindow(item);
}

void DDX_Text(CDataExchange* dx, int id, std::string& value) {
    HWND item = dx->PrepareCtrl(id);
    if (!item) return;
    if (dx->m_bSaveAndValidate) {
        const int length = GetWindowTextLengthA(item);
        std::string text(size_t(length > 0 ? length : 0) + 1, '\0');
        const int copied = GetWindowTextA(item, text.data(), int(text.size()));
        text.resize(size_t(copied > 0 ? copied : 0));
        value = text;
    } else {
        SetWindowTextA(item, value.c_str());
    }
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
    HWND item = dx->PrepareCtrl(id);
    if (!item) return;
    if (dx->m_bSaveAndValidate) {
        char text[64] = {};
        GetWindowTextA(item, text, sizeof text);
        char* end = nullptr;
        const long number = std::strtol(text, &end, 10);
        while (end && (*end == ' ' || *end == '\t')) ++end;
        if (end == text || (end && *end != '\0')) dx->Fail();
        value = int(number);
    } else {
        SetWindowTextA(item, std::to_string(value).c_str());
    }
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
    HWND item = dx->PrepareCtrl(id);
    if (!item) return;
    if (dx->m_bSaveAndValidate) value = int(::SendMessageA(item, BM_GETCHECK, 0, 0));
    else ::SendMessageA(item, BM_SETCHECK, WPARAM(value), 0);
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
    HWND item = dx->PrepareCtrl(id);
    if (!item) return;
    if (dx->m_bSaveAndValidate) index = int(::SendMessageA(item, CB_GETCURSEL, 0, 0));
    else ::SendMessageA(item, CB_SETCURSEL, WPARAM(index), 0);
}

}  // namespace mfc
