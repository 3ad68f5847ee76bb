/*
 * Runs the modal scan area dialog and moves the area between its edits, the area information and
 * the driver. Edits read and write m_info through their parent dialog, and each change ends in
 * Refresh, which shows all fields again. Settings changed meanwhile are covered by a transaction
 * begun in OnInitDialog and ended by OK or Cancel. The area itself is copied to the driver only by
 * WriteBackArea on OK. The flags must be set before RunModal, because they decide whether the
 * preview is attached or cut off.
 */
#include "AreaDialog.h"

#include <iterator>
#include <new>

#include "DialogStart.h"
#include "Functions.h"
#include "HelpButton.h"
#include "InfoLog.h"
#include "UICtrl.h"
#include "mfc/ModuleState.h"
#include "orv/IsisMessages.h"
#include "resource.h"

namespace orv::ui {

using namespace orv::isis;

namespace {

constexpr const char* kUnit = "AreaDialog";
constexpr int kLanguageArabic = 1;
constexpr ULONG_PTR kHelpTopic = 102;

constexpr int kTranslatedItems[] = {IDC_PAGE_SIZE_LABEL, IDC_AREA_GROUP, IDC_AREA_SIZE_LABEL, IDC_AREA_LEFT_LABEL,
                                    IDC_AREA_TOP_LABEL, IDC_AREA_WIDTH_LABEL, IDC_AREA_LENGTH_LABEL, IDC_UNIT_LABEL,
                                    IDC_HELP_BUTTON, IDOK, IDCANCEL, IDC_AREA_HELP};
// Without the preview these are disabled as well as hidden, so they cannot take the focus or
// input.
constexpr int kPreviewItems[] = {IDC_PREVIEW_CONTAINER, IDC_PREVIEW_IMAGE, IDC_PREVIEW_GUIDE_LEFT,
                                 IDC_PREVIEW_GUIDE_TOP};

}  // namespace

// --- CArea ---

BEGIN_MESSAGE_MAP(CArea, mfc::CEdit)
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CAreaInfo* CArea::Info() {
    // Gives null when the parent is not a CAreaDialog; Read then reports kNoDriver and Commit
    // writes nothing.
    auto* dialog = dynamic_cast<CAreaDialog*>(GetParent());
    return dialog ? &dialog->info() : nullptr;
}

// A failed read is logged and counts as 0.
LONG CArea::Read(WORD tag) {
    CAreaInfo* info = Info();
    LONG value = 0;
    const int rc = info ? info->GetLong(tag, &value) : kNoDriver;
    if (rc != 0) {
        LogError("error %d %s %d", rc, kUnit, __LINE__);
        value = 0;
    }
    return value;
}

void CArea::Show() {
    // The edit has no window until DoDataExchange has attached it, and calls before that do
    // nothing.
    if (!m_hWnd) return;
    const LONG value = Read(m_tag);
    const LONG resolution = Read(m_resolutionTag);
    const LONG unit = Read(TAG_RESUNIT);
    // The exact text is kept so that Commit can tell typing from mere display.
    m_lastShown = AreaText(value, resolution, unit);
    SetWindowText(m_lastShown.c_str());
    CAreaInfo* info = Info();
    // A failed read of the automatic size leaves the edit usable.
    EnableWindow(GetTagLong(info ? info->ui() : nullptr, TAG_DETECTPAGESIZE) == 0);
    RedrawWindow();
}

void CArea::Commit() {
    if (!m_hWnd) return;
    std::string text;
    GetWindowText(text);
    // An untouched edit is not converted back, so passing through a field cannot alter the stored
    // value through its displayed form.
    if (text == m_lastShown) return;
    CAreaInfo* info = Info();
    if (!info) return;
    LONG unit = kUnitPixels;
    if (info->GetLong(TAG_RESUNIT, &unit) != 0) unit = kUnitPixels;
    // Text that yields no pixel value is dropped without a message; the Refresh after the focus
    // change then shows the stored value again.
    const auto pixels = AreaPixels(text, Read(m_resolutionTag), unit);
    if (!pixels) return;
    info->SetLong(m_tag, *pixels);
}

void CArea::OnKillFocus(mfc::CWnd* newWindow) {
    CEdit::OnKillFocus(newWindow);
    // The value must be stored before Refresh, which fills every edit from the area information
    // and would otherwise overwrite what was typed.
    Commit();
    if (auto* dialog = dynamic_cast<CAreaDialog*>(GetParent())) dialog->Refresh(this);
    // The focus went to another window: everything is painted anew.
    if (newWindow != nullptr) ::InvalidateRect(nullptr, nullptr, TRUE);
}

// --- CAreaDialog ---

IMPLEMENT_DYNAMIC(CAreaDialog, mfc::CDialog)

BEGIN_MESSAGE_MAP(CAreaDialog, mfc::CDialog)
    ON_COMMAND(IDC_AREA_HELP, OnHelpButton)
    ON_WM_CREATE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CAreaDialog::CAreaDialog(COrvUICtrl* ui)
    : m_ui(ui),
      m_preview(*this, m_image, m_leftGuide, m_topGuide),
      m_left(TAG_XPOSITION, TAG_XRESOLUTION),
      m_top(TAG_YPOSITION, TAG_YRESOLUTION),
      m_width(TAG_IMAGEWIDTH, TAG_XRESOLUTION),
      m_length(TAG_IMAGELENGTH, TAG_YRESOLUTION) {}

CAreaDialog::~CAreaDialog() = default;

// The template is a member because its memory has to last for as long as DoModal uses it. A failed
// load or initialisation returns -1 before any window exists.
INT_PTR CAreaDialog::RunModal(HWND parent) {
    if (!LoadTranslatedTemplate(m_template, IDD_AREA, m_ui->information())) return -1;
    m_hWndOwner = parent;
    if (!InitModalIndirect(m_template.m_hTemplate)) return -1;
    return DoModal();
}

void CAreaDialog::DoDataExchange(mfc::CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    mfc::DDX_Control(dx, IDC_PAGE_SIZE, m_pageSize);
    mfc::DDX_Control(dx, IDC_AREA_LEFT, m_left);
    mfc::DDX_Control(dx, IDC_AREA_TOP, m_top);
    mfc::DDX_Control(dx, IDC_AREA_WIDTH, m_width);
    mfc::DDX_Control(dx, IDC_AREA_LENGTH, m_length);
    mfc::DDX_Control(dx, IDC_UNIT, m_unit);
    mfc::DDX_Control(dx, IDC_PREVIEW_IMAGE, m_image);
    mfc::DDX_Control(dx, IDC_PREVIEW_GUIDE_LEFT, m_leftGuide);
    mfc::DDX_Control(dx, IDC_PREVIEW_GUIDE_TOP, m_topGuide);
    mfc::DDX_Control(dx, IDC_PREVIEW_CONTAINER, m_preview);
}

int CAreaDialog::OnCreate(LPCREATESTRUCTA createStruct) {
    if (CDialog::OnCreate(createStruct) == -1) return -1;
    IOrvCommonInformation* information = m_ui->information();
    // The mask keeps the primary language of the id: 0x0401 and 0x0801 both give 1, while 0x0409
    // gives 9. The style is set during creation, before the dialog's controls exist, so that they
    // inherit the mirrored layout.
    if (information && (information->GetInformationLong(ORV_INFO_LANGUAGE_ID) & 0x3FF) == kLanguageArabic)
        ModifyStyleEx(0, WS_EX_LAYOUTRTL);
    return 0;
}

BOOL CAreaDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    LogInfo("[UI]AREADIALOG");
    // The nothrow form gives null when memory runs out, which is handled below by ending the
    // dialog. The handlers for OK and Cancel test the pointer for the same reason.
    m_transaction.reset(new (std::nothrow) CSettingTransaction(m_ui->driver()));
    if (m_transaction == nullptr) {
        mfc::AfxMessageBox("out of memory", MB_OK);
        EndDialog(IDCANCEL);
        LogError("CMainDlg::OnInitDialog() error %s", "out of memory");
        return TRUE;
    }
    // Begins before the controls are filled and usable, so that Cancel can roll back whatever is
    // set through them.
    m_transaction->Begin();
    TranslateControls();
    if (!HasPreview()) ShrinkToArea();
    Refresh(this);
    return TRUE;
}

void CAreaDialog::TranslateControls() {
    TranslateItemTexts(m_hWnd, m_ui, kTranslatedItems, std::size(kTranslatedItems));
    std::string caption;
    GetWindowText(caption);
    SetWindowText(TranslateUIText(m_ui, caption.c_str()).c_str());
    if (HasPreview()) {
        // The preview needs its area information before the Refresh at the end of OnInitDialog
        // calls Layout.
        m_preview.Attach(&m_info);
        return;
    }
    for (int id : kPreviewItems) {
        if (HWND item = ::GetDlgItem(m_hWnd, id)) {
            ::EnableWindow(item, FALSE);
            ::ShowWindow(item, SW_HIDE);
        }
    }
}

// Without the preview the dialog ends where the preview would begin.
void CAreaDialog::ShrinkToArea() {
    HWND container = ::GetDlgItem(m_hWnd, IDC_PREVIEW_CONTAINER);
    if (!container) return;
    // With the dialog's left edge at 100 and the preview's at 500 the new width is 400. Mirrored,
    // the distance is taken between the right edges, for example 900 - 500 = 400.
    RECT dialog{}, preview{};
    ::GetWindowRect(m_hWnd, &dialog);
    ::GetWindowRect(container, &preview);
    // Under the right-to-left layout the container's left edge is its far one.
    const int width = (GetExStyle() & WS_EX_LAYOUTRTL) ? dialog.right - preview.right : preview.left - dialog.left;
    SetWindowPos(nullptr, 0, 0, width, dialog.bottom - dialog.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CAreaDialog::Refresh(mfc::CWnd* cause) {
    m_pageSize.Fill();
    // A new page size changes the area, so it is loaded again before the edits below show it.
    // Other causes keep the values already held in m_info.
    if (cause == &m_pageSize) m_info.Load();
    m_unit.Fill();
    m_left.Show();
    m_top.Show();
    m_width.Show();
    m_length.Show();
    // When the image itself caused the change, the preview is not laid out again.
    if (cause != &m_image && HasPreview()) m_preview.Layout();
    // Only a new page size, a new unit or the first display repaints the whole dialog; after an
    // edit's change the edits redraw themselves in Show.
    if (cause == &m_pageSize || cause == &m_unit || cause == this)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void CAreaDialog::WriteBackArea() {
    IOrvSDKDriverC2* driver = m_ui->driver();
    // With automatic page size detection on, the driver's area tags are left as they are.
    if (GetTagLong(driver, TAG_DETECTPAGESIZE) != 0) return;
    // OK can come from the Enter key while an edit still has the focus, and its text has then not
    // been stored yet. All four are committed before any tag is copied.
    m_left.Commit();
    m_top.Commit();
    m_width.Commit();
    m_length.Commit();
    for (WORD tag : {WORD{TAG_XPOSITION}, WORD{TAG_YPOSITION}, WORD{TAG_IMAGEWIDTH}, WORD{TAG_IMAGELENGTH}}) {
        LONG value = 0;
        m_info.GetLong(tag, &value);
        SetTagLong(driver, tag, value);
    }
}

// The area goes to the driver after the transaction's commit, as the driver
// has always received it.
void CAreaDialog::OnOK() {
    LogInfo("[UI]OK button");
    // The area written next lies outside the transaction, so a rollback would no longer cover it.
    if (m_transaction) m_transaction->Commit();
    WriteBackArea();
    EndDialog(IDOK);
    LogTrace("[UI]OK button end");
    LogInfo("[UI]AREADIALOG END");
}

void CAreaDialog::OnCancel() {
    LogInfo("[UI]Cancel button");
    // Undoes the settings made since Begin. WriteBackArea is not called on this path, so the four
    // area tags are not copied to the driver.
    if (m_transaction) m_transaction->Rollback();
    EndDialog(IDCANCEL);
    LogTrace("[UI]Cancel button end");
    LogInfo("[UI]AREADIALOG END");
}

void CAreaDialog::OnHelpButton() {
    LogInfo("[UI]Help button");
    ShowDialogHelp(m_ui, m_hWnd, kHelpTopic);
    LogTrace("[UI]Help button end");
}

void CAreaDialog::OnDestroy() {
    // Uses the same condition as the Attach in TranslateControls, and runs before the base class
    // handles the destruction.
    if (HasPreview()) m_preview.ReleaseGuides();
    CDialog::OnDestroy();
}

}  // namespace orv::ui
