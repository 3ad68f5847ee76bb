// The class library's dialog features in real windows (Xvfb), built twice from
// this source: mfc_feature_tests on the single-byte library, and
// mfc_feature_tests_w on the wide one. Data exchange and validation with their
// prompts, edits losing the focus, a custom-class template item bound to its
// object, and handlers' exceptions kept from the system's dispatch.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "DialogDriver.h"
#include "FeatureDialogs.h"
#include "ScreenshotName.h"

namespace {

using mfctest::FeatureLog;
using orvtest::BoxAnswerer;
using orvtest::DialogDriver;

// Sends from the script thread and waits until the dialog's thread handled it.
LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, orvtest::kDialogWaitMs, &result);
    return LRESULT(result);
}

std::wstring WideText(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

void SetWide(HWND window, const std::wstring& text) { Send(window, WM_SETTEXT, 0, LPARAM(text.c_str())); }

// The name message boxes carry: this program's file name without its extension.
std::string ProgramName() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name = path;
    name.erase(0, name.find_last_of('\\') + 1);
    return name.substr(0, name.find_last_of('.'));
}

// Waits until the messages posted to `window` before were handled: a posted
// WM_APP + 1 whose handler sets an event (a sent message would overtake them).
void Flush(HWND window) {
    HANDLE handled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    PostMessageW(window, WM_APP + 1, WPARAM(handled), 0);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(handled, orvtest::kDialogWaitMs));
    CloseHandle(handled);
}

// Waits until the answerer has answered more than `before` boxes.
bool WaitAnswered(const BoxAnswerer& boxes, int before) {
    for (DWORD waited = 0; waited < orvtest::kDialogWaitMs; waited += 20) {
        if (boxes.answered() > before) return true;
        Sleep(20);
    }
    return false;
}

// Whether a window (the foreground one, say) belongs to this test program.
bool OfThisProcess(HWND window) {
    DWORD process = 0;
    return window && GetWindowThreadProcessId(window, &process) && process == GetCurrentProcessId();
}

INT_PTR RunModal(mfc::CDialog& dialog, const char* title, const std::function<void(DialogDriver&, HWND)>& script) {
    INT_PTR result = 0;
    DialogDriver driver;
    driver.Drive([&] { result = dialog.DoModal(); },
                 [&](DialogDriver& d) {
                     HWND window = d.WaitWindow(title);
                     if (window) script(d, window);
                 });
    return result;
}

TEST(DataExchange, LoadsTextNumberAndRadioGroupAndLimitsTheEdit) {
    mfctest::CExchangeDialog dialog;
    dialog.m_side = 1;
    const INT_PTR result = RunModal(dialog, "Exchange dialog", [](DialogDriver& d, HWND window) {
        EXPECT_EQ(L"brisk", WideText(GetDlgItem(window, IDC_WORD)));
        EXPECT_EQ(L"12", WideText(GetDlgItem(window, IDC_EDGE)));
        EXPECT_FALSE(DialogDriver::Checked(GetDlgItem(window, IDC_SIDE_A)));
        EXPECT_TRUE(DialogDriver::Checked(GetDlgItem(window, IDC_SIDE_B)));
        EXPECT_FALSE(DialogDriver::Checked(GetDlgItem(window, IDC_SIDE_C)));
        EXPECT_FALSE(DialogDriver::Checked(GetDlgItem(window, IDC_LOCK)));  // another group
        // DDV_MaxChars set the edit's limit: a 17th typed character is not taken.
        HWND word = GetDlgItem(window, IDC_WORD);
        EXPECT_EQ(16, Send(word, EM_GETLIMITTEXT));
        SetWide(word, L"");
        for (int i = 0; i < 17; ++i) Send(word, WM_CHAR, 'a' + i, 1);
        EXPECT_EQ(L"abcdefghijklmnop", WideText(word));
        d.Screenshot(window, mfctest::ScreenshotName("mfc_exchange_dialog"));
        d.Click(window, IDCANCEL);
        d.WaitGone(window);
    });
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_EQ(_T("brisk"), dialog.m_word);  // Cancel saves nothing
}

TEST(DataExchange, SavesTheFieldsOnOkAndTheCheckedRadioAsItsIndex) {
    struct Case {
        int click;     // the radio button clicked, 0 for none
        int expected;  // m_side after OK
    };
    const Case cases[] = {{IDC_SIDE_A, 0}, {IDC_SIDE_C, 2}, {0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        mfctest::CExchangeDialog dialog;
        dialog.m_side = c.click ? 1 : -1;  // -1 loads with no button checked
        // A longer text before: the saved one takes its place, nothing of it left behind.
        dialog.m_word.reserve(64);
        dialog.m_word = _T("brisk and other words");
        const TCHAR* buffer = dialog.m_word.data();
        const INT_PTR result = RunModal(dialog, "Exchange dialog", [&](DialogDriver& d, HWND window) {
            SetWide(GetDlgItem(window, IDC_WORD), L"gravel");
            SetWide(GetDlgItem(window, IDC_EDGE), L" 399 ");
            if (c.click) Send(GetDlgItem(window, c.click), BM_CLICK);
            d.Click(window, IDOK);
            d.WaitGone(window);
        });
        EXPECT_EQ(IDOK, result);
        EXPECT_EQ(_T("gravel"), dialog.m_word);
        ASSERT_EQ(buffer, dialog.m_word.data());
        const mfc::tstring rest(buffer + dialog.m_word.size(), dialog.m_word.capacity() - dialog.m_word.size());
        EXPECT_EQ(mfc::tstring(rest.size(), TCHAR(0)), rest);
        EXPECT_EQ(399, dialog.m_edge);
        EXPECT_EQ(c.expected, dialog.m_side);
    }
}

TEST(DataExchange, AFieldThatFailsTellsTheUserAndKeepsTheDialogOpenOnThatField) {
    struct Case {
        int id;
        const wchar_t* text;
        std::string prompt;
    };
    const Case cases[] = {
        {IDC_WORD, L"abcdefghijklmnopq", "Enter at most 16 characters."},  // set, not typed: past the limit
        {IDC_EDGE, L"0", "Enter a whole number from 1 to 399."},
        {IDC_EDGE, L"400", "Enter a whole number from 1 to 399."},
        {IDC_EDGE, L"x", "Enter a whole number."},
        {IDC_EDGE, L"", "Enter a whole number."},
        {IDC_EDGE, L"99999999999", "Enter a whole number."},
    };
    mfctest::CExchangeDialog dialog;
    BoxAnswerer boxes(ProgramName().c_str());
    const INT_PTR result = RunModal(dialog, "Exchange dialog", [&](DialogDriver& d, HWND window) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.prompt);
            HWND field = GetDlgItem(window, c.id);
            DWORD start = 1, end = 0;
            GUITHREADINFO gui{sizeof gui};
            // Another test program's window that comes up meanwhile on the shared display takes the activation,
            // and the dialog's thread then has no focus at all: such a try says nothing and is made again.
            auto disturbed = [&] { return gui.hwndFocus == nullptr && !OfThisProcess(GetForegroundWindow()); };
            for (int attempt = 0; attempt < 3; ++attempt) {
                SetForegroundWindow(window);
                SetWide(GetDlgItem(window, IDC_WORD), L"ok");
                SetWide(GetDlgItem(window, IDC_EDGE), L"5");
                SetWide(field, c.text);
                const int before = boxes.answered();
                d.Click(window, IDOK);
                ASSERT_TRUE(WaitAnswered(boxes, before));
                EXPECT_EQ(c.prompt, boxes.text());
                // Still open, with the failed field focused and its text selected
                // (once the box's own loop has ended on the dialog's thread).
                for (DWORD waited = 0; waited < orvtest::kDialogWaitMs; waited += 50) {
                    Send(field, EM_GETSEL, WPARAM(&start), LPARAM(&end));
                    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &gui);
                    if (gui.hwndFocus == field && start == 0 && end == DWORD(wcslen(c.text))) break;
                    if (disturbed()) break;
                    Sleep(50);
                }
                if (!disturbed()) break;
            }
            ASSERT_TRUE(IsWindow(window));
            EXPECT_EQ(0u, start);
            EXPECT_EQ(DWORD(wcslen(c.text)), end);
            EXPECT_EQ(field, gui.hwndFocus);
        }
        d.Click(window, IDCANCEL);
        d.WaitGone(window);
    });
    EXPECT_EQ(IDCANCEL, result);
    // The fields before the one that failed were saved, as the exchange goes in order.
    EXPECT_EQ(_T("ok"), dialog.m_word);
    EXPECT_EQ(400, dialog.m_edge);
}

#ifdef UNICODE
TEST(DataExchange, TheWideBuildKeepsTextOutsideTheCodePage) {
    mfctest::CExchangeDialog dialog;
    const std::wstring word = L"\u30D8\u30ED\u30F3 \u0394\u00E9";  // Katakana, Greek, Latin-1
    const INT_PTR result = RunModal(dialog, "Exchange dialog", [&](DialogDriver& d, HWND window) {
        SetWide(GetDlgItem(window, IDC_WORD), word);
        d.Click(window, IDOK);
        d.WaitGone(window);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(word, dialog.m_word);
}
#endif

// Text of the build's kind through the window wrappers, string resources and
// dialog templates (in the wide build, text outside the code page).
TEST(BuildText, WindowTextStringsAndTemplateFontsKeepTheBuildsText) {
#ifdef UNICODE
    const mfc::tstring caption = L"\u30B5\u30FC\u30D3\u30B9 \u0394";
    const mfc::tstring face = L"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF";  // full-width letters, Katakana
#else
    const mfc::tstring caption = "Service tool";
    const mfc::tstring face = "Tahoma";
#endif
    mfctest::CExchangeDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_EXCHANGE));
    dialog.SetWindowText(caption.c_str());
    mfc::tstring read;
    dialog.GetWindowText(read);
    EXPECT_EQ(caption, read);
    EXPECT_EQ(int(caption.size()), dialog.GetWindowTextLength());
    dialog.SetDlgItemText(IDC_WORD, caption.c_str());
    EXPECT_EQ(int(caption.size()), dialog.GetDlgItemText(IDC_WORD, read));
    EXPECT_EQ(caption, read);
    dialog.DestroyWindow();

    EXPECT_EQ(_T("feature string"), mfc::AfxLoadString(IDS_FEATURE));
    EXPECT_EQ(_T(""), mfc::AfxLoadString(IDS_FEATURE + 1));

    mfc::CDialogTemplate dialogTemplate;
    ASSERT_TRUE(dialogTemplate.Load(MAKEINTRESOURCE(IDD_EXCHANGE)));
    ASSERT_TRUE(dialogTemplate.SetFont(face.c_str(), 11));
    mfc::tstring readFace;
    WORD size = 0;
    ASSERT_TRUE(dialogTemplate.GetFont(readFace, size));
    EXPECT_EQ(face, readFace);
    EXPECT_EQ(11, size);
}

TEST(EditFocus, AnEditLosingTheFocusReachesItsOwnHandlerThenTheDialogs) {
    const FeatureLog expected = {
        "edit 1201 loses the focus to 1202",
        "dialog EN_KILLFOCUS 1201",  // the edit's own handling, inside its handler
        "edit 1201 done",
        "dialog EN_KILLFOCUS 1202",  // an edit without an object: the dialog's entry only
    };
    // Another test program's window that comes up meanwhile on the shared display deactivates the dialog: the edit
    // then loses the focus to no window, and the try says nothing of the handlers. Such a try is made again.
    FeatureLog log;
    for (int attempt = 0; attempt < 3; ++attempt) {
        log.clear();
        mfctest::CFocusDialog dialog(log);
        const INT_PTR result = RunModal(dialog, "Focus dialog", [&](DialogDriver& d, HWND window) {
            // As the keyboard moves it: the next control, twice.
            Send(window, WM_NEXTDLGCTL, WPARAM(GetDlgItem(window, IDC_LEFT)), TRUE);
            Send(window, WM_NEXTDLGCTL, 0, FALSE);
            Send(window, WM_NEXTDLGCTL, 0, FALSE);
            d.Click(window, IDCANCEL);
            d.WaitGone(window);
        });
        EXPECT_EQ(IDCANCEL, result);
        if (std::find(log.begin(), log.end(), "edit 1201 loses the focus to none") == log.end()) break;
    }
    ASSERT_GE(log.size(), expected.size());
    EXPECT_EQ(expected, FeatureLog(log.begin(), log.begin() + long(expected.size())));
}

TEST(CustomClass, TheTemplateItemGetsItsObjectAndItsPaintMouseCaptureCursorAndDestroyMessages) {
    mfctest::RegisterCanvasClass();
    mfctest::RegisterCanvasClass();  // a second object of the class finds it registered
    FeatureLog log;
    mfctest::CCanvasDialog dialog(log);
    COLORREF pixel = 0;
    LRESULT cursorAnswer = 0;
    const INT_PTR result = RunModal(dialog, "Canvas dialog", [&](DialogDriver& d, HWND window) {
        HWND canvas = GetDlgItem(window, IDC_CANVAS);
        Send(canvas, WM_NULL);  // the first paint is behind
        // The X server can show the paint a little later under load: read
        // again, for a bounded time, until the canvas shows its fill.
        const DWORD start = GetTickCount();
        do {
            RedrawWindow(canvas, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            HDC dc = GetDC(canvas);
            pixel = GetPixel(dc, 5, 5);
            ReleaseDC(canvas, dc);
            if (pixel != mfctest::CCanvas::kFill) Sleep(100);
        } while (pixel != mfctest::CCanvas::kFill && GetTickCount() - start < 5000);
        d.Screenshot(window, mfctest::ScreenshotName("mfc_canvas_dialog"));
        // Posted, as the mouse delivers them; a captured move may lie outside.
        PostMessageW(canvas, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 12));
        PostMessageW(canvas, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-5, 300));
        PostMessageW(canvas, WM_LBUTTONUP, 0, MAKELPARAM(20, 30));
        Flush(canvas);
        cursorAnswer = Send(canvas, WM_SETCURSOR, WPARAM(canvas), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        d.Click(window, IDOK);
        d.WaitGone(window);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(mfctest::CCanvas::kFill, pixel);
    EXPECT_EQ(TRUE, cursorAnswer);
    FeatureLog events;
    for (const std::string& line : log) {
        if (line != "paint") events.push_back(line);
    }
    const FeatureLog expected = {
        "canvas bound",
        "down 10,12 keys 1",
        "move -5,300 captured",
        "up 20,30",
        "capture to none",
        "cursor over canvas hit 1 message 512",
        "canvas destroyed",
    };
    EXPECT_EQ(expected, events);
    EXPECT_NE(log.end(), std::find(log.begin(), log.end(), "paint"));
    EXPECT_EQ(nullptr, dialog.m_canvas.m_hWnd);
    EXPECT_EQ(0u, mfc::AfxGetPermanentWindowCount());
}

TEST(CustomClass, TheWaitCursorWinsOverTheWindowsOwnUntilItEnds) {
    mfctest::RegisterCanvasClass();
    FeatureLog log;
    mfctest::CCanvasDialog dialog(log);
    LRESULT waitingAnswer = 0;
    const INT_PTR result = RunModal(dialog, "Canvas dialog", [&](DialogDriver& d, HWND window) {
        HWND canvas = GetDlgItem(window, IDC_CANVAS);
        mfc::CWaitCursor* wait = new mfc::CWaitCursor;
        waitingAnswer = Send(canvas, WM_SETCURSOR, WPARAM(canvas), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        Send(canvas, WM_APP);
        EXPECT_EQ(1, mfc::AfxGetWaitCursorCount());
        delete wait;
        EXPECT_EQ(0, mfc::AfxGetWaitCursorCount());
        Send(canvas, WM_SETCURSOR, WPARAM(canvas), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        Send(canvas, WM_APP);
        d.Click(window, IDOK);
        d.WaitGone(window);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(TRUE, waitingAnswer);
    FeatureLog events;
    for (const std::string& line : log) {
        if (line != "paint" && line != "canvas bound" && line != "canvas destroyed") events.push_back(line);
    }
    const FeatureLog expected = {
        "wait cursor",  // the handler was not asked while waiting
        "cursor over canvas hit 1 message 512",
        "own cursor",
    };
    EXPECT_EQ(expected, events);
}

TEST(HandlerExceptions, AnExceptionFromAHandlerIsDeletedAndTheWindowGoesOn) {
    mfctest::RegisterCanvasClass();
    FeatureLog log;
    mfctest::CCanvasDialog dialog(log);
    mfctest::CCountedException::s_deleted = 0;
    LRESULT thrownAnswer = -1;
    const INT_PTR result = RunModal(dialog, "Canvas dialog", [&](DialogDriver& d, HWND window) {
        HWND canvas = GetDlgItem(window, IDC_CANVAS);
        thrownAnswer = Send(canvas, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(1, 1));
        PostMessageW(canvas, WM_RBUTTONUP, 0, MAKELPARAM(1, 1));  // AfxThrowResourceException, posted
        Flush(canvas);
        Send(canvas, WM_SETCURSOR, WPARAM(canvas), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        d.Click(window, IDOK);
        d.WaitGone(window);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(0, thrownAnswer);
    EXPECT_EQ(1, mfctest::CCountedException::s_deleted);
    FeatureLog events;
    for (const std::string& line : log) {
        if (line != "paint") events.push_back(line);
    }
    const FeatureLog expected = {
        "canvas bound", "right down throws", "right up throws", "cursor over canvas hit 1 message 512",
        "canvas destroyed",
    };
    EXPECT_EQ(expected, events);
}

}  // namespace
