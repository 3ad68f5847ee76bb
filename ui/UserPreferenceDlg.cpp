/*
 * Asks for a name and has the preference list save the current settings under it. RunModal loads
 * the translated template and enters the modal loop; OnCreate then sets the reading direction, and
 * OnInitDialog the texts and the length limit. OnOK leaves the decision to the list's Save and
 * closes the dialog only when that reports success, so the name kept for savedName is one that was
 * saved. Other answers leave the dialog open for another try or Cancel.
 */
#include "UserPreferenceDlg.h"

#include <iterator>

#include "DialogStart.h"
#include "Functions.h"
#include "InfoLog.h"
#include "PreferenceRules.h"
#include "UICtrl.h"
#include "UISettings.h"
#include "UserPreference.h"
#include "resource.h"

namespace orv::ui {

namespace {

constexpr int kLanguageArabic = 1;
constexpr int kTranslatedItems[] = {IDC_PREFERENCE_NAME_LABEL, IDOK, IDCANCEL};

}  // namespace

BEGIN_MESSAGE_MAP(CUserPreferenceDlg, mfc::CDialog)
    ON_EN_KILLFOCUS(IDC_PREFERENCE_NAME, OnNameKillFocus)
    ON_WM_CREATE()
END_MESSAGE_MAP()

CUserPreferenceDlg::CUserPreferenceDlg(COrvUICtrl* ui, CUserPreference* list) : m_ui(ui), m_list(list) {
    IOrvCommonInformation* information = ui ? ui->information() : nullptr;
    // Without a UI object or its information the language stays 0, which is not Arabic, so
    // OnCreate leaves the layout alone.
    if (information) m_language = information->GetInformationLong(ORV_INFO_LANGUAGE_ID);
}

INT_PTR CUserPreferenceDlg::RunModal(HWND parent) {
    if (!LoadTranslatedTemplate(m_template, IDD_USER_PREFERENCE, m_ui)) return -1;
    m_hWndOwner = parent;
    if (!InitModalIndirect(m_template.m_hTemplate)) return -1;
    return DoModal();
}

void CUserPreferenceDlg::DoDataExchange(mfc::CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    mfc::DDX_Control(dx, IDC_PREFERENCE_NAME, m_name);
}

int CUserPreferenceDlg::OnCreate(LPCREATESTRUCTA createStruct) {
    if (CDialog::OnCreate(createStruct) == -1) return -1;
    // The low ten bits of a Windows language ID are the primary language: 0x0401 and 0x0C01 both
    // give 1, so every Arabic variant matches. The style is set here because the controls are
    // created after the dialog's WM_CREATE and then find a mirrored parent.
    if ((m_language & 0x3FF) == kLanguageArabic) ModifyStyleEx(0, WS_EX_LAYOUTRTL);
    return 0;
}

BOOL CUserPreferenceDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateItemTexts(m_hWnd, m_ui, kTranslatedItems, std::size(kTranslatedItems));
    std::string caption;
    GetWindowText(caption);
    SetWindowText(TranslateUIText(m_ui, caption.c_str()).c_str());
    m_name.LimitText(GetMaxUserPreferenceStrings());
    m_name.SetFocus();
    return FALSE;  // the focus is set
}

// Text put in past the limit (not typed) is cut when the edit is left.
void CUserPreferenceDlg::OnNameKillFocus() {
    const int limit = GetMaxUserPreferenceStrings();
    std::string text;
    GetDlgItemText(IDC_PREFERENCE_NAME, text);
    // A negative limit cuts nothing. With a limit of 32, a text of 40 bytes keeps its first 32.
    if (limit >= 0 && text.size() > static_cast<size_t>(limit)) {
        text.resize(static_cast<size_t>(limit));
        SetDlgItemText(IDC_PREFERENCE_NAME, text.c_str());
    }
}

std::string CUserPreferenceDlg::Caption() const {
    std::string caption;
    GetWindowText(caption);
    return caption;
}

void CUserPreferenceDlg::OnOK() {
    std::string name;
    GetDlgItemText(IDC_PREFERENCE_NAME, name);
    LogInfo("[UI][UP]OK button(%s)", name.c_str());
    // With the check on, an invalid or existing name comes back before anything is written, so
    // asking about the overwrite below is still in time.
    switch (m_list->Save(name, true)) {
    case kNameValid:
        m_saved = name;
        EndDialog(IDOK);
        LogTrace("[UI][UP]OK button end");
        break;
    case kNameInvalid:
        MessageBox(TranslateUIText(m_ui, "Invalid name.").c_str(), Caption().c_str(), MB_ICONEXCLAMATION);
        LogError("[UI][UP]invalid name");
        break;
    case kNameExists: {
        const std::string question = WithName(
            TranslateUIText(m_ui, "The '%s' setting already exists.\n\nDo you want to overwrite it?~COMMONDRIVER"),
            name);
        if (MessageBox(question.c_str(), Caption().c_str(), MB_YESNO | MB_ICONEXCLAMATION) == IDYES) {
            // The user has agreed, so the check is off; with it on, the same name would be
            // answered kNameExists again. The store can still fail here, and the dialog then stays
            // open.
            if (m_list->Save(name, false) != kNameValid) {
                CannotWrite(this, m_ui);
                break;
            }
            m_saved = name;
            EndDialog(IDOK);
            LogTrace("[UI][UP]OK button end");
        } else {
            LogTrace("[UI][UP]cancel overwriting.");
        }
        break;
    }
    case kNoStore:
    case kNotSaved:
        // Nothing was saved: the dialog stays for the user to cancel.
        CannotWrite(this, m_ui);
        break;
    default: LogError("[UI][UP]unknown error"); break;
    }
}

void CUserPreferenceDlg::OnCancel() {
    CDialog::OnCancel();
    LogInfo("[UI][UP]Cancel button");
}

}  // namespace orv::ui
