#include "SettingTransaction.h"

#include "Functions.h"
#include "InfoLog.h"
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
    if (rc == 0) --m_open;
    else LogError("error %d %s %d", rc, "SettingTransaction", __LINE__);
    return rc;
}

}  // namespace orv::ui
