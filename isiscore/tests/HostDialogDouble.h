// The host scanner driver's own settings dialog, as the feeder double shows
// it for PIX_DRV_SET_MORE with 0x80000000: "Properties for <name>" (the name
// from the process's environment variable ORVTEST_HOST_NAME) with a "Scan" button. It
// waits a bounded time for the button's text to change, records the text it
// then reads and presses the button (or waits for a test to press it).
#pragma once

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "DialogTemplateDouble.h"
#include "DoubleRecord.h"

namespace orvtest {

constexpr WORD kHostScanButton = 1;
constexpr UINT kHostDialogPollMs = 50;
constexpr int kHostDialogPolls = 60;  // 3 s

// With ORVTEST_HOST_HOLD set the dialog waits for a user (a test's dialog
// driver) to press its button, up to this bound.
constexpr int kHostDialogHoldPolls = 600;  // 30 s

inline bool HostDialogHeld() { return GetEnvironmentVariableA("ORVTEST_HOST_HOLD", nullptr, 0) != 0; }

inline void EndHostDialog(HWND window) {
    char text[64] = {};
    GetDlgItemTextA(window, kHostScanButton, text, sizeof text);
    KillTimer(window, 1);
    Record("Hopper.hostDialog title=%s", [&] {
        static char title[256];
        GetWindowTextA(window, title, sizeof title);
        return title;
    }());
    Record("Hopper.hostDialog button=%s", text);
    EndDialog(window, IDOK);
}

inline INT_PTR CALLBACK HostDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        char name[200] = "Host scanner";
        GetEnvironmentVariableA("ORVTEST_HOST_NAME", name, sizeof name);
        char title[256];
        std::snprintf(title, sizeof title, "Properties for %s", name);
        SetWindowTextA(window, title);
        SetWindowLongPtrA(window, DWLP_USER, 0);
        SetTimer(window, 1, kHostDialogPollMs, nullptr);
        return TRUE;
    }
    if (message == WM_TIMER) {
        char text[64] = {};
        GetDlgItemTextA(window, kHostScanButton, text, sizeof text);
        const LONG_PTR polls = GetWindowLongPtrA(window, DWLP_USER) + 1;
        SetWindowLongPtrA(window, DWLP_USER, polls);
        const bool changed = lstrcmpA(text, "Scan") != 0;
        if (HostDialogHeld() ? polls >= kHostDialogHoldPolls : (changed || polls >= kHostDialogPolls))
            EndHostDialog(window);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kHostScanButton) {
        EndHostDialog(window);
        return TRUE;
    }
    return FALSE;
}

// 0 after the dialog closed; -4500 when it could not be shown.
inline int ShowHostDialog(HWND parent) {
    static const CDialogTemplate dialogTemplate(L"Properties", {{kHostScanButton, L"Scan"}, {IDCANCEL, L"Cancel"}});
    const INT_PTR answer =
        DialogBoxIndirectParamA(GetModuleHandleA(nullptr), dialogTemplate.Get(), parent, HostDialogProc, 0);
    return answer == IDOK ? 0 : -4500;
}

}  // namespace orvtest
