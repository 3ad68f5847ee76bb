// The dialog layer in real windows under Xvfb: a test dialog run modally (on
// this thread, driven from a script thread) and modeless, with its controls
// bound to objects of their own.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "DialogDriver.h"
#include "ProbeDialog.h"

namespace {

using mfctest::CProbeDialog;
using mfctest::Log;
using orvtest::DialogDriver;

// The scripts find the dialog by this caption, so it has to stay the same as the one in the probe
// template.
constexpr const char* kProbeTitle = "Probe dialog";
// The WM_APP range is left to applications, so this number collides with no system or control
// message. The dialog logs it as "WM_APP+1" followed by wParam and lParam.
constexpr UINT kScannerChanged = WM_APP + 1;

// Sends from the script thread and waits until the dialog's thread handled it.
LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    // Stays 0 when the send fails or times out, so a 0 does not prove that the message was
    // handled. The time limit lets the script go on when the dialog's thread is stuck.
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, orvtest::kDialogWaitMs, &result);
    return LRESULT(result);
}

// A choice as a user makes it: the selection, then its notification to the parent.
void Choose(HWND dialog, int id, int index) {
    // A combo box sends no CBN_SELCHANGE for a selection set by CB_SETCURSEL, so without the
    // second message the dialog would never hear of the choice. The index counts from 0: in
    // IDC_SOURCE, 2 is "Flatbed".
    HWND combo = GetDlgItem(dialog, id);
    Send(combo, CB_SETCURSEL, WPARAM(index));
    Send(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(combo));
}

// The font a dialog template of `points` asks for, in the screen's pixels.
LONG FontHeight(int points) {
    // A negative height asks for the character height rather than the cell height. At 96 pixels
    // per inch, 8 points give 8 * 96 / 72 = 10.67, rounded by MulDiv to 11, so the result is -11;
    // 10 points give -13.
    HDC screen = GetDC(nullptr);
    const LONG height = -MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    return height;
}

// The window handle comes as a separate argument because the object's own m_hWnd is already null
// by now. The count of 0 holds only while the test has no other window object alive.
void ExpectNoWindowObjects(const CProbeDialog& dialog, HWND window) {
    EXPECT_EQ(nullptr, dialog.m_hWnd);
    EXPECT_EQ(nullptr, dialog.m_source.m_hWnd);
    EXPECT_EQ(nullptr, dialog.m_deskew.m_hWnd);
    EXPECT_EQ(nullptr, dialog.m_brightness.m_hWnd);
    EXPECT_EQ(nullptr, mfc::CWnd::FromHandlePermanent(window));
    EXPECT_EQ(0u, mfc::AfxGetPermanentWindowCount());
}

TEST(ModalDialog, MessagesReachTheirObjectsInOrderAndEscEndsItThroughOnCancel) {
    Log log;
    CProbeDialog dialog(log);
    DialogDriver driver;
    HWND seen = nullptr;
    INT_PTR result = 0;
    // DoModal blocks this thread, so the script has to run on another one. Both lambdas write to
    // locals of the test by reference, and these are checked only after Drive has returned.
    driver.Drive([&] { result = dialog.DoModal(); },
                 [&](DialogDriver& d) {
                     HWND window = d.WaitWindow(kProbeTitle);
                     if (!window) return;
                     seen = window;
                     // Each Send returns only after the dialog has handled the message, which
                     // fixes the order of the log entries.
                     Send(GetDlgItem(window, IDC_MORE), BM_CLICK);
                     Choose(window, IDC_SOURCE, 2);
                     Choose(window, IDC_OTHER, 1);
                     Send(GetDlgItem(window, IDC_DESKEW), BM_CLICK);
                     // One move gives two log entries, TB_THUMBPOSITION and then TB_ENDTRACK, both
                     // with the slider already at 7.
                     d.MoveTrackbar(GetDlgItem(window, IDC_BRIGHTNESS), 7);
                     Send(window, kScannerChanged, 5, 6);
                     d.Screenshot(window, "mfc_probe_dialog");
                     // Esc, as the keyboard delivers it: posted to the dialog's queue.
                     PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0);
                     d.WaitGone(window);
                 });
    EXPECT_EQ(IDCANCEL, result);
    // WM_CREATE reaches the dialog before its controls exist, as the system makes the dialog
    // window first, then the items, and sends WM_INITDIALOG last. Work on controls therefore
    // belongs in WM_INITDIALOG.
    const Log expected = {
        "WM_CREATE controls not made",
        "WM_INITDIALOG",
        "absent item skipped",
        "font MS Shell Dlg " + std::to_string(FontHeight(8)),
        "label CWnd Label borrowed",
        "command 1001",
        "combo 1002 Flatbed in CProbeDialog",
        "dialog 1003 two",
        "check 1004 1",
        "slider 1005 code " + std::to_string(TB_THUMBPOSITION) + " at 7",
        "slider 1005 code " + std::to_string(TB_ENDTRACK) + " at 7",
        "WM_APP+1 5 6",
        "OnCancel",
        "WM_DESTROY",
        "PostNcDestroy",
    };
    EXPECT_EQ(expected, log);
    ExpectNoWindowObjects(dialog, seen);
}

// One way of closing the dialog: the action the script takes, the value DoModal must then return,
// and the handler's name as it stands in the log.
struct Ending {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything; they get the
    // driver and the window as arguments.
    void (*end)(DialogDriver&, HWND);
    INT_PTR result;
    const char* handler;
};

TEST(ModalDialog, EachWayOfClosingReachesItsHandlerAndLeavesTheMapEmpty) {
    // The keys are posted, not sent: a sent message goes straight to the window procedure and
    // bypasses the message loop, where a dialog turns Esc and Enter into its Cancel and OK
    // commands.
    const Ending endings[] = {
        {"Esc", [](DialogDriver&, HWND w) { PostMessageA(w, WM_KEYDOWN, VK_ESCAPE, 0); }, IDCANCEL, "OnCancel"},
        {"close box", [](DialogDriver&, HWND w) { PostMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL,
         "OnCancel"},
        {"Cancel", [](DialogDriver& d, HWND w) { d.Click(w, IDCANCEL); }, IDCANCEL, "OnCancel"},
        {"OK", [](DialogDriver& d, HWND w) { d.Click(w, IDOK); }, IDOK, "OnOK"},
        {"Enter", [](DialogDriver&, HWND w) { PostMessageA(w, WM_KEYDOWN, VK_RETURN, 0); }, IDOK, "OnOK"},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        // A new log and dialog for each pass, so that the text starts as "first" again and no
        // entries of the previous ending are left.
        Log log;
        CProbeDialog dialog(log);
        DialogDriver driver;
        HWND seen = nullptr;
        INT_PTR result = 0;
        driver.Drive([&] { result = dialog.DoModal(); },
                     [&](DialogDriver& d) {
                         seen = d.WaitWindow(kProbeTitle);
                         if (!seen) return;
                         // The edit happens before every ending, so the member's final value shows
                         // whether the ending took the text over or dropped it.
                         Send(GetDlgItem(seen, IDC_NAME), WM_SETTEXT, 0, LPARAM("second"));
                         ending.end(d, seen);
                         d.WaitGone(seen);
                     });
        EXPECT_EQ(ending.result, result);
        // Guards the indexes counted from the end. The last three entries are the handler,
        // WM_DESTROY and PostNcDestroy, which puts the handler at size - 3.
        ASSERT_GE(log.size(), 3u);
        EXPECT_EQ(ending.handler, log[log.size() - 3]);
        EXPECT_EQ("WM_DESTROY", log[log.size() - 2]);
        // OK takes the edited text into the member; the cancelling ways leave it.
        EXPECT_EQ(ending.result == IDOK ? "second" : "first", dialog.m_name);
        ExpectNoWindowObjects(dialog, seen);
    }
}

TEST(ModalDialog, ANestedModalDialogDisablesItsOwnerUntilItEnds) {
    Log log;
    CProbeDialog outer(log);
    INT_PTR innerResult = 0;
    bool ownerDisabledMeanwhile = false;
    // Runs inside the outer dialog's command handler, on the dialog's thread. The inner DoModal
    // pumps messages there, and the handler returns only after the inner dialog has closed.
    outer.m_onMore = [&] {
        // As the More button runs the core's modal dialog over the main dialog.
        mfc::CDialog inner(IDD_WHOSE, &outer);
        innerResult = inner.DoModal();
        log.push_back("inner ended");
    };
    DialogDriver driver;
    HWND seen = nullptr;
    INT_PTR result = 0;
    driver.Drive([&] { result = outer.DoModal(); },
                 [&](DialogDriver& d) {
                     seen = d.WaitWindow(kProbeTitle);
                     if (!seen) return;
                     // The handler of this click does not return while the inner dialog is open,
                     // so Send would wait here until its time limit.
                     d.Click(seen, IDC_MORE);
                     HWND inner = d.WaitWindow("From the program");
                     if (!inner) return;
                     // Has to be read while the inner dialog is still open, because the owner is
                     // enabled again once it ends.
                     ownerDisabledMeanwhile = !IsWindowEnabled(seen);
                     EXPECT_EQ(seen, GetWindow(inner, GW_OWNER));
                     PostMessageA(inner, WM_KEYDOWN, VK_ESCAPE, 0);
                     d.WaitGone(inner);
                     // The outer dialog takes messages again.
                     Send(seen, kScannerChanged, 1, 2);
                     d.Click(seen, IDOK);
                     d.WaitGone(seen);
                 });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(IDCANCEL, innerResult);
    EXPECT_TRUE(ownerDisabledMeanwhile);
    // Only the end of the log matters here: the six entries from the More click on, without those
    // of the start-up.
    const Log tail(log.end() - 6, log.end());
    EXPECT_EQ((Log{"command 1001", "inner ended", "WM_APP+1 1 2", "OnOK", "WM_DESTROY", "PostNcDestroy"}), tail);
    ExpectNoWindowObjects(outer, seen);
}

TEST(ModalDialog, RunsFromATemplateInMemoryWithItsFontReplaced) {
    // The template is loaded from the resources, changed in memory and then given to the dialog,
    // so the resource itself keeps its font.
    mfc::CDialogTemplate dialogTemplate;
    ASSERT_TRUE(dialogTemplate.Load(MAKEINTRESOURCEA(IDD_PROBE)));
    ASSERT_TRUE(dialogTemplate.SetFont("Tahoma", 10));
    std::string face;
    WORD size = 0;
    ASSERT_TRUE(dialogTemplate.GetFont(face, size));
    EXPECT_EQ("Tahoma", face);
    EXPECT_EQ(10, size);

    Log log;
    CProbeDialog dialog(log);
    // Makes DoModal use the template in memory; the font entry in the log below proves it, as the
    // resource asks for MS Shell Dlg at 8 points.
    ASSERT_TRUE(dialog.InitModalIndirect(dialogTemplate.m_hTemplate));
    DialogDriver driver;
    INT_PTR result = 0;
    driver.Drive([&] { result = dialog.DoModal(); },
                 [&](DialogDriver& d) {
                     HWND window = d.WaitWindow(kProbeTitle);
                     if (!window) return;
                     Choose(window, IDC_SOURCE, 1);
                     d.Click(window, IDCANCEL);
                     d.WaitGone(window);
                 });
    EXPECT_EQ(IDCANCEL, result);
    // The font is the fourth entry, after WM_CREATE, WM_INITDIALOG and the skipped item, hence
    // index 3 and at least four entries.
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ("font Tahoma " + std::to_string(FontHeight(10)), log[3]);
    EXPECT_NE(log.end(), std::find(log.begin(), log.end(), "combo 1002 Main Scanner in CProbeDialog"));
}

TEST(ModalDialog, AMissingTemplateAnswersMinusOneWithoutAWindow) {
    Log log;
    // No dialog template has the id 4711. The empty log shows that not even WM_CREATE arrived.
    CProbeDialog dialog(log, 4711);
    EXPECT_EQ(-1, dialog.DoModal());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(0u, mfc::AfxGetPermanentWindowCount());
}

// Pumps this thread's messages for a while, through the dialog's keyboard handling.
void Pump(mfc::CDialog& dialog, DWORD ms) {
    // The tick count wraps to 0 after about 49.7 days, so the loop tests the signed difference
    // instead of comparing the two values. With end at 100 and the clock 100 ticks before the
    // wrap, the difference is still 200.
    const DWORD end = GetTickCount() + ms;
    MSG msg{};
    while (LONG(end - GetTickCount()) > 0) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A handled message can destroy the window while the loop runs, hence the test of
            // m_hWnd on each pass. When PreTranslateMessage answers TRUE the message is used up,
            // and dispatching it too would handle it twice.
            if (dialog.m_hWnd && dialog.PreTranslateMessage(&msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(10);
    }
}

TEST(ModelessDialog, StaysAfterOKAndGoesWithItsObject) {
    mfc::CDialogTemplate dialogTemplate;
    ASSERT_TRUE(dialogTemplate.Load(MAKEINTRESOURCEA(IDD_PROBE)));
    ASSERT_TRUE(dialogTemplate.SetFont("Arial", 9));
    Log log;
    // On the heap, because deleting the object while its window is open is the last step of this
    // test.
    auto* dialog = new CProbeDialog(log);
    dialog->m_keepOpenOnOK = true;
    ASSERT_TRUE(dialog->CreateIndirect(dialogTemplate.m_hTemplate));
    HWND window = dialog->m_hWnd;
    ASSERT_NE(nullptr, window);
    dialog->ShowWindow(SW_SHOW);
    EXPECT_EQ(dialog, mfc::CWnd::FromHandlePermanent(window));
    // The dialog and its three bound controls.
    EXPECT_EQ(4u, mfc::AfxGetPermanentWindowCount());

    Choose(window, IDC_SOURCE, 0);
    // No script thread is needed: DoModal is not blocking this thread, so a send to its own window
    // calls the window procedure directly.
    SendMessageA(GetDlgItem(window, IDC_DESKEW), BM_CLICK, 0, 0);
    SendMessageA(GetDlgItem(window, IDC_NAME), WM_SETTEXT, 0, LPARAM("kept"));
    // Posted, so nothing happens until Pump takes it from the queue.
    PostMessageA(GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
    Pump(*dialog, 300);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ("kept", dialog->m_name);
    // Esc in a modeless dialog reaches OnCancel too (the base hides it).
    PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0);
    Pump(*dialog, 300);

    const Log expected = {
        "WM_CREATE controls not made",
        "WM_INITDIALOG",
        "absent item skipped",
        "font Arial " + std::to_string(FontHeight(9)),
        "label CWnd Label borrowed",
        "combo 1002 Auto in CProbeDialog",
        "check 1004 1",
        "OnOK",
        "OnCancel",
    };
    // There is no WM_DESTROY entry: neither OK nor Esc closed the window, and only the delete
    // below does.
    EXPECT_EQ(expected, log);

    delete dialog;  // destroys the window
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(nullptr, mfc::CWnd::FromHandlePermanent(window));
    EXPECT_EQ(0u, mfc::AfxGetPermanentWindowCount());
}

// A dialog whose OK deletes it, as a modeless dialog goes when its owner
// releases it from the OK call-back. Its memory is kept, filled, after the
// delete, so a write into it by the dispatch that called OK shows.
class CSelfDeletingDialog : public CProbeDialog {
public:
    using CProbeDialog::CProbeDialog;
    // Runs after the destructors, fills the memory and does not free it; the test releases it once
    // the bytes are checked. The class has no operator new of its own, so the global operator
    // delete is the matching one.
    static void operator delete(void* memory, size_t size) {
        std::memset(memory, kGoneByte, size);
        s_gone = memory;
        s_goneSize = size;
    }
    // The log entry comes first, because no member may be used after the delete.
    void OnOK() override {
        m_log.push_back("OnOK");
        delete this;
    }
    // A stray write shows only if it changes a byte. Clearing a pointer does, as it puts 0 over
    // 0xDD.
    static constexpr unsigned char kGoneByte = 0xDD;
    static inline void* s_gone = nullptr;
    static inline size_t s_goneSize = 0;
};

TEST(ModelessDialog, AnObjectDeletedByItsOwnHandlerIsNotTouchedAfterwards) {
    Log log;
    auto* dialog = new CSelfDeletingDialog(log);
    ASSERT_TRUE(dialog->Create(IDD_PROBE));
    HWND window = dialog->m_hWnd;
    HWND combo = dialog->m_source.m_hWnd;
    // Sent directly, so the dispatch of this very message is still running when OnOK deletes the
    // object, which is the case under test.
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(window, IDOK)));
    EXPECT_FALSE(IsWindow(window));
    // The window went with the object, after the dialog's own part had gone.
    EXPECT_EQ("OnOK", log.back());
    EXPECT_EQ(nullptr, mfc::CWnd::FromHandlePermanent(window));
    EXPECT_EQ(nullptr, mfc::CWnd::FromHandlePermanent(combo));
    EXPECT_EQ(0u, mfc::AfxGetPermanentWindowCount());
    // Null would mean that the object was not deleted through the class's own operator, and there
    // would be no bytes to check.
    ASSERT_NE(nullptr, CSelfDeletingDialog::s_gone);
    const auto* bytes = static_cast<const unsigned char*>(CSelfDeletingDialog::s_gone);
    size_t touched = 0;
    for (size_t i = 0; i < CSelfDeletingDialog::s_goneSize; ++i) touched += bytes[i] != CSelfDeletingDialog::kGoneByte;
    EXPECT_EQ(0u, touched) << "bytes written into the deleted object";
    ::operator delete(CSelfDeletingDialog::s_gone);
}

TEST(ModelessDialog, DestroyingTheWindowLetsGoOfEveryObject) {
    Log log;
    CProbeDialog dialog(log);
    ASSERT_TRUE(dialog.Create(IDD_PROBE));
    HWND window = dialog.m_hWnd;
    // The handle is kept because the member is null after the destruction, while the map still has
    // to be asked about it.
    HWND combo = dialog.m_source.m_hWnd;
    ASSERT_NE(nullptr, combo);
    EXPECT_TRUE(dialog.DestroyWindow());
    EXPECT_EQ("PostNcDestroy", log.back());
    EXPECT_EQ(nullptr, mfc::CWnd::FromHandlePermanent(combo));
    ExpectNoWindowObjects(dialog, window);
}

TEST(ModelessDialog, ARightToLeftLayoutSetAtCreationMirrorsTheControls) {
    Log log;
    CProbeDialog dialog(log);
    // Has to be set before Create: child windows take the mirrored layout from their parent when
    // they are made, so a later change would not reach them.
    dialog.m_rightToLeft = true;
    ASSERT_TRUE(dialog.Create(IDD_PROBE));
    dialog.ShowWindow(SW_SHOW);
    EXPECT_TRUE(dialog.GetExStyle() & WS_EX_LAYOUTRTL);
    // The label stands at the template's left (10 of 240 units), so mirrored
    // its screen place lies in the dialog's right half.
    RECT whole{}, label{};
    GetWindowRect(dialog.m_hWnd, &whole);
    GetWindowRect(GetDlgItem(dialog.m_hWnd, IDC_LABEL), &label);
    // Screen coordinates are not mirrored. In a left-to-right layout the label would start about
    // 10/240 of the width from the left edge, far short of the middle.
    EXPECT_GT(label.left, (whole.left + whole.right) / 2);
    EXPECT_TRUE(GetWindowLongA(GetDlgItem(dialog.m_hWnd, IDC_LABEL), GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
    orvtest::DialogDriver().Screenshot(dialog.m_hWnd, "mfc_probe_right_to_left");
    dialog.DestroyWindow();
}

TEST(ModelessDialog, ARefusedCreationLeavesNoWindowAndNoObject) {
    Log log;
    CProbeDialog dialog(log);
    // Refusing WM_CREATE makes the window's creation fail before any control exists. The log
    // therefore has no WM_INITDIALOG, but PostNcDestroy still runs and the object lets go of its
    // handle.
    dialog.m_refuseCreate = true;
    EXPECT_FALSE(dialog.Create(IDD_PROBE));
    EXPECT_EQ(nullptr, dialog.m_hWnd);
    EXPECT_EQ(0u, mfc::AfxGetPermanentWindowCount());
    EXPECT_EQ((Log{"WM_CREATE controls not made", "PostNcDestroy"}), log);
}

// Each module has its own resources and its own handle map.

using OpenFn = HWND(WINAPI*)();
using CloseFn = void(WINAPI*)();
using CountFn = int(WINAPI*)();
using LoadStringFn = int(WINAPI*)(char*, int);

// Answers null for a name the module does not export. Nothing checks T against the real function,
// so the types above must match the exports in arguments and calling convention.
template <typename T>
T Export(HMODULE module, const char* name) {
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

TEST(ModuleState, TemplatesStringsAndWindowsAreEachModulesOwn) {
    HMODULE module = LoadLibraryA("mfcdialogs.dll");
    ASSERT_NE(nullptr, module) << GetLastError();
    auto open = Export<OpenFn>(module, "ModuleOpenDialog");
    auto close = Export<CloseFn>(module, "ModuleCloseDialog");
    auto count = Export<CountFn>(module, "ModuleWindowCount");
    auto load = Export<LoadStringFn>(module, "ModuleLoadString");
    ASSERT_TRUE(open && close && count && load);

    HWND theirs = open();
    ASSERT_NE(nullptr, theirs);
    mfc::CDialog ours;
    ASSERT_TRUE(ours.Create(IDD_WHOSE));
    char caption[64] = {};
    GetWindowTextA(theirs, caption, sizeof caption);
    EXPECT_STREQ("From the module", caption);
    ours.GetWindowText(caption, sizeof caption);
    EXPECT_STREQ("From the program", caption);

    // Two dialogs are open, yet each side counts one: the module and the program each keep a
    // handle map of their own, and neither finds the other's window.
    EXPECT_EQ(1, count());
    EXPECT_EQ(1u, mfc::AfxGetPermanentWindowCount());
    EXPECT_EQ(nullptr, mfc::CWnd::FromHandlePermanent(theirs));

    char text[64] = {};
    // 13 is the length of "module string" without its terminating null.
    EXPECT_EQ(13, load(text, sizeof text));
    EXPECT_STREQ("module string", text);
    EXPECT_EQ("program string", mfc::AfxLoadString(IDS_WHOSE));

    close();
    EXPECT_FALSE(IsWindow(theirs));
    EXPECT_EQ(0, count());
    ours.DestroyWindow();
    // Freed with a borrowed object of a window that is gone, then loaded again.
    FreeLibrary(module);
    // The earlier function pointers died with FreeLibrary, so they are fetched again from the
    // newly loaded module.
    module = LoadLibraryA("mfcdialogs.dll");
    ASSERT_NE(nullptr, module);
    open = Export<OpenFn>(module, "ModuleOpenDialog");
    close = Export<CloseFn>(module, "ModuleCloseDialog");
    EXPECT_NE(nullptr, open());
    close();
    FreeLibrary(module);
}

TEST(ModuleState, ASwitchedResourceHandleHoldsForItsScopeOnly) {
    HMODULE module = LoadLibraryA("mfcdialogs.dll");
    ASSERT_NE(nullptr, module);
    // Keeps the program's instance but takes the module's resources, so only the resource look-ups
    // change. The same id IDS_WHOSE then gives the other module's text.
    mfc::AFX_MODULE_STATE borrowed = {mfc::AfxGetStaticModuleState()->m_hCurrentInstanceHandle, module};
    {
        AFX_MANAGE_STATE(&borrowed);
        EXPECT_EQ(module, mfc::AfxGetResourceHandle());
        EXPECT_EQ("module string", mfc::AfxLoadString(IDS_WHOSE));
    }
    // The end of the block has put the former state back, so the program's own resources are in
    // use again.
    EXPECT_EQ(GetModuleHandleA(nullptr), mfc::AfxGetResourceHandle());
    EXPECT_EQ("program string", mfc::AfxLoadString(IDS_WHOSE));
    FreeLibrary(module);
}

TEST(ModuleState, AMessageBoxIsCaptionedWithTheModulesNameAndText) {
    HMODULE module = LoadLibraryA("mfcdialogs.dll");
    ASSERT_NE(nullptr, module);
    // CountFn serves here only because its signature fits: no arguments and an int result.
    auto box = Export<CountFn>(module, "ModuleMessageBox");
    ASSERT_NE(nullptr, box);
    // Has to exist before the call below, which blocks this thread until someone answers the box.
    // The box is recognised by its caption, the module's file name without the extension.
    orvtest::BoxAnswerer answerer("mfcdialogs");
    const int answer = box();
    EXPECT_EQ(1, answerer.answered());
    EXPECT_EQ("module string", answerer.text());
    EXPECT_TRUE(answer == IDOK || answer == IDCANCEL) << answer;
    FreeLibrary(module);
}

}  // namespace
