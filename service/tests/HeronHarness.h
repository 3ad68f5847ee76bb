// What the service tool's in-process tests share: the application object the
// tool's dialogs expect (named "heron", its profile under HKCU "Software\Norvi
// Electronics Inc.\heron"), and a run of CHeronDlg driven from another thread.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "DialogDriver.h"

namespace herontest {

constexpr const char* kAppName = "heron";
constexpr const char* kDialogTitle = "Norvi PLT-470 heron";
constexpr const char* kProfileGeneral = "Software\\Norvi Electronics Inc.\\heron\\General";
constexpr const char* kMakerKey = "SOFTWARE\\Norvi Electronics Inc.";

// Runs CHeronDlg modally on this thread. `script` gets the dialog once it
// shows (and should end it); without a script, or when the dialog never
// shows (its start failed), the run ends when DoModal does. The answer is
// DoModal's.
INT_PTR RunHeronDialog(const std::function<void(orvtest::DialogDriver&, HWND)>& script);

// What the dialog shows once it started.
struct Shown {
    std::string leading, side, revision;
    bool applyEnabled = true;
};
// Opens the dialog, reads what it shows, captures it as `screenshot` and
// closes it with Cancel.
Shown ShowAndCancel(const char* screenshot);

// The text of edit or static `id` of the dialog.
std::string ItemText(HWND dialog, int id);
// Sets an edit's text as typing would (EN_CHANGE reaches the dialog).
void TypeInto(HWND dialog, int id, const std::string& text);

// Returns once the thread of `dialog` takes messages again, so the handler it
// runs now (a click's) has ended; false when the dialog is gone or after the bound.
bool WaitHandled(HWND dialog, DWORD ms = orvtest::kDialogWaitMs);

// Waits (bounded) until `done` holds; false after the bound.
bool WaitFor(const std::function<bool()>& done, DWORD ms = orvtest::kDialogWaitMs);

}  // namespace herontest
