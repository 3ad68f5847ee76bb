// The More dialog: the flatbed options that do not fit the main dialog (page
// size detection, ambient light cancelling, the auto-size option dialog) and
// the host scanner's own advanced settings, edited inside a transaction that
// OK commits and Cancel rolls back. Run modally for a show request of kind 1.
#pragma once

#include <windows.h>

#include <memory>

#include "AutoSize.h"
#include "CoverOpen.h"
#include "SettingOwner.h"
#include "SettingTransaction.h"
#include "mfc/Dialog.h"
#include "mfc/DialogTemplate.h"

namespace orv::ui {

class COrvUICtrl;

class CMoreDialog : public mfc::CDialog, public ISettingOwner {
    DECLARE_DYNAMIC(CMoreDialog)
public:
    explicit CMoreDialog(COrvUICtrl* ui);
    ~CMoreDialog() override;

    // Runs modally from the template UIModuleName chooses, with the
    // translated font: IDOK, IDCANCEL, or -1 when it could not start.
    INT_PTR RunModal(HWND parent);

    // ISettingOwner
    COrvUICtrl* GetUIObject() override { return m_ui; }
    void Refresh(mfc::CWnd* cause) override;
    int SendTag(WORD msg, LONG p1, LONG p2) override;

    void EnableAll(BOOL enable);

protected:
    void DoDataExchange(mfc::CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    int OnCreate(LPCREATESTRUCTA createStruct);
    LRESULT OnScannerInformationChanged(WPARAM, LPARAM);
    void OnMore();
    void OnAbout();
    void OnHelpButton();
    void OnDefault();
    void OnAutoSizeOption();
    DECLARE_MESSAGE_MAP()

private:
    void InitTexts();
    int CallBack(bool ok);
    void Enable(int id, BOOL enable);
    void Show(int id, int command);

    COrvUICtrl* m_ui;
    CCoverOpen2 m_coverOpen;
    CAutoSize m_autoSize;
    std::unique_ptr<CSettingTransaction> m_transaction;
    mfc::CDialogTemplate m_template;
    bool m_runsModally = false;
};

}  // namespace orv::ui
