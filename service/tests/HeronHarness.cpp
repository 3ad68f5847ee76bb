#include "HeronHarness.h"

#include <gtest/gtest.h>

#include "HeronDlg.h"
#include "mfc/afxwin.h"
#include "resource.h"

namespace {

// The tool's dialogs take their box captions and profile from the application object.
class TestApp : public mfc::CWinApp {
public:
    TestApp() : mfc::CWinApp(L"heron") { SetRegistryKey(L"Software\\Norvi Electronics Inc."); }
};

TestApp theApp;

}  // namespace

namespace herontest {

INT_PTR RunHeronDialog(const std::function<void(orvtest::DialogDriver&, HWND)>& script) {
    INT_PTR result = -2;
    volatile LONG ended = 0;
    orvtest::DialogDriver driver;
    driver.Drive(
        [&] {
            heron::CHeronDlg dialog(nullptr);
            result = dialog.DoModal();
            InterlockedExchange(&ended, 1);
        },
        [&](orvtest::DialogDriver& d) {
            if (!script) return;
            HWND window = nullptr;
            // A dialog whose start failed never shows: stop looking once DoModal ended.
            WaitFor([&] { return ended || (window = d.FindWindowNow(kDialogTitle)) != nullptr; });
            if (window) script(d, window);
        });
    return result;
}

Shown ShowAndCancel(const char* screenshot) {
    Shown shown;
    RunHeronDialog([&](orvtest::DialogDriver& d, HWND dialog) {
        shown.leading = ItemText(dialog, IDC_EDIT_LEADING_EDGE);
        shown.side = ItemText(dialog, IDC_EDIT_SIDE_EDGE);
        shown.revision = ItemText(dialog, IDC_FIRMWARE_VERSION);
        shown.applyEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_APPLY));
        d.Screenshot(dialog, screenshot);
        d.Click(dialog, IDCANCEL);
        d.WaitGone(dialog);
    });
    return shown;
}

std::string ItemText(HWND dialog, int id) { return orvtest::DialogDriver::Text(GetDlgItem(dialog, id)); }

void TypeInto(HWND dialog, int id, const std::string& text) {
    SendMessageA(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool WaitHandled(HWND dialog, DWORD ms) {
    // A message sent from another thread is handled only where the dialog's
    // thread takes messages: in its modal loop, after the handler returned.
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutA(dialog, WM_NULL, 0, 0, SMTO_NORMAL, ms, &ignored) != 0;
}

bool WaitFor(const std::function<bool()>& done, DWORD ms) {
    for (DWORD waited = 0; waited < ms; waited += orvtest::kDialogPollMs) {
        if (done()) return true;
        Sleep(orvtest::kDialogPollMs);
    }
    return done();
}

}  // namespace herontest
