// How OK and Cancel end the main and More dialogs: the log lines, the tag
// transaction committed or rolled back, the request's call-back, and the end
// of a modal run (a modeless window stays open).
#pragma once

#include <functional>

#include "SettingTransaction.h"
#include "mfc/Dialog.h"

namespace orv::ui {

void EndSettingsDialog(mfc::CDialog& dialog, CSettingTransaction* transaction, bool ok, bool runsModally,
                       const std::function<void()>& callBack);

}  // namespace orv::ui
