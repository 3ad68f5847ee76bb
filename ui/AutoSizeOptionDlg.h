// The auto-size option dialog: how far down the flatbed's glass page size
// detection scans (tag 1961): the whole glass, the length of A4 or of A5R.
// Opened by the Settings button (5036) of the main and More dialogs.
#pragma once

#include <windows.h>

#include "AutoSizeArea.h"
#include "mfc/Dialog.h"
#include "mfc/DialogTemplate.h"

namespace orv::ui {

class COrvUICtrl;

class CAutoSizeOptionDlg : public mfc::CDialog {
public:
    CAutoSizeOptionDlg(COrvUICtrl* ui, int choice, bool ambientLight);

    // Reads 1961 (0 terms become 14/1, written back), preselects, runs the
    // dialog modally over `parent` and writes the choice on OK. The dialog's end.
    static INT_PTR Run(mfc::CWnd* parent, COrvUICtrl* ui);

    int choice() const { return m_choice; }

protected:
    void DoDataExchange(mfc::CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    COrvUICtrl* m_ui;
    int m_choice;  // AutoSizeChoice, bound to the radio group from 5038
    bool m_ambientLight;
    mfc::CDialogTemplate m_template;
};

// The Settings button (5036) of the main and More dialogs: logs and runs the
// dialog over `dialog`; nothing is refreshed afterwards.
void OnAutoSizeOptionButton(mfc::CWnd* dialog, COrvUICtrl* ui);

}  // namespace orv::ui
