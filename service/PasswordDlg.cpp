/*
 * Takes the login word from one edit and wipes it from memory: the destructor overwrites whatever
 * the caller has not already wiped.
 */
#include "PasswordDlg.h"

#include "Sha256.h"
#include "resource.h"

namespace heron {

BEGIN_MESSAGE_MAP(CPasswordDlg, mfc::CDialogEx)
END_MESSAGE_MAP()

void WipeText(mfc::tstring& text) {
    // WipeBytes gets a size in bytes, so the character count is multiplied by the character size.
    if (!text.empty()) WipeBytes(&text[0], text.size() * sizeof(text[0]));
    text.clear();
}

CPasswordDlg::CPasswordDlg(mfc::CWnd* parent) : mfc::CDialogEx(IDD_PASSWORD, parent) {}

CPasswordDlg::~CPasswordDlg() { WipeText(m_password); }

void CPasswordDlg::DoDataExchange(mfc::CDataExchange* dx) {
    mfc::CDialogEx::DoDataExchange(dx);
    mfc::DDX_Text(dx, IDC_EDIT_PASSWORD, m_password);
    mfc::DDV_MaxChars(dx, m_password, kLoginWordMaxChars);
}

BOOL CPasswordDlg::OnInitDialog() {
    mfc::CDialogEx::OnInitDialog();
    if (mfc::CWnd* edit = GetDlgItem(IDC_EDIT_PASSWORD)) edit->SetFocus();
    return FALSE;  // the focus is set
}

}  // namespace heron
