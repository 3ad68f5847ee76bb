// The Help button of the settings dialogs: the driver's help file at a
// dialog's own topic, through orvhelp's library when it is loaded, else WinHelp.
#pragma once

#include <windows.h>

namespace orv::ui {

class COrvUICtrl;

// Nothing without the UI object's help holder or information interface.
void ShowDialogHelp(COrvUICtrl* ui, HWND window, ULONG_PTR topic);

}  // namespace orv::ui
