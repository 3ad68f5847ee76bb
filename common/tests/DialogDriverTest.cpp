// The dialog driver against a dialog built here: what it reads is what the
// template says, a click ends the dialog, a trackbar move reaches the parent,
// a capture lands as a PNG, and a dialog nobody answers is closed in bounds.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "DialogDriver.h"

namespace {

using orvtest::DialogDriver;

constexpr int kLabelId = 100;
constexpr int kTrackbarId = 101;

// A DLGTEMPLATE in memory: OK and Cancel buttons, a label and a trackbar.
class MemoryTemplate {
public:
    explicit MemoryTemplate(const wchar_t* title) {
        Align();
        Put<DWORD>(DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
        Put<DWORD>(0);
        Put<WORD>(4);  // controls
        Put<short>(10), Put<short>(10), Put<short>(200), Put<short>(90);
        Put<WORD>(0), Put<WORD>(0);
        PutText(title);
        Put<WORD>(8);
        PutText(L"MS Shell Dlg");
        Control(IDOK, L"Button", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 20, 65, 50, 14);
        Control(IDCANCEL, L"Button", L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 80, 65, 50, 14);
        Control(kLabelId, L"Static", L"Label text", SS_LEFT, 10, 8, 120, 10);
        Control(kTrackbarId, TRACKBAR_CLASSW, L"", TBS_HORZ | WS_TABSTOP, 10, 30, 150, 20);
    }
    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

private:
    template <typename T>
    void Put(T value) {
        static_assert(sizeof(T) % 2 == 0, "words only");
        const WORD* words = reinterpret_cast<const WORD*>(&value);
        m_words.insert(m_words.end(), words, words + sizeof(T) / 2);
    }
    void PutText(const wchar_t* text) {
        do m_words.push_back(*text); while (*text++);
    }
    void Align() {
        while (m_words.size() % 2) m_words.push_back(0);
    }
    void Control(int id, const wchar_t* cls, const wchar_t* text, DWORD style, short x, short y, short cx, short cy) {
        Align();
        Put<DWORD>(style | WS_CHILD | WS_VISIBLE);
        Put<DWORD>(0);
        Put<short>(x), Put<short>(y), Put<short>(cx), Put<short>(cy);
        Put<WORD>(static_cast<WORD>(id));
        PutText(cls);
        PutText(text);
        Put<WORD>(0);
    }
    std::vector<WORD> m_words;
};

struct Heard {
    int scrolls = 0;
    int lastPosition = -1;
};

INT_PTR CALLBACK TestProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG:
            SetWindowLongPtrA(dialog, DWLP_USER, lparam);
            SendDlgItemMessageA(dialog, kTrackbarId, TBM_SETRANGE, TRUE, MAKELPARAM(0, 20));
            return TRUE;
        case WM_HSCROLL: {
            auto* heard = reinterpret_cast<Heard*>(GetWindowLongPtrA(dialog, DWLP_USER));
            ++heard->scrolls;
            heard->lastPosition = static_cast<int>(SendMessageA(reinterpret_cast<HWND>(lparam), TBM_GETPOS, 0, 0));
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) EndDialog(dialog, LOWORD(wparam));
            return TRUE;
    }
    return FALSE;
}

class DialogDriverTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        INITCOMMONCONTROLSEX init{sizeof(init), ICC_BAR_CLASSES};
        InitCommonControlsEx(&init);
    }
    INT_PTR Show(const wchar_t* title, Heard* heard) {
        MemoryTemplate memory(title);
        return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), memory.get(), nullptr, TestProc,
                                       reinterpret_cast<LPARAM>(heard));
    }
};

TEST_F(DialogDriverTest, ReadsMovesCapturesAndClicks) {
    DialogDriver driver;
    Heard heard;
    INT_PTR answer = 0;
    std::vector<orvtest::ControlFacts> controls;
    int moved = -1;
    driver.Drive([&] { answer = Show(L"Driver check", &heard); },
                 [&](DialogDriver& d) {
                     HWND dialog = d.WaitWindow("Driver check", "#32770");
                     ASSERT_NE(dialog, nullptr);
                     controls = DialogDriver::Controls(dialog);
                     moved = d.MoveTrackbar(DialogDriver::Item(dialog, kTrackbarId), 7);
                     d.Screenshot(dialog, "dialogdriver_check");
                     d.Click(dialog, IDOK);
                     d.WaitGone(dialog);
                 });
    EXPECT_EQ(answer, IDOK);
    ASSERT_EQ(controls.size(), 4u);
    EXPECT_EQ(controls[0].id, IDOK);
    EXPECT_EQ(controls[0].text, "OK");
    EXPECT_TRUE(controls[0].style & BS_DEFPUSHBUTTON);
    EXPECT_EQ(controls[2].text, "Label text");
    EXPECT_EQ(controls[2].className, "Static");
    EXPECT_STRCASEEQ(controls[3].className.c_str(), "msctls_trackbar32");
    EXPECT_LT(controls[0].place.left, controls[1].place.left);  // OK left of Cancel, as laid out
    EXPECT_EQ(moved, 7);
    EXPECT_GE(heard.scrolls, 1);
    EXPECT_EQ(heard.lastPosition, 7);
    std::ifstream png(orvtest::ScreenshotFolder() + "/dialogdriver_check.png", std::ios::binary);
    char signature[8] = {};
    png.read(signature, sizeof(signature));
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
}

// The driver's bound closes a dialog that never shows what the script waits for.
TEST_F(DialogDriverTest, TimeoutClosesTheDialogAndFails) {
    DialogDriver driver(4000);
    Heard heard;
    INT_PTR answer = 0;
    bool gotWindow = true;
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(
        driver.Drive([&] { answer = Show(L"Unanswered", &heard); },
                     [&](DialogDriver& d) {
                         if (!d.WaitWindow("Unanswered")) return;
                         gotWindow = d.WaitWindow("No such title") != nullptr;
                     }),
        "No such title");
    EXPECT_FALSE(gotWindow);
    EXPECT_EQ(answer, IDCANCEL);
}

}  // namespace
