/*
 * Lets the user choose one of the auto-size lengths and keeps the choice in the driver as a
 * fraction. Run carries the whole sequence: it reads the stored length, turns it into a radio
 * index, loads the template in the translated font, shows the dialog and converts the index back
 * to a length on OK. While the dialog is open the choice lives in m_choice, which data exchange
 * ties to the radio group.
 */
#include "AutoSizeOptionDlg.h"

#include <iterator>

#include "DialogStart.h"
#include "Functions.h"
#include "InfoLog.h"
#include "UICtrl.h"
#include "resource.h"

namespace orv::ui {

namespace {

constexpr const char* kUnit = "AutoSizeOptionDlg";
constexpr WORD kTagAutoSizeLength = 1961;
constexpr WORD kTagAmbientLight = 1958;

constexpr int kTranslatedItems[] = {IDC_AUTOSIZE_ALL_TEXT, IDC_AUTOSIZE_NOTE, IDC_AUTOSIZE_A4_TEXT,
                                    IDC_AUTOSIZE_A5R_TEXT, IDC_AUTOSIZE_SPEED_NOTE, IDC_AUTOSIZE_ALL,
                                    IDC_AUTOSIZE_A4, IDC_AUTOSIZE_A5R, IDOK, IDCANCEL};

}  // namespace

CAutoSizeOptionDlg::CAutoSizeOptionDlg(COrvUICtrl* ui, int choice, bool ambientLight)
    : m_ui(ui), m_choice(choice), m_ambientLight(ambientLight) {}

INT_PTR CAutoSizeOptionDlg::Run(mfc::CWnd* parent, COrvUICtrl* ui) {
    LONG numerator = 1, denominator = 0;
    const int rc = ReadTagRational(ui, kTagAutoSizeLength, &numerator, &denominator);
    if (rc != 0) LogError("error %d %s %d", rc, kUnit, __LINE__);
    isis::Rational value{numerator, denominator};
    // The default is written before the dialog opens, so it stays in the driver even when the user
    // cancels.
    if (IsUnsetLength(value)) {
        value = AutoSizeLength(kAutoSizeAll);
        SetTagRational(ui, kTagAutoSizeLength, value.numerator, value.denominator);
    }
    // A failed read counts as off.
    const bool ambientLight = GetTagLong(ui, kTagAmbientLight) != 0;
    // The ambient light flag goes into the preselection as well, because OnInitDialog greys out
    // the whole-glass choice when it is set.
    CAutoSizeOptionDlg dialog(ui, PreselectAutoSize(value, ambientLight), ambientLight);
    // Both template failures answer -1, which a caller can tell from IDOK and IDCANCEL.
    if (!LoadTranslatedTemplate(dialog.m_template, IDD_AUTOSIZE_OPTION, ui)) return -1;
    dialog.m_hWndOwner = parent ? parent->GetSafeHwnd() : nullptr;
    if (!dialog.InitModalIndirect(dialog.m_template.m_hTemplate)) return -1;
    const INT_PTR end = dialog.DoModal();
    if (end == IDOK) {
        const isis::Rational chosen = AutoSizeLength(dialog.m_choice);
        SetTagRational(ui, kTagAutoSizeLength, chosen.numerator, chosen.denominator);
    }
    return end;
}

void CAutoSizeOptionDlg::DoDataExchange(mfc::CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    // The value is the zero-based position within the group that starts at this button, so the
    // button order in the template must match AutoSizeChoice.
    mfc::DDX_Radio(dx, IDC_AUTOSIZE_ALL, m_choice);
}

BOOL CAutoSizeOptionDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateItemTexts(m_hWnd, m_ui, kTranslatedItems, std::size(kTranslatedItems));
    std::string caption;
    GetWindowText(caption);
    SetWindowText(TranslateUIText(m_ui, caption.c_str()).c_str());
    if (m_ambientLight) {
        for (int id : {IDC_AUTOSIZE_ALL, IDC_AUTOSIZE_ALL_TEXT})
            if (HWND item = ::GetDlgItem(m_hWnd, id)) ::EnableWindow(item, FALSE);
    }
    return TRUE;
}

void CAutoSizeOptionDlg::OnOK() {
    LogInfo("[UI]OK button");
    CDialog::OnOK();
}

void CAutoSizeOptionDlg::OnCancel() {
    LogInfo("[UI]Cancel button");
    CDialog::OnCancel();
}

void OnAutoSizeOptionButton(mfc::CWnd* dialog, COrvUICtrl* ui) {
    LogInfo("[UI]Autosize Option button");
    CAutoSizeOptionDlg::Run(dialog, ui);
    LogTrace("[UI]Autosize Option button end");
}

}  // namespace orv::ui
