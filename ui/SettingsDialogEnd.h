// What the main and More dialogs share. How OK and Cancel end them: the log lines, the tag
// transaction committed or rolled back, the request's call-back, and the end
// of a modal run (a modeless window stays open).
#pragma once

#include <functional>

#include "SettingTransaction.h"
#include "mfc/Dialog.h"

namespace orv::ui {

class COrvUICtrl;

// The stored request's OK or Cancel call-back with its user data and the
// stored copy; 0 without one (`called` tells which).
int CallShowRequest(COrvUICtrl* ui, bool ok, bool* called = nullptr);

// The core's notice (0x8001): the caption becomes the scanner's full name;
// true when the host scanner is connected.
bool TakeScannerInformation(mfc::CWnd& dialog, COrvUICtrl* ui);

void EndSettingsDialog(mfc::CDialog& dialog, CSettingTransaction* transaction, bool ok, bool runsModally,
                       const std::function<void()>& callBack);

}  // namespace orv::ui
