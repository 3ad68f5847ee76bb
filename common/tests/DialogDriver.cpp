/*
 * Runs a modal dialog on the calling thread while a script on a second thread finds its windows,
 * works their controls and captures them from the screen. Top-level lookups share one enumeration
 * of visible windows, filtered by process, then by title and class. The script acts through window
 * messages, which the dialog's own thread handles while its modal loop runs. A window wait that
 * runs out adds a test failure and posts cancel and close to the open windows, which lets the
 * blocked thread return. A separate helper thread answers message boxes by title and counts its
 * answers.
 */
#include "DialogDriver.h"

#include "LayoutCheck.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace orvtest {

namespace {

// A null pattern matches anything. Titles must be equal to the letter, while class names compare
// without case, as Windows itself treats them.
bool Matches(HWND window, const char* title, const char* className) {
    if (title && DialogDriver::Text(window) != title) return false;
    if (className && _stricmp(DialogDriver::ClassName(window).c_str(), className) != 0) return false;
    return true;
}

// The pointers are borrowed from the caller of Drive; the event is created and closed by Drive.
struct ThreadArgs {
    const std::function<void(DialogDriver&)>* script;
    DialogDriver* driver;
    HANDLE blockingDone;
};

struct TopWalk {
    DWORD process;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectTop(HWND window, LPARAM param) {
    auto* w = reinterpret_cast<TopWalk*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // A dialog that is created but not yet shown is left out, so a wait for it goes on until it is
    // visible.
    if ((w->process == kAnyProcess || owner == w->process) && IsWindowVisible(window)) w->found.push_back(window);
    return TRUE;
}

// EnumChildWindows already descends into grandchildren, so no recursion is needed here.
BOOL CALLBACK CollectChild(HWND child, LPARAM param) {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(child);
    return TRUE;
}

DWORD WINAPI RunScript(void* param) {
    auto* a = static_cast<ThreadArgs*>(param);
    (*a->script)(*a->driver);
    // The event is set once the blocking call has returned. If the script leaves the dialog open,
    // Drive's thread is still inside that call, and closing the windows is what lets it come back.
    if (WaitForSingleObject(a->blockingDone, a->driver->waitMs()) == WAIT_TIMEOUT) {
        ADD_FAILURE() << "the dialog stayed open after its script";
        a->driver->CloseAll();
    }
    return 0;
}

}  // namespace

// Zero becomes this process's id; kAnyProcess is not zero, so it passes through and switches the
// filter off in CollectTop.
DialogDriver::DialogDriver(DWORD waitMs, DWORD process)
    : m_waitMs(waitMs), m_process(process ? process : GetCurrentProcessId()) {}

std::vector<HWND> DialogDriver::TopWindows() const {
    TopWalk walk{m_process, {}};
    EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&walk));
    return walk.found;
}

HWND DialogDriver::FindWindowNow(const char* title, const char* className) const {
    const std::vector<HWND> found = FindWindowsNow(title, className);
    return found.empty() ? nullptr : found.front();
}

std::vector<HWND> DialogDriver::FindWindowsNow(const char* title, const char* className) const {
    std::vector<HWND> found;
    for (HWND window : TopWindows())
        if (Matches(window, title, className)) found.push_back(window);
    return found;
}

HWND DialogDriver::WaitWindow(const char* title, const char* className) {
    const DWORD start = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32 ms. With a bound of 0 the body never runs, and the wait fails without a look.
    while (GetTickCount() - start < m_waitMs) {
        if (HWND window = FindWindowNow(title, className)) return window;
        Sleep(kDialogPollMs);
    }
    ADD_FAILURE() << "no window titled \"" << (title ? title : "*") << "\" of class \""
                  << (className ? className : "*") << "\" within " << m_waitMs << " ms";
    CloseAll();
    return nullptr;
}

bool DialogDriver::WaitGone(HWND window) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < m_waitMs) {
        // This asks whether the handle still exists, not whether it shows: a dialog that is only
        // hidden counts as still open.
        if (!IsWindow(window)) return true;
        Sleep(kDialogPollMs);
    }
    ADD_FAILURE() << "window \"" << Text(window) << "\" still open after " << m_waitMs << " ms";
    CloseAll();
    return false;
}

std::string DialogDriver::Text(HWND window) {
    // WM_GETTEXT with a bound: the owner thread may be busy.
    char text[512] = {};
    DWORD_PTR ignored = 0;
    // The method is static, so the bound is the constant and not a driver's own wait. Text beyond
    // 511 characters is cut off, and a window that does not answer reads as an empty string.
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                        kDialogWaitMs, &ignored);
    return text;
}

std::string DialogDriver::ClassName(HWND window) {
    char name[128] = {};
    GetClassNameA(window, name, sizeof(name));
    return name;
}

RECT DialogDriver::Place(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    HWND parent = GetAncestor(window, GA_PARENT);
    // For a top-level window GA_PARENT is the desktop, even when it has an owner, so its place
    // stays in screen coordinates. A child is mapped as two points: screen left 110 under a client
    // area starting at 100 becomes 10.
    if (parent && parent != GetDesktopWindow()) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool DialogDriver::Checked(HWND button) {
    DWORD_PTR state = 0;
    SendMessageTimeoutA(button, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, kDialogWaitMs, &state);
    // A third, indeterminate state counts as not checked, and so does a button that gives no
    // answer, since state then stays 0.
    return state == BST_CHECKED;
}

std::vector<std::string> DialogDriver::ListItems(HWND list) {
    std::vector<std::string> items;
    // An error answer is -1, which skips the loop and gives an empty list; Choose then finds no
    // match and returns false.
    const int count = static_cast<int>(SendMessageA(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        const LRESULT length = SendMessageA(list, CB_GETLBTEXTLEN, i, 0);
        // The reported length leaves out the terminator: "Open" reports 4 and needs 5 bytes.
        std::vector<char> buffer(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
        SendMessageA(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buffer.data()));
        items.emplace_back(buffer.data());
    }
    return items;
}

bool DialogDriver::Choose(HWND dialog, int id, const std::string& text) {
    HWND list = GetDlgItem(dialog, id);
    const std::vector<std::string> items = ListItems(list);
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i] != text) continue;
        SendMessageA(list, CB_SETCURSEL, i, 0);
        // CB_SETCURSEL does not notify the parent by itself, so without this message the dialog's
        // handler would not run. Of items with equal text the first is taken.
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        return true;
    }
    return false;
}

ControlFacts DialogDriver::Facts(HWND window) {
    ControlFacts facts;
    facts.id = GetDlgCtrlID(window);
    facts.className = ClassName(window);
    facts.text = Text(window);
    facts.place = Place(window);
    facts.style = Style(window);
    // Taken from the control's own style bit, so a control in a hidden dialog can still read as
    // visible.
    facts.visible = (facts.style & WS_VISIBLE) != 0;
    facts.enabled = IsWindowEnabled(window) != FALSE;
    return facts;
}

std::vector<ControlFacts> DialogDriver::Controls(HWND dialog) {
    std::vector<HWND> children;
    EnumChildWindows(dialog, CollectChild, reinterpret_cast<LPARAM>(&children));
    // The enumeration can put a control's children before its next sibling. A, A's child, B
    // becomes A, B, A's child, with the order inside each group kept.
    std::stable_partition(children.begin(), children.end(),
                          [dialog](HWND child) { return GetParent(child) == dialog; });
    std::vector<ControlFacts> facts;
    for (HWND child : children) facts.push_back(Facts(child));
    return facts;
}

// n counts down only on a class match, because the test for it comes second: with n = 1 the first
// match is passed over and the next one returned.
HWND DialogDriver::ChildOfClass(HWND parent, const char* className, int n) {
    std::vector<HWND> children;
    EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&children));
    for (HWND child : children)
        if (_stricmp(ClassName(child).c_str(), className) == 0 && n-- == 0) return child;
    return nullptr;
}

void DialogDriver::Click(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    if (!button) {
        ADD_FAILURE() << "no control " << id << " in \"" << Text(dialog) << "\"";
        return;
    }
    // The click has not yet taken effect when this returns; a script waits for its result with
    // WaitWindow or WaitGone.
    PostMessageA(button, BM_CLICK, 0, 0);
}

int DialogDriver::MoveTrackbar(HWND trackbar, int position) {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(trackbar, TBM_SETPOS, TRUE, position, SMTO_ABORTIFHUNG, m_waitMs, &result);
    // Read back because the control holds the position within its range: asking for 15 on a range
    // of 0 to 10 gives 10, and that is what the parent is told.
    SendMessageTimeoutA(trackbar, TBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, m_waitMs, &result);
    const int now = static_cast<int>(result);
    // TBM_SETPOS moves the thumb without telling the parent, so the messages of a drag are sent by
    // hand: the new position first, then the end of tracking for handlers that act on release.
    SendMessageTimeoutA(GetParent(trackbar), WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, now),
                        reinterpret_cast<LPARAM>(trackbar), SMTO_ABORTIFHUNG, m_waitMs, &result);
    SendMessageTimeoutA(GetParent(trackbar), WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0),
                        reinterpret_cast<LPARAM>(trackbar), SMTO_ABORTIFHUNG, m_waitMs, &result);
    return now;
}

namespace {

// Reads `window`'s screen rectangle as top-down RGB rows; counts up to three colours.
std::vector<unsigned char> CaptureScreenRect(const RECT& rect, std::set<COLORREF>& colours) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // The caller passes the same set on each retry, so colours from an earlier attempt must not
    // count.
    colours.clear();
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    // At four bytes a pixel the rows need no padding, so pixel i starts at byte i * 4.
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    // GDI may batch its drawing; the copy must be finished before the bits are read straight from
    // memory.
    GdiFlush();
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    const auto* pixels = static_cast<const unsigned char*>(bits);
    // If no bitmap could be made, bits is null: the colours stay empty and the caller takes the
    // capture as failed.
    for (size_t i = 0; pixels != nullptr && i < static_cast<size_t>(width) * height; ++i) {
        // The bitmap stores blue, green, red and an unused byte, so 10, 20, 30 is written out as
        // 30, 20, 10.
        rgb[i * 3] = pixels[i * 4 + 2];
        rgb[i * 3 + 1] = pixels[i * 4 + 1];
        rgb[i * 3 + 2] = pixels[i * 4];
        if (colours.size() < 3) colours.insert(RGB(rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]));
    }
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return rgb;
}

// Whether another window lies over `window` anywhere in its rectangle (read
// at its corners, edges' middles and centre that lie on the screen): the tests
// run side by side on one display, and a capture reads the screen.
bool Covered(HWND window, const RECT& rect) {
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    constexpr int kInset = 3;  // inside the frame
    // The right and bottom edges are exclusive: a rectangle from 100 to 300 is read at 103, 200
    // and 296.
    const LONG xs[] = {rect.left + kInset, (rect.left + rect.right) / 2, rect.right - 1 - kInset};
    const LONG ys[] = {rect.top + kInset, (rect.top + rect.bottom) / 2, rect.bottom - 1 - kInset};
    for (LONG x : xs)
        for (LONG y : ys) {
            if (x < 0 || y < 0 || x >= width || y >= height) continue;
            HWND found = WindowFromPoint(POINT{x, y});
            // The point usually hits a child control, so its root is compared. This needs `window`
            // to be top-level itself.
            if (found && GetAncestor(found, GA_ROOT) != window) return true;
        }
    return false;
}

}  // namespace

bool DialogDriver::Screenshot(HWND window, const std::string& name) {
    // The layout check runs even when the capture failed, and its faults do not change the
    // returned value.
    const bool written = CaptureSystemDialog(window, name);
    // What the capture shows is read as a user reads it.
    for (const std::string& fault : LayoutFaults(window)) ADD_FAILURE() << name << ": " << fault;
    return written;
}

bool DialogDriver::CaptureSystemDialog(HWND window, const std::string& name) {
    RECT rect{};
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    bool written = false, covered = false;
    std::set<COLORREF> colours;
    // An empty rectangle skips the capture, leaves written false and so fails the expectation
    // below.
    if (width > 0 && height > 0) {
        // Other tests' windows share the display: this one goes over them for the capture.
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // A dialog shows at least its face, its frame and its text, and nothing over it.
        // On a server that has just started, the first frames can come late: capture
        // again, for a bounded time.
        std::vector<unsigned char> rgb;
        const DWORD start = GetTickCount();
        // At least one capture is made. The limit is tested only between attempts, so the last one
        // may end a little after 5000 ms.
        do {
            RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            Sleep(300);  // the X server shows what the owner thread painted
            // Uncovered just before and just after: another test's window put
            // over this one for its own capture stays there a while, so one
            // that lay over the pixels read is seen by either look.
            covered = Covered(window, rect);
            rgb = CaptureScreenRect(rect, colours);
            // The new look stands on the left so that it is always taken; the other way round, an
            // earlier true would skip it.
            covered = Covered(window, rect) || covered;
        } while ((colours.size() < 3 || covered) && GetTickCount() - start < 5000);
        // Left topmost, this window would lie over the others when their turn to be captured
        // comes.
        SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (colours.size() >= 3 && !covered) {
            // The result is not checked because the folder may already exist; if it cannot be
            // made, writing the file fails instead.
            CreateDirectoryA(ScreenshotFolder().c_str(), nullptr);
            written = WritePng(ScreenshotFolder() + "/" + name + ".png", width, height, rgb);
        }
    }
    EXPECT_TRUE(written) << "screen capture " << name << " of " << width << "x" << height << " with "
                         << colours.size() << " colours" << (covered ? ", covered by another window" : "");
    return written;
}

void DialogDriver::CloseAll() {
    // Each round lists the windows afresh, so one that remains or has newly appeared gets the
    // messages again. Three rounds of up to 2000 ms bound the whole to about six seconds.
    for (int round = 0; round < 3; ++round) {
        std::vector<HWND> open = TopWindows();
        if (open.empty()) return;
        for (HWND window : open) {
            // Both are posted, so a busy owner thread does not hold the caller. Cancel suits
            // dialogs that handle the button, close those that have none.
            PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            PostMessageA(window, WM_CLOSE, 0, 0);
        }
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < 2000 && !TopWindows().empty()) Sleep(kDialogPollMs);
    }
}

void DialogDriver::Drive(const std::function<void()>& blocking,
                         const std::function<void(DialogDriver&)>& script) {
    // The event is manual-reset: when the dialog closes before the script ends, it stays set and
    // the script's later wait returns at once.
    ThreadArgs args{&script, this, CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    // The thread must start first, since blocking() returns only after the dialog closes. The
    // script may therefore run before any window exists and should begin with WaitWindow.
    HANDLE thread = CreateThread(nullptr, 0, RunScript, &args, 0, nullptr);
    blocking();
    SetEvent(args.blockingDone);
    // A script may go through several waits in turn, so it gets four times the bound: 80 seconds
    // by default.
    if (WaitForSingleObject(thread, 4 * m_waitMs) == WAIT_TIMEOUT) ADD_FAILURE() << "dialog script did not end";
    CloseHandle(thread);
    CloseHandle(args.blockingDone);
}

BoxAnswerer::BoxAnswerer(const char* title) : m_title(title) {
    // Started in the body, when all members have their values, because Run reads them at once.
    m_thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
}

BoxAnswerer::~BoxAnswerer() {
    // Run uses this object's members, so the flag is raised and the thread waited for before they
    // are destroyed.
    InterlockedExchange(&m_stop, 1);
    WaitForSingleObject(m_thread, 4 * kDialogWaitMs);
    CloseHandle(m_thread);
}

DWORD WINAPI BoxAnswerer::Run(void* self) {
    auto* me = static_cast<BoxAnswerer*>(self);
    DialogDriver driver;
    while (!me->m_stop) {
        HWND box = driver.FindWindowNow(me->m_title.c_str());
        if (box) {
            // The message text is the box's static control.
            for (int n = 0; HWND label = DialogDriver::ChildOfClass(box, "Static", n); ++n) {
                std::string text = DialogDriver::Text(label);
                // An icon is a static control too, with no text as a rule, so empty ones are
                // skipped. Among several texts the last one stays.
                if (!text.empty()) me->m_text = text;
            }
            // The first button in child order is pressed, whatever its label.
            if (HWND button = DialogDriver::ChildOfClass(box, "Button")) {
                // Counted before the click: once the box closes, its caller may look at the count at once.
                InterlockedIncrement(&me->m_answered);
                SendMessageA(button, BM_CLICK, 0, 0);
                // Waits up to 40 * 50 = 2000 ms for the box to go, so that the next pass does not
                // find and count the same box again.
                for (int i = 0; i < 40 && IsWindow(box); ++i) Sleep(kDialogPollMs);
            }
        }
        Sleep(kDialogPollMs);
    }
    return 0;
}

std::string ScreenshotFolder() {
    return ORV_SCREENSHOT_DIR;
}

}  // namespace orvtest
