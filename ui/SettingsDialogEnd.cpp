#include "SettingsDialogEnd.h"

#include "InfoLog.h"

namespace orv::ui {

void EndSettingsDialog(mfc::CDialog& dialog, CSettingTransaction* transaction, bool ok, bool runsModally,
                       const std::function<void()>& callBack) {
    LogInfo(ok ? "[UI]OK button" : "[UI]Cancel button");
    if (transaction) {
        if (ok) transaction->Commit();
        else transaction->Rollback();
    }
    callBack();
    if (runsModally) dialog.EndDialog(ok ? IDOK : IDCANCEL);
    LogTrace(ok ? "[UI]OK button end" : "[UI]Cancel button end");
    LogInfo("[UI]USER INTERFACE END");
}

}  // namespace orv::ui
