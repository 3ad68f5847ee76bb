/*
 * Runs the main settings dialog, modal or modeless. The driver holds the settings: button handlers
 * send it messages, and Refresh then fills the controls from it again and decides which of them
 * are enabled or visible. OnInitDialog opens a transaction, captures the defaults and fills the
 * window; OnOK and OnCancel pass that transaction to EndSettingsDialog. Beside the driver's
 * values, m_places keeps one record of page size, mode, resolution and area for each document
 * place, written by StorePlaceSettings and sent back by RestorePlaceSettings.
 */
#include "MainDlg.h"

#include <iterator>
#include <new>
#include <utility>

#include "AutoSizeOptionDlg.h"
#include "DialogStart.h"
#include "DrawIcon.h"
#include "Functions.h"
#include "HelpButton.h"
#include "InfoLog.h"
#include "PlaceArea.h"
#include "PreferenceRules.h"
#include "SettingsDialogEnd.h"
#include "UICtrl.h"
#include "UISettings.h"
#include "UserPreferenceDlg.h"
#include "mfc/ModuleState.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"
#include "resource.h"

namespace orv::ui {

using mfc::CDialog;
using namespace orv::isis;

namespace {

constexpr const char* kUnit = "MainDlg";
constexpr WORD kTagDocumentPlace = 2177;
constexpr WORD kTagUser1 = 1793;
constexpr WORD kTagUser41 = 1840;
constexpr WORD kTagUser91 = 1890;
constexpr WORD kTagModeLimit = 5371;
constexpr WORD kTagTwainScanMode = 5363;
constexpr LONG kPlaceMainScanner = 2;
constexpr LONG kPlaceFlatbed = 1;
constexpr UINT32 kPreferencesLocked = 0x1000;
constexpr UINT32 kAreaOption = 0x4;
constexpr LONG kHostSettings = static_cast<LONG>(0x80000000u);
constexpr int kArabicShift = 100;  // pixels the source label and list move over
constexpr ULONG_PTR kHelpTopic = 101;

constexpr int kTranslatedItems[] = {IDC_USER_PREFERENCE_LABEL, IDC_SAVE, IDC_DELETE, IDC_BACKUP, IDC_RESTORE,
                                    IDC_SOURCE_LABEL, IDC_MODE_LABEL, IDC_PAGE_SIZE_LABEL, IDC_BRIGHTNESS_LABEL,
                                    IDC_CONTRAST_LABEL, IDC_RESOLUTION_LABEL, IDC_SCANNING_SIDE_LABEL, IDC_AREA,
                                    IDC_MORE, IDC_DEFAULT, IDC_ABOUT, IDC_HELP_BUTTON, IDC_DESKEW, IDC_COVER_OPEN,
                                    IDOK, IDCANCEL, IDC_COVER_OPEN_NOTE, IDC_SCANNING_OPTION_LABEL,
                                    IDC_AUTOSIZE_SETTINGS};

// Help and Cancel are left out on purpose of this list, so both stay usable while
// EnableAllControls(FALSE) has the rest switched off.
constexpr int kAllControls[] = {
    IDC_USER_PREFERENCE_LABEL, IDC_USER_PREFERENCE, IDC_SAVE, IDC_DELETE, IDC_BACKUP, IDC_RESTORE,
    IDC_SOURCE_LABEL, IDC_SOURCE, IDC_MODE_LABEL, IDC_MODE, IDC_PAGE_SIZE_LABEL, IDC_PAGE_SIZE,
    IDC_BRIGHTNESS_LABEL, IDC_BRIGHTNESS, IDC_CONTRAST_LABEL, IDC_CONTRAST, IDC_RESOLUTION_LABEL, IDC_RESOLUTION,
    IDC_SCANNING_SIDE_LABEL, IDC_SCANNING_SIDE, IDC_AREA, IDC_MORE, IDC_DEFAULT, IDC_ABOUT, IDC_DESKEW,
    IDC_COVER_OPEN, IDOK, IDC_COVER_OPEN_NOTE, IDC_SCANNING_OPTION_LABEL, IDC_AUTOSIZE_SETTINGS,
    IDC_SCANNING_OPTION_LABEL, IDC_SCANNING_OPTION};

// Window handles carry 32 significant bits on 64-bit Windows too, so the narrowing to a LONG
// message argument loses nothing.
LONG WindowArg(HWND window) { return static_cast<LONG>(reinterpret_cast<INT_PTR>(window)); }

// False for a control that DoDataExchange did not bind because the template lacks it.
bool Exists(const mfc::CWnd& control) { return control.m_hWnd != nullptr; }

}  // namespace

IMPLEMENT_DYNAMIC(CMainDlg, CDialog)

BEGIN_MESSAGE_MAP(CMainDlg, CDialog)
    ON_COMMAND(IDC_MORE, OnMore)
    ON_COMMAND(IDC_ABOUT, OnAbout)
    ON_COMMAND(IDC_HELP_BUTTON, OnHelpButton)
    ON_COMMAND(IDC_AREA, OnArea)
    ON_COMMAND(IDC_DEFAULT, OnDefault)
    ON_COMMAND(IDC_SAVE, OnSave)
    ON_COMMAND(IDC_DELETE, OnDelete)
    ON_COMMAND(IDC_BACKUP, OnBackup)
    ON_COMMAND(IDC_RESTORE, OnRestore)
    ON_MESSAGE(kScannerInformationChanged, OnScannerInformationChanged)
    ON_COMMAND(IDC_AUTOSIZE_SETTINGS, OnAutoSizeOption)
    ON_WM_CREATE()
END_MESSAGE_MAP()

CMainDlg::CMainDlg(COrvUICtrl* ui) : m_ui(ui) {}

CMainDlg::~CMainDlg() = default;

// Returns DoModal's result, or -1 when the template cannot be loaded or set up. m_runsModally is
// set before a window exists, because PreferencesLocked already reads it during OnInitDialog.
INT_PTR CMainDlg::RunModal(HWND parent) {
    m_runsModally = true;
    if (!LoadTranslatedTemplate(m_template, MainTemplateId(), m_ui->information())) return -1;
    m_hWndOwner = parent;
    if (!InitModalIndirect(m_template.m_hTemplate)) return -1;
    return DoModal();
}

// Returns null on failure; a template that cannot be loaded is reported through the thread's last
// error.
HWND CMainDlg::CreateModeless(HWND parent) {
    m_runsModally = false;
    if (!LoadTranslatedTemplate(m_template, MainTemplateId(), m_ui->information())) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    m_hWndOwner = parent;
    if (!CreateIndirect(m_template.m_hTemplate)) return nullptr;
    return m_hWnd;
}

void CMainDlg::DoDataExchange(mfc::CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    mfc::DDX_Control(dx, IDC_MODE, m_mode);
    mfc::DDX_Control(dx, IDC_PAGE_SIZE, m_pageSize);
    mfc::DDX_Control(dx, IDC_RESOLUTION, m_resolution);
    mfc::DDX_Control(dx, IDC_USER_PREFERENCE, m_userPreference);
    mfc::DDX_Control(dx, IDC_SOURCE, m_source);
    mfc::DDX_Control(dx, IDC_DESKEW, m_deskew);
    mfc::DDX_Control(dx, IDC_SCANNING_SIDE, m_scanningSide);
    mfc::DDX_Control(dx, IDC_BRIGHTNESS, m_brightness);
    mfc::DDX_Control(dx, IDC_CONTRAST, m_contrast);
    // Only where the template has them.
    if (GetDlgItem(IDC_COVER_OPEN)) mfc::DDX_Control(dx, IDC_COVER_OPEN, m_coverOpen);
    if (GetDlgItem(IDC_SCANNING_OPTION)) mfc::DDX_Control(dx, IDC_SCANNING_OPTION, m_scanningOption);
}

int CMainDlg::OnCreate(LPCREATESTRUCTA createStruct) {
    if (CDialog::OnCreate(createStruct) == -1) return -1;
    // At this point the dialog has no controls yet. They inherit the mirrored layout when they are
    // created, which they would not do if the style came later.
    if (IsArabic()) ModifyStyleEx(0, WS_EX_LAYOUTRTL);
    return 0;
}

BOOL CMainDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    LogInfo("[UI]USER INTERFACE");
    m_transaction = BeginDialogTransaction(this, m_ui->driver());
    // Without a transaction nothing is read or changed, and the controls stay unfilled.
    if (m_transaction == nullptr) return TRUE;
    CaptureDefaultAreas();
    InitTexts();
    // Needed although CaptureDefaultAreas has refreshed already: that pass showed the defaults,
    // and its record for the current place holds them too. This one replaces both with the
    // restored settings.
    Refresh(nullptr);
    return TRUE;
}

// The defaults go into the records of the other document places; the
// settings themselves come back as they were.
void CMainDlg::CaptureDefaultAreas() {
    const int saved = DrvSend(m_ui->driver(), PIX_TAG_SAVE_VALUE, 0, 0);
    if (saved != 0) LogError("error %d %s %d", saved, kUnit, __LINE__);
    ApplyDefaults();
    if (saved == 0) {
        const int rc = DrvSend(m_ui->driver(), PIX_TAG_RESTORE_VALUE, 0, 0);
        if (rc != 0) LogError("error %d %s %d", rc, kUnit, __LINE__);
    }
}

void CMainDlg::InitTexts() {
    TranslateItemTexts(m_hWnd, m_ui, kTranslatedItems, std::size(kTranslatedItems));
    IOrvCommonInformation* information = m_ui->information();
    if (information) {
        const char* name = information->GetInformationString(ORV_INFO_FULL_NAME);
        SetWindowText(name ? name : "");
    }
    AttachSliderIcons(m_hWnd);
    const ORVUISHOWPARAM& block = m_ui->showBlock();
    // The button reads "Scan" only when the show block asks for neither a modal run nor setup
    // alone; otherwise it keeps its translated template text.
    if (block.modal == 0 && block.setup_only == 0) SetDlgItemText(IDOK, TranslateUIText(m_ui, "Scan").c_str());
    m_userPreference.Fill();
    if (PreferencesLocked()) Enable(IDC_USER_PREFERENCE_LABEL, FALSE);
    if (IsArabic()) {
        // The label grows and the list shrinks by the same amount: a label from 10 to 90 becomes
        // 10 to 190, a list from 100 to 300 becomes 200 to 300. The outer edges stay where they
        // were.
        for (const auto& [id, right] : {std::pair<int, bool>{IDC_SOURCE_LABEL, true}, {IDC_SOURCE, false}}) {
            HWND item = ::GetDlgItem(m_hWnd, id);
            if (!item) continue;
            RECT r{};
            ::GetWindowRect(item, &r);
            // MoveWindow takes client coordinates of the parent for a child window, while
            // GetWindowRect gives screen coordinates.
            MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
            // Under the right-to-left layout the mapped corners come swapped.
            if (r.left > r.right) std::swap(r.left, r.right);
            if (right) r.right += kArabicShift;
            else r.left += kArabicShift;
            ::MoveWindow(item, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
        }
    }
}

// The flag counts in modal runs only; a modeless window ignores it.
bool CMainDlg::PreferencesLocked() const {
    return m_runsModally && (m_ui->showBlock().ui_flags & kPreferencesLocked) != 0;
}

bool CMainDlg::IsArabic() const { return IsArabicLanguage(m_ui->information()); }

// An item the template lacks is passed over, so callers need no check of their own. Show works the
// same way.
void CMainDlg::Enable(int id, BOOL enable) {
    if (HWND item = ::GetDlgItem(m_hWnd, id)) ::EnableWindow(item, enable);
}

void CMainDlg::Show(int id, int command) {
    if (HWND item = ::GetDlgItem(m_hWnd, id)) ::ShowWindow(item, command);
}

// Needs at least three choices of document place; a failed read counts as 0 and gives false.
bool CMainDlg::IsFlatbedSelectable() { return GetChoiceCount(m_ui->driver(), kTagDocumentPlace) > 2; }

void CMainDlg::EnableAllControls(BOOL enable) {
    for (int id : kAllControls) Enable(id, enable);
}

// Fills the controls from the driver and then settles the buttons that depend on them. `cause` is
// the control that started the change: passing the preference list keeps its selection, anything
// else sets it back to entry 0. The preference list itself is not refilled here, so callers that
// changed the preferences call its Fill first.
void CMainDlg::Refresh(mfc::CWnd* cause) {
    IOrvCommonInformation* information = m_ui->information();
    // Without a connected feeder everything in kAllControls is switched off and no place record is
    // written. Refresh does not undo this; OnScannerInformationChanged does.
    if (!information || information->GetInformationLong(ORV_INFO_FEEDER_CONNECTED) == 0) {
        EnableAllControls(FALSE);
        return;
    }
    m_source.Fill();
    m_mode.Fill();
    m_pageSize.Fill();
    m_resolution.Fill();
    m_scanningSide.Fill();
    if (Exists(m_deskew)) {
        m_deskew.ShowCurrent();
        m_deskew.EnableWindow(m_deskew.IsEnabled() ? TRUE : FALSE);
    }
    m_brightness.Fill();
    m_contrast.Fill();
    if (Exists(m_coverOpen)) {
        m_coverOpen.ShowCurrent();
        // Two separate tests, and the second can override the first. Offered but not applicable
        // leaves the box visible and disabled; neither leaves it hidden and disabled; applicable
        // shows it even after the first test hid it. The note further down follows the same
        // pattern.
        if (m_coverOpen.IsOffered()) m_coverOpen.EnableWindow(TRUE);
        else m_coverOpen.ShowWindow(SW_HIDE);
        if (m_coverOpen.IsApplicable()) m_coverOpen.ShowWindow(SW_SHOW);
        else m_coverOpen.EnableWindow(FALSE);
    }
    if (Exists(m_scanningOption)) m_scanningOption.Fill();
    if (cause != &m_userPreference && Exists(m_userPreference)) m_userPreference.SetCurSel(0);

    const bool locked = PreferencesLocked();
    const int entries = Exists(m_userPreference) ? m_userPreference.GetCount() : 0;
    // The limit is compared with the number of list entries: at a maximum of 10, a list of 10
    // still allows saving and one of 11 does not. Backup needs at least two entries.
    Enable(IDC_SAVE, !locked && entries <= GetMaxUserPreferences());
    UpdateDeleteButton();
    Enable(IDC_BACKUP, !locked && entries > 1);
    if (locked) Enable(IDC_RESTORE, FALSE);
    UpdateAreaButton();
    UpdateAutoSizeOptionButton();
    if (::GetDlgItem(m_hWnd, IDC_COVER_OPEN_NOTE)) {
        if (IsFlatbedSelectable()) Enable(IDC_COVER_OPEN_NOTE, TRUE);
        else Show(IDC_COVER_OPEN_NOTE, SW_HIDE);
        if (Exists(m_coverOpen) && m_coverOpen.IsApplicable()) Show(IDC_COVER_OPEN_NOTE, SW_SHOW);
        else Enable(IDC_COVER_OPEN_NOTE, FALSE);
    }
    if (m_ui->showBlock().modal != 0) {
        Enable(IDC_SCANNING_OPTION_LABEL, FALSE);
        Show(IDC_SCANNING_OPTION_LABEL, SW_HIDE);
    }
    // Last, because the record takes the selections of the page size and mode lists, which have to
    // be filled by then.
    StorePlaceSettings(-1);
}

void CMainDlg::UpdateDeleteButton() {
    if (PreferencesLocked()) {
        Enable(IDC_DELETE, FALSE);
        return;
    }
    bool enable = false;
    // Deleting needs two or more entries and a selected one whose text is not empty. No selection
    // is -1 and leaves the button off.
    if (Exists(m_userPreference) && m_userPreference.GetCount() >= 2) {
        const int selected = m_userPreference.GetCurSel();
        if (selected >= 0) enable = m_userPreference.GetLBTextLen(selected) > 0;
    }
    Enable(IDC_DELETE, enable);
}

// A manual area only while automatic size, deskew and the two driver
// options are all off; the reads stop at the first one that is on.
void CMainDlg::UpdateAreaButton() {
    bool enable = true;
    for (WORD tag : {WORD{TAG_DETECTPAGESIZE}, WORD{4176}, WORD{1831}, kTagUser41}) {
        if (GetTagLong(m_ui->driver(), tag) != 0) {
            enable = false;
            break;
        }
    }
    Enable(IDC_AREA, enable);
}

// Visibility follows the choice of places and the cover box; the enabled state is settled at the
// end. With page size detection on, place 1 enables the button and place 2 disables it. If the
// cover box exists but does not apply, the button is disabled and the reads are skipped.
void CMainDlg::UpdateAutoSizeOptionButton() {
    if (!::GetDlgItem(m_hWnd, IDC_AUTOSIZE_SETTINGS)) return;
    if (IsFlatbedSelectable()) Enable(IDC_AUTOSIZE_SETTINGS, TRUE);
    else Show(IDC_AUTOSIZE_SETTINGS, SW_HIDE);
    if (Exists(m_coverOpen)) {
        if (!m_coverOpen.IsApplicable()) {
            Enable(IDC_AUTOSIZE_SETTINGS, FALSE);
            return;
        }
        Show(IDC_AUTOSIZE_SETTINGS, SW_SHOW);
    }
    const LONG place = GetTagLong(m_ui->driver(), kTagDocumentPlace);
    const LONG detect = GetTagLong(m_ui->driver(), TAG_DETECTPAGESIZE);
    Enable(IDC_AUTOSIZE_SETTINGS, detect != 0 && place != kPlaceMainScanner);
}

LRESULT CMainDlg::OnScannerInformationChanged(WPARAM, LPARAM) {
    // Enabling comes before Refresh: an earlier Refresh without a feeder switched everything off,
    // and this one only switches off again what does not apply.
    if (TakeScannerInformation(*this, m_ui)) EnableAllControls(TRUE);
    Refresh(nullptr);
    return 0;
}

int CMainDlg::CallBack(bool ok) {
    const int rc = CallShowRequest(m_ui, ok);
    // A cancelled result is the expected answer when the dialog was cancelled, so it is logged
    // only after OK.
    if (rc != 0 && (ok || rc != kCancelled)) LogError("error %d %s %d", rc, kUnit, __LINE__);
    return rc;
}

// A modal run ends here whatever the stored block says (a block too short
// to carry `modal` leaves it 0); a modeless window stays open.
void CMainDlg::OnOK() {
    EndSettingsDialog(*this, m_transaction.get(), true, m_runsModally, [this] { CallBack(true); });
}

void CMainDlg::OnCancel() {
    EndSettingsDialog(*this, m_transaction.get(), false, m_runsModally, [this] { CallBack(false); });
}

void CMainDlg::OnMore() {
    LogInfo("[UI]Option button");
    IOrvSDKDriverC2* driver = m_ui->driver();
    DrvSend(driver, PIX_DRV_SET_MORE, WindowArg(m_hWnd), kHostSettings);
    // These tags are read after the call above, so they show what it left in the driver. At place
    // 1, tag 1831 is cleared; a nonzero tag 1793 turns TAG_SCANAHEAD on and sets tag 5363 to 0.
    if (GetTagLong(driver, kTagDocumentPlace) == kPlaceFlatbed) SetTagLong(driver, 1831, 0);
    if (GetTagLong(driver, kTagUser1) != 0) {
        SetTagLong(driver, TAG_SCANAHEAD, 1);
        SetTagLong(driver, kTagTwainScanMode, 0);
    }
    Refresh(nullptr);
    LogTrace("[UI]Option button end");
}

void CMainDlg::OnAbout() {
    LogInfo("[UI]About button");
    DrvSend(m_ui->driver(), PIX_DRV_ABOUT, WindowArg(m_hWnd), 0);
    LogTrace("[UI]About button end");
}

void CMainDlg::OnHelpButton() {
    LogInfo("[UI]Help button");
    ShowDialogHelp(m_ui, m_hWnd, kHelpTopic);
    LogTrace("[UI]Help button end");
}

void CMainDlg::OnArea() {
    LogInfo("[UI]Area button");
    // The host's options are kept and one bit is added: 0x1 becomes 0x5. Only a result of 0 leads
    // to a refresh.
    const LONG options = static_cast<LONG>(m_ui->showBlock().options | kAreaOption);
    if (DrvSend(m_ui->driver(), PIX_DRV_AREA_DIALOG, WindowArg(m_hWnd), options) == 0) Refresh(nullptr);
    LogTrace("[UI]Area button end");
}

void CMainDlg::OnDefault() {
    LogInfo("[UI]Default button");
    ApplyDefaults();
    LogTrace("[UI]Default button end");
}

void CMainDlg::OnSave() {
    LogInfo("[UI]Regist button");
    CUserPreferenceDlg dialog(m_ui, &m_userPreference);
    if (dialog.RunModal(m_hWnd) == IDOK) {
        m_userPreference.Fill();
        // The saved name: an overwritten section keeps its place in the file,
        // so the last entry may be another one.
        if (!m_userPreference.SelectName(dialog.savedName())) m_userPreference.SetCurSel(0);
        // Naming the list as the cause keeps the entry just selected; with nullptr Refresh would
        // put it back to entry 0.
        Refresh(&m_userPreference);
    }
    LogTrace("[UI]Regist button end");
}

void CMainDlg::OnDelete() {
    // Taken before the deletion, as both the log and the question show it.
    const std::string name = m_userPreference.SelectedText();
    LogInfo("[UI]Delete button(%s)", name.c_str());
    const std::string question = WithName(TranslateUIText(m_ui, "Are you sure you want to delete '%s'?~PLT470_2"), name);
    const std::string caption = TranslateUIText(m_ui, "Confirm User Preference Delete~COMMONDRIVER");
    if (MessageBox(question.c_str(), caption.c_str(), MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
        LogTrace("[UI]Delete button end(cancel)");
        return;
    }
    if (m_userPreference.DeleteCurrent()) Refresh(nullptr);
    LogTrace("[UI]Delete button end");
}

void CMainDlg::OnBackup() { BackupPreferences(this, m_ui); }

void CMainDlg::OnRestore() {
    const RestoreOutcome outcome = RestorePreferences(this, m_ui);
    if (outcome == RestoreOutcome::Stopped) return;
    if (outcome == RestoreOutcome::Replaced) {
        // The list has to be read again before Refresh, which uses its entry count for the Save,
        // Delete and Backup buttons.
        m_userPreference.Fill();
        Refresh(nullptr);
    }
    LogTrace("[UI]Restore button end");
}

void CMainDlg::OnAutoSizeOption() { OnAutoSizeOptionButton(this, m_ui); }

// Resets the driver to its defaults but carries tags 1890 and 5371 across: they are read before
// PIX_TAG_SET_DEFAULT and written back before anything is refreshed.
void CMainDlg::ApplyDefaults() {
    IOrvSDKDriverC2* driver = m_ui->driver();
    const LONG user91 = GetTagLong(driver, kTagUser91);
    const LONG modeLimit = GetTagLong(driver, kTagModeLimit);
    DrvSend(driver, PIX_TAG_SET_DEFAULT, 0, 0);
    SetTagLong(driver, kTagUser91, user91);
    SetTagLong(driver, kTagModeLimit, modeLimit);
    Refresh(nullptr);
    const LONG current = GetTagLong(driver, kTagDocumentPlace);
    // With a feeder connected, Refresh has already stored the current place. The others receive
    // the same defaults, because StorePlaceSettings reads whatever the driver holds now, whichever
    // record it writes.
    for (int place = 0; place < kPlaceCount; ++place)
        if (place != current) StorePlaceSettings(place);
}

int CMainDlg::SendTag(WORD msg, LONG p1, LONG p2) { return DrvSend(m_ui->driver(), msg, p1, p2); }

// Copies the driver's present values into one record. -1 means the current place: if the driver
// answers 1, m_places[1] is written. An index outside the records is ignored, as is the whole call
// while separate saving is off.
void CMainDlg::StorePlaceSettings(int place) {
    if (!IsSeparationSavingEnabled()) return;
    IOrvSDKDriverC2* driver = m_ui->driver();
    if (place == -1) place = GetTagLong(driver, kTagDocumentPlace);
    if (place < 0 || place >= kPlaceCount) return;
    PerPlaceSettings& record = m_places[place];
    record.pageSizeName = GetTagAscii(driver, TAG_PAGESIZE);
    // No selection, or no list, is stored as item data 0; for the page size RestorePlaceSettings
    // takes that as the sign to write the area itself.
    const int pageSize = Exists(m_pageSize) ? m_pageSize.GetCurSel() : -1;
    record.pageSizeItemData = pageSize >= 0 ? static_cast<DWORD>(m_pageSize.GetItemData(pageSize)) : 0;
    const int mode = Exists(m_mode) ? m_mode.GetCurSel() : -1;
    record.modeItemData = mode >= 0 ? static_cast<DWORD>(m_mode.GetItemData(mode)) : 0;
    // The resolutions are read first, since the four lengths below are converted with them. Kept
    // in inches, the area does not depend on the resolution: 600 pixels at 200 per inch are 3
    // inches, and 900 pixels at 300.
    GetTagRational(driver, TAG_XRESOLUTION, &record.xResolution);
    GetTagRational(driver, TAG_YRESOLUTION, &record.yResolution);
    record.left = PixelsToInches(GetTagLong(driver, TAG_XPOSITION), record.xResolution);
    record.top = PixelsToInches(GetTagLong(driver, TAG_YPOSITION), record.yResolution);
    record.width = PixelsToInches(GetTagLong(driver, TAG_IMAGEWIDTH), record.xResolution);
    record.length = PixelsToInches(GetTagLong(driver, TAG_IMAGELENGTH), record.yResolution);
}

void CMainDlg::RestorePlaceSettings() {
    if (!IsSeparationSavingEnabled()) return;
    IOrvSDKDriverC2* driver = m_ui->driver();
    const LONG place = GetTagLong(driver, kTagDocumentPlace);
    // A place the driver names outside the three records is not ours to restore.
    if (place < 0 || place >= kPlaceCount) {
        LogError("document place %ld has no record %s %d", static_cast<long>(place), kUnit, __LINE__);
        return;
    }
    const PerPlaceSettings& record = m_places[place];
    // An empty name marks a record that was never filled, so the driver's settings stay as they
    // are.
    if (record.pageSizeName.empty()) return;
    m_pageSize.ApplySaved(record.pageSizeItemData != 0, record.pageSizeName.c_str());
    m_mode.Apply(record.modeItemData);
    // Sent before the area, whose pixel values are computed for the record's resolution.
    SetTagRational(driver, TAG_XRESOLUTION, record.xResolution);
    // Only a page size with item data 0 needs its area written out; for the others ApplySaved is
    // the only step that concerns the size.
    if (record.pageSizeItemData == 0) {
        SetTagLong(driver, TAG_IMAGEWIDTH, InchesToPixels(record.width, record.xResolution));
        SetTagLong(driver, TAG_IMAGELENGTH, InchesToPixels(record.length, record.yResolution));
        SetTagLong(driver, TAG_XPOSITION, InchesToPixels(record.left, record.xResolution));
        SetTagLong(driver, TAG_YPOSITION, InchesToPixels(record.top, record.yResolution));
    }
}

}  // namespace orv::ui
