// A settings dialog's tag transaction: the driver takes a snapshot when the
// dialog starts (PIX_TAG_SAVE_VALUE), keeps the values on OK
// (PIX_TAG_FLUSH_VALUE) or puts the snapshot back on Cancel
// (PIX_TAG_RESTORE_VALUE). The open count never goes below 0, so a second OK
// or Cancel of a modeless dialog sends nothing more.
#pragma once

#include <memory>

#include "orv/OrvSDKDriver.h"

namespace mfc {
class CDialog;
}

namespace orv::ui {

class CSettingTransaction {
public:
    explicit CSettingTransaction(IOrvSDKDriverC2* driver) : m_driver(driver) {}

    // PIX_TAG_SAVE_VALUE; on success the count goes up. The result.
    int Begin();
    // While the count is above 0: PIX_TAG_FLUSH_VALUE or PIX_TAG_RESTORE_VALUE;
    // on success the count goes down. 0 when nothing was open.
    int Commit();
    int Rollback();

    int openCount() const { return m_open; }

private:
    int End(WORD msg);

    IOrvSDKDriverC2* m_driver;
    int m_open = 0;
};

// What a settings dialog's OnInitDialog opens: the transaction, made and
// begun. When it cannot be made: the "out of memory" box, the dialog ended
// with IDCANCEL, the error line "CMainDlg::OnInitDialog() error %s" (every
// dialog writes it so), and null.
std::unique_ptr<CSettingTransaction> BeginDialogTransaction(mfc::CDialog* dialog, IOrvSDKDriverC2* driver);

}  // namespace orv::ui
