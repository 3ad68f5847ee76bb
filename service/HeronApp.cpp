/*
 * Runs the whole tool from inside InitInstance: common controls and the log are set up,
 * RunServiceLogin must succeed, and then the service dialog runs modally. The answer is FALSE on
 * both outcomes, so the framework goes on to ExitInstance without a message loop, and the log is
 * closed there, after the last dialog has gone.
 */
#include "HeronApp.h"

#include <commctrl.h>

#include "HeronDlg.h"
#include "InfoLog.h"
#include "LoginSetting.h"
#include "PasswordDlg.h"
#include "resource.h"

namespace heron {

namespace {

constexpr const wchar_t* kAccessDenied = L"access denied.";

}  // namespace

BEGIN_MESSAGE_MAP(CHeronApp, mfc::CWinApp)
    ON_COMMAND(mfc::ID_HELP, OnHelp)
END_MESSAGE_MAP()

CHeronApp::CHeronApp() : mfc::CWinApp(nullptr) {
    m_dwRestartManagerSupportFlags = mfc::AFX_RESTART_MANAGER_SUPPORT_RESTART;
}

BOOL CHeronApp::InitInstance() {
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    mfc::CWinApp::InitInstance();
    mfc::AfxEnableControlContainer();
    mfc::CShellManager* shellManager = new mfc::CShellManager;

    SetRegistryKey(L"Software\\Norvi Electronics Inc.");

    orv::OpenInfoLogW(m_hInstance, L"MAIN", orv::InfoLogPath::BareName);
    orv::CInfoLoggerW::Instance().SetThreadName(L"heron");

    if (RunServiceLogin()) {
        CHeronDlg dialog(LoadIconW(m_hInstance, MAKEINTRESOURCEW(IDR_MAINFRAME)));
        m_pMainWnd = &dialog;
        dialog.DoModal();
        // The dialog is a local, so the pointer is cleared before the block ends and destroys it.
        m_pMainWnd = nullptr;
    }

    delete shellManager;
    return FALSE;
}

int CHeronApp::ExitInstance() {
    orv::CloseInfoLogW();
    return mfc::CWinApp::ExitInstance();
}

bool RunServiceLogin() {
    orv::LogTrace(L"Loagin....");
    for (;;) {
        CPasswordDlg dialog;
        if (dialog.DoModal() != IDOK) {
            orv::LogError(L"cancel login");
            return false;
        }
        const LoginCheck check = CheckTypedWord(dialog.m_password);
        WipeText(dialog.m_password);
        if (check == LoginCheck::Accepted) {
            orv::LogInfo(L"login succeeded.");
            return true;
        }
        // Refused and BadSetting end here alike: the user sees one message, and CheckTypedWord has
        // already logged a bad setting.
        orv::LogError(kAccessDenied);
        mfc::AfxMessageBox(kAccessDenied, MB_OK | MB_ICONSTOP);
    }
}

}  // namespace heron
