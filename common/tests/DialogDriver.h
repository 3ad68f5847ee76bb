// Drives real dialogs of a test under Xvfb: finds windows by title or class
// within a bounded time, reads their controls, clicks, moves trackbars and
// saves screen captures. Every wait is bounded; a wait that runs out closes
// the dialogs of the process and fails the test, so no test hangs on a dialog.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace orvtest {

constexpr DWORD kDialogWaitMs = 20000;  // Wine under emulation draws slowly
constexpr DWORD kDialogPollMs = 50;
constexpr DWORD kAnyProcess = 0xFFFFFFFF;  // a driver that watches every process's windows

// What a test reads of one control.
struct ControlFacts {
    int id = 0;
    std::string className;
    std::string text;
    RECT place{};  // in the parent's client coordinates
    LONG style = 0;
    bool visible = false;
    bool enabled = false;
};

class DialogDriver {
public:
    // `process` 0 looks at the windows of this process, else at those of that process.
    explicit DialogDriver(DWORD waitMs = kDialogWaitMs, DWORD process = 0);

    // A visible top-level window whose title and/or class match (nullptr matches
    // any); nullptr after the bound, with the dialogs closed and a failure added.
    HWND WaitWindow(const char* title, const char* className = nullptr);
    // A window that is visible at once, or nullptr (no wait, no failure).
    HWND FindWindowNow(const char* title, const char* className = nullptr) const;
    // Every such window visible now (no wait, no failure).
    std::vector<HWND> FindWindowsNow(const char* title, const char* className = nullptr) const;
    // True once `window` is gone; false (and a failure) after the bound.
    bool WaitGone(HWND window);

    static HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }
    static std::string Text(HWND window);
    static std::string ClassName(HWND window);
    static LONG Style(HWND window) { return GetWindowLongA(window, GWL_STYLE); }
    static RECT Place(HWND window);
    static bool Checked(HWND button);
    // The texts of a combo box's items, in order.
    static std::vector<std::string> ListItems(HWND list);
    // A user's choice in the combo box `id` of `dialog`: the item whose text
    // is `text` selected and the change notified to the dialog (sent, so it
    // runs on the dialog's thread before this returns); false when no item has it.
    static bool Choose(HWND dialog, int id, const std::string& text);
    static ControlFacts Facts(HWND window);
    // Every child of `dialog`, direct ones first in Z order, then theirs.
    static std::vector<ControlFacts> Controls(HWND dialog);
    // A direct or deeper child of `parent` of that class, the n-th (0 = first).
    static HWND ChildOfClass(HWND parent, const char* className, int n = 0);

    // Presses the button `id` of `dialog` (posted: a button that opens a nested
    // modal does not hold this thread).
    void Click(HWND dialog, int id);
    // Puts a trackbar at `position` as a user would: it moves, and its parent
    // hears WM_HSCROLL. Answers the trackbar's position afterwards.
    int MoveTrackbar(HWND trackbar, int position);
    // Captures `window` from the screen into build/screenshots/<name>.png, put
    // over the windows of other tests on the display for the capture; false
    // (and a failure) when the capture is blank, stays covered by another
    // window or cannot be written. Runs the layout check on it too: each fault
    // it finds is a failure (LayoutCheck.h).
    bool Screenshot(HWND window, const std::string& name);
    // The same capture of one of the system's own dialogs (the file dialogs),
    // whose layout is the system's: no layout check.
    bool CaptureSystemDialog(HWND window, const std::string& name);

    // Ends every dialog of the watched process (Cancel, then close).
    void CloseAll();

    // Runs `blocking` (the call that shows a modal dialog) on this thread and
    // `script` on a thread of its own. When the dialog outlives the script by
    // the bound, the dialogs are closed and a failure added.
    void Drive(const std::function<void()>& blocking, const std::function<void(DialogDriver&)>& script);

    DWORD waitMs() const { return m_waitMs; }

private:
    std::vector<HWND> TopWindows() const;
    DWORD m_waitMs;
    DWORD m_process;
};

// Answers the message box titled `title` by pressing its button, from a
// thread of its own, until stopped or destroyed.
class BoxAnswerer {
public:
    explicit BoxAnswerer(const char* title);
    ~BoxAnswerer();
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;

    int answered() const { return m_answered; }
    std::string text() const { return m_text; }

private:
    static DWORD WINAPI Run(void* self);
    std::string m_title;
    HANDLE m_thread = nullptr;
    volatile LONG m_stop = 0;
    volatile LONG m_answered = 0;
    std::string m_text;  // the box's message text, as found
};

// Writes 8-bit RGB rows (top row first, 3 bytes a pixel) as a PNG file.
bool WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgb);

// The build's screenshots folder (Wine path), where Screenshot() writes.
std::string ScreenshotFolder();

}  // namespace orvtest
