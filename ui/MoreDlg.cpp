/*
 * Shows driver settings in a modal dialog and keeps the controls in step with the driver. RunModal
 * loads a translated template, and OnInitDialog opens a transaction before it fills in texts and
 * states. The option and default buttons change settings through the driver and then call Refresh,
 * which reads the state again and shows, hides or disables the optional controls. OK and Cancel
 * both hand the transaction and a callback to EndSettingsDialog, differing only in the flag they
 * pass.
 */
#include "MoreDlg.h"

#include <iterator>
#include <new>

#include "AutoSizeOptionDlg.h"
#include "HelpButton.h"
#include "DialogStart.h"
#include "Functions.h"
#include "InfoLog.h"
#include "MainDlg.h"
#include "UICtrl.h"
#include "SettingsDialogEnd.h"
#include "UISettings.h"
#include "mfc/ModuleState.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"
#include "resource.h"

namespace orv::ui {

using mfc::CDialog;
using namespace orv::isis;

namespace {

constexpr const char* kUnit = "MoreDialog";
constexpr WORD kTagDocumentPlace = 2177;
constexpr WORD kTagUser32 = 1831;
constexpr LONG kPlaceFlatbed = 1;
// Only the top bit is set, which does not fit a positive LONG, hence the cast.
constexpr LONG kHostSettings = static_cast<LONG>(0x80000000u);
constexpr int kLanguageArabic = 1;
constexpr ULONG_PTR kHelpTopic = 103;

constexpr int kTranslatedItems[] = {IDC_MORE,  IDC_DEFAULT,         IDC_ABOUT,    IDC_HELP_BUTTON,      IDC_COVER_OPEN,
                                    IDOK,      IDCANCEL,            IDC_COVER_OPEN_NOTE, IDC_AUTOSIZE,
                                    IDC_AUTOSIZE_SETTINGS};

// IDCANCEL and the help button are left out on purpose of use: with these items disabled, the
// dialog can still be cancelled.
constexpr int kEnabledItems[] = {IDC_MORE, IDC_DEFAULT, IDC_ABOUT, IDC_DESKEW, IDC_COVER_OPEN, IDC_AUTOSIZE,
                                 IDC_AUTOSIZE_SETTINGS, IDOK};

// Driver messages carry 32-bit arguments. Window handles have only 32 significant bits, so the
// narrowing loses nothing on 64-bit Windows either.
LONG WindowArg(HWND window) { return static_cast<LONG>(reinterpret_cast<INT_PTR>(window)); }

}  // namespace

IMPLEMENT_DYNAMIC(CMoreDialog, CDialog)

BEGIN_MESSAGE_MAP(CMoreDialog, CDialog)
    ON_COMMAND(IDC_MORE, OnMore)
    ON_COMMAND(IDC_ABOUT, OnAbout)
    ON_COMMAND(IDC_HELP_BUTTON, OnHelpButton)
    ON_COMMAND(IDC_DEFAULT, OnDefault)
    ON_COMMAND(IDC_AUTOSIZE_SETTINGS, OnAutoSizeOption)
    ON_MESSAGE(kScannerInformationChanged, OnScannerInformationChanged)
    ON_WM_CREATE()
END_MESSAGE_MAP()

CMoreDialog::CMoreDialog(COrvUICtrl* ui) : m_ui(ui) {}

CMoreDialog::~CMoreDialog() = default;

// The owner and the template must be in place before DoModal, and m_runsModally must be set before
// OnOK or OnCancel can read it. A failed load or initialisation returns -1 without showing a
// window.
INT_PTR CMoreDialog::RunModal(HWND parent) {
    m_runsModally = true;
    if (!LoadTranslatedTemplate(m_template, MoreTemplateId(), m_ui->information())) return -1;
    m_hWndOwner = parent;
    if (!InitModalIndirect(m_template.m_hTemplate)) return -1;
    return DoModal();
}

void CMoreDialog::DoDataExchange(mfc::CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    // Only where the template has them.
    if (GetDlgItem(IDC_COVER_OPEN)) mfc::DDX_Control(dx, IDC_COVER_OPEN, m_coverOpen);
    // A control missing from the template stays unattached with a null m_hWnd, which is what
    // Refresh tests before using it.
    if (GetDlgItem(IDC_AUTOSIZE)) mfc::DDX_Control(dx, IDC_AUTOSIZE, m_autoSize);
}

int CMoreDialog::OnCreate(LPCREATESTRUCTA createStruct) {
    if (CDialog::OnCreate(createStruct) == -1) return -1;
    IOrvCommonInformation* information = m_ui->information();
    // The low ten bits of a language id are the primary language, so each regional variant
    // matches: 0x0801 & 0x3FF is 1, just like 0x0401. The style is set during creation because the
    // dialog's controls, created afterwards, inherit the layout.
    if (information && (information->GetInformationLong(ORV_INFO_LANGUAGE_ID) & 0x3FF) == kLanguageArabic)
        ModifyStyleEx(0, WS_EX_LAYOUTRTL);
    return 0;
}

BOOL CMoreDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    LogInfo("[UI]USER INTERFACE");
    // The nothrow form turns lack of memory into a null pointer, handled below by cancelling the
    // dialog instead of letting an exception leave the message handler.
    m_transaction.reset(new (std::nothrow) CSettingTransaction(m_ui->driver()));
    if (m_transaction == nullptr) {
        mfc::AfxMessageBox("out of memory", MB_OK);
        EndDialog(IDCANCEL);
        LogError("CMoreDialog::OnInitDialog() error %s", "out of memory");
        return TRUE;
    }
    // Begins before the controls are filled or any button can be pressed, so later changes fall
    // inside the transaction.
    m_transaction->Begin();
    InitTexts();
    Refresh(nullptr);
    return TRUE;
}

void CMoreDialog::InitTexts() {
    TranslateItemTexts(m_hWnd, m_ui, kTranslatedItems, std::size(kTranslatedItems));
    IOrvCommonInformation* information = m_ui->information();
    const char* name = information ? information->GetInformationString(ORV_INFO_FULL_NAME) : nullptr;
    SetWindowText(name ? name : "");
}

void CMoreDialog::Enable(int id, BOOL enable) {
    if (HWND item = ::GetDlgItem(m_hWnd, id)) ::EnableWindow(item, enable);
}

void CMoreDialog::Show(int id, int command) {
    if (HWND item = ::GetDlgItem(m_hWnd, id)) ::ShowWindow(item, command);
}

void CMoreDialog::EnableAll(BOOL enable) {
    for (int id : kEnabledItems) Enable(id, enable);
}

// Can be called at any time to match the window to the driver. Without a connected feeder it
// disables the listed items and stops; it does not enable them all again, which is left to
// OnScannerInformationChanged.
void CMoreDialog::Refresh(mfc::CWnd*) {
    IOrvCommonInformation* information = m_ui->information();
    if (!information || information->GetInformationLong(ORV_INFO_FEEDER_CONNECTED) == 0) {
        EnableAll(FALSE);
        return;
    }
    const bool coverBox = m_coverOpen.m_hWnd != nullptr;
    if (coverBox) {
        m_coverOpen.ShowCurrent();
        m_coverOpen.ApplyAvailability(m_coverOpen.m_hWnd);
    }
    if (m_autoSize.m_hWnd != nullptr) m_autoSize.ShowCurrent();
    IOrvSDKDriverC2* driver = m_ui->driver();
    if (HWND settings = ::GetDlgItem(m_hWnd, IDC_AUTOSIZE_SETTINGS)) {
        // More than two document places are needed for this button. With two it is hidden here,
        // but an applicable cover box shows it again below, so the order of these steps matters.
        if (GetChoiceCount(driver, kTagDocumentPlace) > 2) ::EnableWindow(settings, TRUE);
        else ::ShowWindow(settings, SW_HIDE);
        // Set when the cover box exists but does not apply. The button then stays disabled
        // whatever the page size detection tag says.
        bool stop = false;
        if (coverBox) {
            if (m_coverOpen.IsApplicable()) {
                ::ShowWindow(settings, SW_SHOW);
            } else {
                ::EnableWindow(settings, FALSE);
                stop = true;
            }
        }
        if (!stop) ::EnableWindow(settings, GetTagLong(driver, TAG_DETECTPAGESIZE) != 0 ? TRUE : FALSE);
    }
    if (HWND note = ::GetDlgItem(m_hWnd, IDC_COVER_OPEN_NOTE)) {
        // The note follows the same pattern without the detection tag: with three places and a
        // cover box that does not apply, it is visible but disabled.
        if (GetChoiceCount(driver, kTagDocumentPlace) > 2) ::EnableWindow(note, TRUE);
        else ::ShowWindow(note, SW_HIDE);
        if (coverBox && m_coverOpen.IsApplicable()) ::ShowWindow(note, SW_SHOW);
        else ::EnableWindow(note, FALSE);
    }
}

LRESULT CMoreDialog::OnScannerInformationChanged(WPARAM, LPARAM) {
    // Enabling comes first because Refresh then disables whatever the new state does not allow;
    // the other order would undo its work.
    if (TakeScannerInformation(*this, m_ui)) EnableAll(TRUE);
    Refresh(nullptr);
    return 0;
}

// The call-back's result is logged whatever it is.
int CMoreDialog::CallBack(bool ok) {
    bool called = false;
    const int rc = CallShowRequest(m_ui, ok, &called);
    if (called) LogError("error %d %s %d", rc, kUnit, __LINE__);
    return rc;
}

void CMoreDialog::OnOK() {
    EndSettingsDialog(*this, m_transaction.get(), true, m_runsModally, [this] { CallBack(true); });
}

void CMoreDialog::OnCancel() {
    EndSettingsDialog(*this, m_transaction.get(), false, m_runsModally, [this] { CallBack(false); });
}

void CMoreDialog::OnMore() {
    LogInfo("[UI]Option button");
    IOrvSDKDriverC2* driver = m_ui->driver();
    DrvSend(driver, PIX_DRV_SET_MORE, WindowArg(m_hWnd), kHostSettings);
    // The driver's own dialog may have changed the document place, so it is read afterwards; for
    // the flatbed the user tag is reset to 0.
    if (GetTagLong(driver, kTagDocumentPlace) == kPlaceFlatbed) SetTagLong(driver, kTagUser32, 0);
    Refresh(nullptr);
    LogTrace("[UI]Option button end");
}

void CMoreDialog::OnAbout() {
    LogInfo("[UI]About button");
    DrvSend(m_ui->driver(), PIX_DRV_ABOUT, WindowArg(m_hWnd), 0);
    LogTrace("[UI]About button end");
}

void CMoreDialog::OnDefault() {
    LogInfo("[UI]Default button");
    // The reset happens in the driver, so the controls must be refreshed from it afterwards.
    DrvSend(m_ui->driver(), PIX_TAG_SET_DEFAULT, 0, 0);
    Refresh(nullptr);
    LogTrace("[UI]Default button end");
}

void CMoreDialog::OnHelpButton() {
    LogInfo("[UI]Help button");
    if (m_ui->help() == nullptr) return;
    ShowDialogHelp(m_ui, m_hWnd, kHelpTopic);
    LogTrace("[UI]Help button start");
}

void CMoreDialog::OnAutoSizeOption() { OnAutoSizeOptionButton(this, m_ui); }

int CMoreDialog::SendTag(WORD msg, LONG p1, LONG p2) { return DrvSend(m_ui->driver(), msg, p1, p2); }

}  // namespace orv::ui
