// The save dialog of a user preference (template 5001): the name to save the
// current settings under, checked and, when it exists, overwritten on Yes.
#pragma once

#include <windows.h>

#include <string>

#include "mfc/Controls.h"
#include "mfc/Dialog.h"
#include "mfc/DialogTemplate.h"

namespace orv::ui {

class COrvUICtrl;
class CUserPreference;

class CUserPreferenceDlg : public mfc::CDialog {
public:
    CUserPreferenceDlg(COrvUICtrl* ui, CUserPreference* list);

    // Runs modally over `parent`: IDOK, IDCANCEL or -1.
    INT_PTR RunModal(HWND parent);
    // The name the settings were saved under (after IDOK).
    const std::string& savedName() const { return m_saved; }

protected:
    void DoDataExchange(mfc::CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    int OnCreate(LPCREATESTRUCTA createStruct);
    void OnNameKillFocus();
    DECLARE_MESSAGE_MAP()

private:
    std::string Caption() const;

    COrvUICtrl* m_ui;
    CUserPreference* m_list;
    LONG m_language = 0;
    std::string m_saved;
    mfc::CEdit m_name;
    mfc::CDialogTemplate m_template;
};

}  // namespace orv::ui
