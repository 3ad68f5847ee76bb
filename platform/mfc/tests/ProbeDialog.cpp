/*
 * Runs a dialog whose handlers and controls append a line to one shared log, so a test can compare
 * the order of events with what it expects. Creation comes first; OnInitDialog then lets its base
 * class run DoDataExchange, which binds the control objects to their windows, and only after that
 * are the items filled. Notifications of bound controls are reflected to the control's own object,
 * which finds the log through its parent with OwnerLog. Items without an object are handled by the
 * dialog. The log belongs to the caller and has to outlive the dialog.
 */
#include "ProbeDialog.h"

#include <string>

namespace mfctest {

namespace {

// Name and height, such as "Arial -11". A window without a font and a font that cannot be read
// give the same "no font".
std::string FontOf(const mfc::CWnd& window) {
    mfc::CFont* font = window.GetFont();
    LOGFONTA face{};
    if (!font || !font->GetLogFont(&face)) return "no font";
    return std::string(face.lfFaceName) + " " + std::to_string(face.lfHeight);
}

}  // namespace

// A control whose parent is missing or of another class writes into a static log that no dialog
// reads, so the returned reference is valid in either case.
Log& OwnerLog(const mfc::CWnd& control) {
    // The owner found by its run-time class, as the setting controls find theirs.
    mfc::CWnd* parent = control.GetParent();
    static Log nowhere;
    if (!parent || !parent->IsKindOf(RUNTIME_CLASS(CProbeDialog))) return nowhere;
    return static_cast<CProbeDialog*>(parent)->m_log;
}

BEGIN_MESSAGE_MAP(CProbeCombo, mfc::CComboBox)
    ON_CONTROL_REFLECT(CBN_SELCHANGE, OnSelChange)
END_MESSAGE_MAP()

void CProbeCombo::OnSelChange() {
    std::string text;
    GetLBText(GetCurSel(), text);
    // Gives a line such as "combo 1002 Auto in " followed by the class name of the parent's
    // object.
    OwnerLog(*this).push_back("combo " + std::to_string(GetDlgCtrlID()) + " " + text + " in " +
                              GetParent()->GetRuntimeClass()->m_lpszClassName);
}

BEGIN_MESSAGE_MAP(CProbeCheck, mfc::CButton)
    ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

void CProbeCheck::OnClicked() {
    OwnerLog(*this).push_back("check " + std::to_string(GetDlgCtrlID()) + " " + std::to_string(GetCheck()));
}

BEGIN_MESSAGE_MAP(CProbeSlider, mfc::CSliderCtrl)
    ON_WM_HSCROLL_REFLECT()
END_MESSAGE_MAP()

void CProbeSlider::HScroll(UINT code, UINT) {
    OwnerLog(*this).push_back("slider " + std::to_string(GetDlgCtrlID()) + " code " + std::to_string(code) +
                              " at " + std::to_string(GetPos()));
}

IMPLEMENT_DYNAMIC(CProbeDialog, mfc::CDialog)

BEGIN_MESSAGE_MAP(CProbeDialog, mfc::CDialog)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_COMMAND(IDC_MORE, OnMore)
    // Never reached: the combo box's own object takes its notification.
    ON_CBN_SELCHANGE(IDC_SOURCE, OnSourceChangedHere)
    ON_CBN_SELCHANGE(IDC_OTHER, OnOtherChanged)
    ON_MESSAGE(WM_APP + 1, OnScannerChanged)
END_MESSAGE_MAP()

int CProbeDialog::OnCreate(LPCREATESTRUCTA createStruct) {
    // The controls come after WM_CREATE.
    m_log.push_back(std::string("WM_CREATE controls ") + (::GetDlgItem(m_hWnd, IDOK) ? "made" : "not made"));
    // The line above is logged even for a refused creation. The answer -1 makes the system destroy
    // the window, and the creation fails.
    if (m_refuseCreate) return -1;
    if (CDialog::OnCreate(createStruct) == -1) return -1;
    // As the settings dialogs do for Arabic: before the controls are made, so they follow.
    if (m_rightToLeft) ModifyStyleEx(0, WS_EX_LAYOUTRTL);
    return 0;
}

BOOL CProbeDialog::OnInitDialog() {
    m_log.push_back("WM_INITDIALOG");
    // Must come before the use of m_source and m_brightness, which have no window until the
    // exchange in here has bound them.
    CDialog::OnInitDialog();
    m_log.push_back(std::string("absent item ") + (m_absent.m_hWnd ? "bound" : "skipped"));
    m_log.push_back("font " + FontOf(*this));
    // An item without an object of its own gets a borrowed one.
    mfc::CWnd* label = GetDlgItem(IDC_LABEL);
    std::string text;
    label->GetWindowText(text);
    m_log.push_back(std::string("label ") + label->GetRuntimeClass()->m_lpszClassName + " " + text +
                    (mfc::CWnd::FromHandlePermanent(label->m_hWnd) ? " mapped" : " borrowed"));
    for (const char* name : {"Auto", "Main Scanner", "Flatbed"}) m_source.AddString(name);
    // This combo box has no object of its own, so it is filled by messages sent through the
    // dialog.
    for (const char* name : {"one", "two"}) SendDlgItemMessage(IDC_OTHER, CB_ADDSTRING, 0, LPARAM(name));
    m_brightness.SetRange(0, 20);
    return TRUE;
}

// Serves both directions: the text goes from m_name to the edit at the start and back on
// UpdateData(TRUE). The absent item stands second, so the controls after it are bound only if a
// missing item does not break off the exchange.
void CProbeDialog::DoDataExchange(mfc::CDataExchange* dx) {
    mfc::DDX_Control(dx, IDC_SOURCE, m_source);
    mfc::DDX_Control(dx, IDC_ABSENT, m_absent);
    mfc::DDX_Control(dx, IDC_DESKEW, m_deskew);
    mfc::DDX_Control(dx, IDC_BRIGHTNESS, m_brightness);
    mfc::DDX_Text(dx, IDC_NAME, m_name);
}

void CProbeDialog::OnOK() {
    m_log.push_back("OnOK");
    // Takes the edit's text into m_name and returns before the base class, whose OnOK would end
    // the dialog.
    if (m_keepOpenOnOK) {
        UpdateData(TRUE);
        return;
    }
    CDialog::OnOK();
}

void CProbeDialog::OnCancel() {
    m_log.push_back("OnCancel");
    CDialog::OnCancel();
}

void CProbeDialog::OnDestroy() {
    m_log.push_back("WM_DESTROY");
    CDialog::OnDestroy();
}

// Only logs and does not delete the object, so its members can still be read after the window is
// gone.
void CProbeDialog::PostNcDestroy() { m_log.push_back("PostNcDestroy"); }

void CProbeDialog::OnMore() {
    m_log.push_back("command " + std::to_string(IDC_MORE));
    // May be empty, and calling an empty std::function throws.
    if (m_onMore) m_onMore();
}

void CProbeDialog::OnSourceChangedHere() { m_log.push_back("dialog saw the source change"); }

void CProbeDialog::OnOtherChanged() {
    // CB_GETLBTEXT takes no buffer size, so the array must hold the longest item; those added are
    // "one" and "two".
    char text[32] = {};
    SendDlgItemMessage(IDC_OTHER, CB_GETLBTEXT, SendDlgItemMessage(IDC_OTHER, CB_GETCURSEL), LPARAM(text));
    m_log.push_back("dialog " + std::to_string(IDC_OTHER) + " " + text);
}

LRESULT CProbeDialog::OnScannerChanged(WPARAM wParam, LPARAM lParam) {
    m_log.push_back("WM_APP+1 " + std::to_string(wParam) + " " + std::to_string(lParam));
    return 0;
}

}  // namespace mfctest
