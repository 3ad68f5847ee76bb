// The scan area dialog: page size, unit and the area's left edge, top edge,
// width and length, optionally with the preview. Its edits and preview work
// on the area information (CAreaInfo), which keeps the area in fractions of
// an inch inside the scanner's maximum; OK writes the area to the driver
// after the dialog's transaction is committed.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "AreaInfo.h"
#include "PageSize.h"
#include "Preview.h"
#include "SettingOwner.h"
#include "SettingTransaction.h"
#include "Unit.h"
#include "mfc/Controls.h"
#include "mfc/Dialog.h"
#include "mfc/DialogTemplate.h"

namespace orv::ui {

class COrvUICtrl;

// Flags of ShowAreaUI.
constexpr LONG kAreaFlagCancelReported = 0x4;
constexpr LONG kAreaFlagPreview = 0x8;

// One area edit: the tag it shows, in the unit chosen, through the area
// information, and the resolution tag that converts it.
class CArea : public mfc::CEdit {
public:
    CArea(WORD tag, WORD resolutionTag) : m_tag(tag), m_resolutionTag(resolutionTag) {}

    void Show();
    // Writes what the user typed, unless the text is the one shown last.
    void Commit();

protected:
    void OnKillFocus(mfc::CWnd* newWindow);
    DECLARE_MESSAGE_MAP()

private:
    CAreaInfo* Info();
    LONG Read(WORD tag);

    WORD m_tag;
    WORD m_resolutionTag;
    std::string m_lastShown;
};

class CAreaDialog : public mfc::CDialog, public ISettingOwner {
    DECLARE_DYNAMIC(CAreaDialog)
public:
    // Registers the preview's window classes (the resource exception when
    // one cannot be had).
    explicit CAreaDialog(COrvUICtrl* ui);
    ~CAreaDialog() override;

    void SetFlags(LONG flags) { m_flags = flags; }
    LONG flags() const { return m_flags; }
    CAreaInfo& info() { return m_info; }
    // IDOK, IDCANCEL, or -1 when it could not start.
    INT_PTR RunModal(HWND parent);

    // ISettingOwner: the area update after a change; tag calls go to the area information.
    COrvUICtrl* GetUIObject() override { return m_ui; }
    void Refresh(mfc::CWnd* cause) override;
    int SendTag(WORD msg, LONG p1, LONG p2) override { return m_info.DrvSend(msg, p1, p2); }

protected:
    void DoDataExchange(mfc::CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    int OnCreate(LPCREATESTRUCTA createStruct);
    void OnDestroy();
    void OnHelpButton();
    DECLARE_MESSAGE_MAP()

private:
    void TranslateControls();
    void ShrinkToArea();
    void WriteBackArea();
    bool HasPreview() const { return (m_flags & kAreaFlagPreview) != 0; }

    CAreaInfo m_info;
    LONG m_flags = 0;
    COrvUICtrl* m_ui;
    CPageSize m_pageSize;
    CPreviewImg m_image;
    CPreviewGuide m_leftGuide;
    CPreviewGuide m_topGuide;
    CPreview m_preview;
    CArea m_left;
    CArea m_top;
    CArea m_width;
    CArea m_length;
    CUnit m_unit;
    std::unique_ptr<CSettingTransaction> m_transaction;
    mfc::CDialogTemplate m_template;
};

}  // namespace orv::ui
