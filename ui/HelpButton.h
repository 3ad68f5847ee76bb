// The dialogs' Help buttons: the help file and module the driver names, shown
// through orvhelp.dll when the UI object holds it, else through WinHelp.
#pragma once

#include <windows.h>

namespace orv::ui {

class COrvUICtrl;

void ShowDialogHelp(COrvUICtrl* ui, HWND dialog, ULONG_PTR topic);

}  // namespace orv::ui
