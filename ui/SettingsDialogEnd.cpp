/*
 * Ends a settings dialog in a fixed order, first the transaction, then the request's call-back,
 * then the modal run, and serves both dialogs the stored request and the scanner's name.
 */
#include "SettingsDialogEnd.h"

#include "InfoLog.h"
#include "UICtrl.h"

namespace orv::ui {

int CallShowRequest(COrvUICtrl* ui, bool ok, bool* called) {
    ORVUISHOWPARAM* block = ui->storedBlock();
    auto callback = ok ? block->on_ok : block->on_cancel;
    if (called) *called = callback != nullptr;
    return callback ? callback(block->user_data, block) : 0;
}

bool TakeScannerInformation(mfc::CWnd& dialog, COrvUICtrl* ui) {
    IOrvCommonInformation* information = ui->information();
    if (!information) return false;
    const char* name = information->GetInformationString(ORV_INFO_FULL_NAME);
    dialog.SetWindowText(name ? name : "");
    return information->GetInformationLong(ORV_INFO_FEEDER_CONNECTED) != 0;
}

void EndSettingsDialog(mfc::CDialog& dialog, CSettingTransaction* transaction, bool ok, bool runsModally,
                       const std::function<void()>& callBack) {
    LogInfo(ok ? "[UI]OK button" : "[UI]Cancel button");
    if (transaction) {
        if (ok) transaction->Commit();
        else transaction->Rollback();
    }
    // Comes after the transaction's message, so the caller hears of OK or Cancel with the driver
    // already told, and before EndDialog, while the modal run still lasts.
    callBack();
    if (runsModally) dialog.EndDialog(ok ? IDOK : IDCANCEL);
    LogTrace(ok ? "[UI]OK button end" : "[UI]Cancel button end");
    LogInfo("[UI]USER INTERFACE END");
}

}  // namespace orv::ui
