// The login dialog (template 129): one masked edit of at most 16 characters.
#pragma once

#include "mfc/afxwin.h"

namespace heron {

constexpr int kLoginWordMaxChars = 16;

class CPasswordDlg : public mfc::CDialogEx {
public:
    explicit CPasswordDlg(mfc::CWnd* parent = nullptr);
    ~CPasswordDlg() override;

    // The word as typed; the caller wipes it once it is checked.
    mfc::tstring m_password;

protected:
    void DoDataExchange(mfc::CDataExchange* dx) override;
    BOOL OnInitDialog() override;

    DECLARE_MESSAGE_MAP()
};

// Overwrites a text's characters before it is let go.
void WipeText(mfc::tstring& text);

}  // namespace heron
