/*
 * Tracks with a count how many driver snapshots are open, so that a commit or rollback message
 * goes out only while there is one to end.
 */
#include "SettingTransaction.h"

#include "Functions.h"
#include <new>

#include "InfoLog.h"
#include "mfc/Dialog.h"
#include "mfc/ModuleState.h"
#include "orv/IsisMessages.h"

namespace orv::ui {

int CSettingTransaction::Begin() {
    const int rc = DrvSend(m_driver, isis::PIX_TAG_SAVE_VALUE, 0, 0);
    if (rc == 0) ++m_open;
    else LogError("error %d %s %d", rc, "SettingTransaction", __LINE__);
    return rc;
}

int CSettingTransaction::Commit() { return End(isis::PIX_TAG_FLUSH_VALUE); }
int CSettingTransaction::Rollback() { return End(isis::PIX_TAG_RESTORE_VALUE); }

int CSettingTransaction::End(WORD msg) {
    if (m_open <= 0) return 0;
    const int rc = DrvSend(m_driver, msg, 0, 0);
    // A refused message leaves the count as it was, so a later Commit or Rollback tries again.
    if (rc == 0) --m_open;
    else LogError("error %d %s %d", rc, "SettingTransaction", __LINE__);
    return rc;
}

std::unique_ptr<CSettingTransaction> BeginDialogTransaction(mfc::CDialog* dialog, IOrvSDKDriverC2* driver) {
    std::unique_ptr<CSettingTransaction> transaction(new (std::nothrow) CSettingTransaction(driver));
    if (transaction == nullptr) {
        mfc::AfxMessageBox("out of memory", MB_OK);
        dialog->EndDialog(IDCANCEL);
        LogError("CMainDlg::OnInitDialog() error %s", "out of memory");
        return nullptr;
    }
    // The result is only logged: after a refusal the count stays 0, and the returned object's
    // Commit and Rollback send nothing.
    transaction->Begin();
    return transaction;
}

}  // namespace orv::ui
