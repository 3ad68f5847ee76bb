// The dialog driver against a dialog built here: what it reads is what the
// template says, a click ends the dialog, a trackbar move reaches the parent,
// a capture lands as a PNG, and a dialog nobody answers is closed in bounds.
// The layout check against dialogs laid out wrong on purpose, and the font
// the captions' buttons are drawn with.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "DialogDriver.h"
#include "LayoutCheck.h"

namespace {

using orvtest::DialogDriver;

constexpr int kLabelId = 100;
constexpr int kTrackbarId = 101;

// One control of a template: place and size in dialog units.
struct ControlSpec {
    int id;
    const wchar_t* cls;
    const wchar_t* text;
    DWORD style;
    short x, y, cx, cy;
    bool visible = true;
};

// A DLGTEMPLATE in memory, 200x90 dialog units; by default OK and Cancel
// buttons, a label and a trackbar.
class MemoryTemplate {
public:
    explicit MemoryTemplate(const wchar_t* title)
        : MemoryTemplate(title, 0,
                         {{IDOK, L"Button", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 20, 65, 50, 14},
                          {IDCANCEL, L"Button", L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 80, 65, 50, 14},
                          {kLabelId, L"Static", L"Label text", SS_LEFT, 10, 8, 120, 10},
                          {kTrackbarId, TRACKBAR_CLASSW, L"", TBS_HORZ | WS_TABSTOP, 10, 30, 150, 20}}) {}
    MemoryTemplate(const wchar_t* title, DWORD exStyle, const std::vector<ControlSpec>& controls) {
        Align();
        Put<DWORD>(DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
        Put<DWORD>(exStyle);
        Put<WORD>(static_cast<WORD>(controls.size()));
        Put<short>(10), Put<short>(10), Put<short>(200), Put<short>(90);
        Put<WORD>(0), Put<WORD>(0);
        PutText(title);
        Put<WORD>(8);
        PutText(L"MS Shell Dlg");
        for (const ControlSpec& c : controls)
            Control(c.id, c.cls, c.text, c.style | (c.visible ? WS_VISIBLE : 0), c.x, c.y, c.cx, c.cy);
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
        Put<DWORD>(style | WS_CHILD);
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

int CALLBACK NoteFamily(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM found) {
    *reinterpret_cast<std::string*>(found) = font->lfFaceName;
    return 0;
}

// The title bars of every capture draw their buttons with Wine's symbol font
// (the set-up installs it and puts it in the prefix's Fonts folder): the
// font is there, it is the one a caption asks for, and it has the close
// glyph ("r"). Without it the close box showed the letter r.
TEST(TitleBars, DrawWithWinesSymbolFont) {
    HDC dc = GetDC(nullptr);
    LOGFONTA wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpyA(wanted.lfFaceName, "Marlett");
    std::string listed;
    EnumFontFamiliesExA(dc, &wanted, NoteFamily, reinterpret_cast<LPARAM>(&listed), 0);
    HFONT font = CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, "Marlett");
    HGDIOBJ old = SelectObject(dc, font);
    char face[LF_FACESIZE] = {};
    GetTextFaceA(dc, sizeof face, face);
    WORD glyph = 0;
    const DWORD mapped = GetGlyphIndicesA(dc, "r", 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ("Marlett", listed);
    EXPECT_STREQ("Marlett", face);
    EXPECT_EQ(1u, mapped);
    EXPECT_NE(0xFFFF, glyph) << "the close glyph";
}

constexpr int kPanelId = 600;
constexpr int kGrandchildId = 601;
constexpr int kMovedAwayId = 602;  // moved out of sight as the area dialog's hooks move a kit scroll control
constexpr int kStoodInId = 603;    // the same, with a trackbar standing in for it
constexpr int kFilledListId = 604; // a list given items
constexpr int kOutOfSight = -1000;
constexpr char kStandIn[] = "SliderWindows";

// Shows a layout case; a control kPanelId gets a button child that reaches
// past its right edge; kMovedAwayId and kStoodInId are moved out of sight,
// kStoodInId with a child and a stand-in named as the driver names it; the
// list kFilledListId gets items.
INT_PTR CALLBACK LayoutProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    if (message == WM_INITDIALOG) {
        if (HWND panel = GetDlgItem(dialog, kPanelId))
            CreateWindowA("Button", "Deep", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 40, 0, 60, 20, panel,
                          reinterpret_cast<HMENU>(kGrandchildId), GetModuleHandleA(nullptr), nullptr);
        if (HWND control = GetDlgItem(dialog, kStoodInId))  // a child of its own, as the kit's scroll control has
            CreateWindowA("Button", "", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 60, 20, control, nullptr,
                          GetModuleHandleA(nullptr), nullptr);
        for (int id : {kMovedAwayId, kStoodInId})
            if (HWND control = GetDlgItem(dialog, id)) MoveWindow(control, kOutOfSight, kOutOfSight, 10, 10, TRUE);
        if (HWND control = GetDlgItem(dialog, kStoodInId)) SetPropA(control, kStandIn, dialog);
        if (HWND list = GetDlgItem(dialog, kFilledListId)) {
            const bool box = DialogDriver::ClassName(list) == "ListBox";
            for (const char* item : {"One", "Two"})
                SendMessageA(list, box ? LB_ADDSTRING : CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        }
        return TRUE;
    }
    if (message == WM_DESTROY) {
        if (HWND control = GetDlgItem(dialog, kStoodInId)) RemovePropA(control, kStandIn);
        return FALSE;
    }
    if (message == WM_COMMAND && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wparam));
        return TRUE;
    }
    return FALSE;
}

struct LayoutCase {
    const char* name;
    DWORD exStyle;
    std::vector<ControlSpec> controls;
    std::vector<std::vector<std::string>> faults;  // what each fault names, in order
};

constexpr DWORD kNoWrap = SS_LEFTNOWORDWRAP;
constexpr DWORD kPickList = CBS_DROPDOWNLIST | WS_VSCROLL;
constexpr const wchar_t* kLongValue = L"A value far too long for its narrow edit";

// The dialog is 200 by 90 dialog units.
const LayoutCase kLayoutCases[] = {
    {"clean", 0,
     {{IDOK, L"Button", L"OK", BS_DEFPUSHBUTTON, 140, 70, 50, 14},
      {300, L"Button", L"Options", BS_GROUPBOX, 10, 10, 120, 40},
      {301, L"Button", L"Check", BS_AUTOCHECKBOX, 20, 25, 60, 10},
      {302, L"Static", L"A label that wraps over lines", SS_LEFT, 140, 10, 55, 55},
      {303, L"Static", L"", SS_ETCHEDFRAME, 10, 55, 120, 30},
      {304, L"Button", L"Framed", BS_PUSHBUTTON, 20, 62, 50, 14},
      {305, L"Button", L"Hidden far away", BS_PUSHBUTTON, 210, 100, 50, 14, false},
      {kStoodInId, L"Static", L"", SS_LEFT, 80, 62, 40, 14}},
     {}},
    {"overlap", 0,
     {{200, L"Button", L"One", BS_PUSHBUTTON, 10, 10, 50, 14}, {201, L"Button", L"Two", BS_PUSHBUTTON, 40, 15, 50, 14}},
     {{"Button 200 \"One\"", "overlaps", "Button 201 \"Two\""}}},
    {"group box that does not hold", 0,
     {{300, L"Button", L"Group", BS_GROUPBOX, 10, 10, 60, 40}, {301, L"Button", L"Out", BS_PUSHBUTTON, 50, 20, 50, 14}},
     {{"Button 300 \"Group\"", "overlaps", "Button 301 \"Out\""}}},
    {"outside", 0, {{400, L"Button", L"Far", BS_PUSHBUTTON, 170, 10, 50, 14}}, {{"Button 400 \"Far\"", "outside"}}},
    // Wholly outside: below, right of, or (right to left) left of the dialog,
    // or moved out of sight without a stand-in.
    {"below", 0, {{401, L"Button", L"Low", BS_PUSHBUTTON, 10, 95, 50, 14}}, {{"Button 401 \"Low\"", "outside"}}},
    {"right of", 0, {{402, L"Button", L"Right", BS_PUSHBUTTON, 205, 10, 50, 14}}, {{"Button 402 \"Right\"", "outside"}}},
    {"off right to left", WS_EX_LAYOUTRTL,
     {{403, L"Button", L"Off", BS_PUSHBUTTON, 205, 10, 50, 14}},
     {{"Button 403 \"Off\"", "outside"}}},
    {"moved out of sight", 0,
     {{kMovedAwayId, L"Button", L"", BS_PUSHBUTTON, 10, 10, 50, 14}},
     {{"Button 602 \"\" [-1000,-1000 10x10]", "outside"}}},
    // Only a group box, a frame or a tab holds.
    {"clipping siblings does not hold", 0,
     {{300, L"Edit", L"", WS_CLIPSIBLINGS | WS_BORDER, 10, 10, 120, 50},
      {301, L"Button", L"In", BS_PUSHBUTTON, 20, 20, 50, 14}},
     {{"Edit 300", "overlaps", "Button 301 \"In\""}}},
    {"filled rectangle does not hold", 0,
     {{300, L"Static", L"", SS_GRAYRECT, 10, 10, 120, 50}, {301, L"Button", L"In", BS_PUSHBUTTON, 20, 20, 50, 14}},
     {{"Static 300", "overlaps", "Button 301 \"In\""}}},
    // The title of a group box, left to right and mirrored.
    {"group title covered", 0,
     {{300, L"Button", L"Options", BS_GROUPBOX, 10, 10, 120, 40},
      {301, L"Button", L"Check", BS_AUTOCHECKBOX, 14, 10, 60, 10}},
     {{"Button 301 \"Check\"", "covers the title of", "Button 300 \"Options\""}}},
    {"group title covered right to left", WS_EX_LAYOUTRTL,
     {{300, L"Button", L"Options", BS_GROUPBOX, 10, 10, 120, 40},
      {301, L"Button", L"Check", BS_AUTOCHECKBOX, 14, 10, 60, 10}},
     {{"Button 301 \"Check\"", "covers the title of", "Button 300 \"Options\""}}},
    {"group title clear right to left", WS_EX_LAYOUTRTL,
     {{300, L"Button", L"Options", BS_GROUPBOX, 10, 10, 120, 40},
      {301, L"Button", L"Check", BS_AUTOCHECKBOX, 66, 10, 60, 10}},
     {}},
    {"texts cut off", 0,
     {{500, L"Static", L"A rather long label that does not fit", kNoWrap, 10, 10, 40, 10},
      {501, L"Button", L"Log settings...", BS_PUSHBUTTON, 10, 30, 20, 14},
      {502, L"Button", L"Check", BS_AUTOCHECKBOX, 10, 50, 20, 10},
      {503, L"Static", L"word word word word", SS_LEFT, 100, 10, 30, 8}},
     {{"text of Static 500"}, {"text of Button 501"}, {"text of Button 502"}, {"text of Static 503"}}},
    {"grandchild", 0,
     {{kPanelId, L"Static", L"", SS_LEFT, 150, 40, 50, 30}},
     {{"Button 601 \"Deep\"", "outside"}, {"Button 601 \"Deep\"", "cut off by its parent", "Static 600"}}},
    // Inside the dialog but past its parent's edge: the part beyond it is not seen.
    {"cut off by its parent", 0,
     {{kPanelId, L"Static", L"", SS_LEFT, 10, 10, 50, 30}},
     {{"Button 601 \"Deep\"", "cut off by its parent", "Static 600"}}},
    {"no size", 0,
     {{700, L"Button", L"Flat", BS_PUSHBUTTON, 10, 10, 50, 0}, {701, L"Static", L"", SS_ETCHEDFRAME, 10, 30, 0, 20}},
     {{"Button 700 \"Flat\"", "has no size"}, {"Static 701", "has no size"}}},
    // A list to pick from with nothing in it; disabled, or taking a typed
    // value, or filled, it is not a fault.
    {"empty lists", 0,
     {{710, L"ComboBox", L"", kPickList, 10, 10, 80, 60},
      {711, L"ListBox", L"", WS_BORDER, 100, 10, 80, 30},
      {712, L"ComboBox", L"", kPickList | WS_DISABLED, 10, 45, 80, 60},
      {713, L"ComboBox", L"", CBS_DROPDOWN, 10, 65, 80, 60},
      {kFilledListId, L"ComboBox", L"", kPickList, 100, 65, 80, 60}},
     {{"ComboBox 710", "empty list"}, {"ListBox 711", "empty list"}}},
    {"filled list box", 0, {{kFilledListId, L"ListBox", L"", WS_BORDER, 10, 10, 80, 30}}, {}},
    // An edit's value cut off: across one line, below the lines a multi-line
    // edit wraps into; not along a scroll bar, nor where it fits.
    {"edit values cut off", 0,
     {{720, L"Edit", kLongValue, ES_AUTOHSCROLL | WS_BORDER, 10, 10, 40, 12},
      {721, L"Edit", kLongValue, ES_MULTILINE | WS_BORDER, 60, 10, 40, 12},
      {722, L"Edit", kLongValue, ES_MULTILINE | WS_VSCROLL | WS_BORDER, 110, 10, 60, 20},
      {723, L"Edit", L"Fits", ES_AUTOHSCROLL | WS_BORDER, 10, 40, 60, 12}},
     {{"value of Edit 720"}, {"value of Edit 721"}}},
    // A label cut with an ellipsis is cut all the same; one that fits is not.
    {"ellipsis", 0,
     {{730, L"Static", L"A rather long label that does not fit", SS_LEFT | SS_ENDELLIPSIS, 10, 10, 40, 10},
      {731, L"Static", L"C:\\A folder\\and a long path\\file.txt", SS_LEFT | SS_PATHELLIPSIS, 10, 25, 40, 10},
      {732, L"Static", L"Fits", SS_LEFT | SS_ENDELLIPSIS, 10, 40, 60, 10}},
     {{"text of Static 730", "cut with an ellipsis"}, {"text of Static 731", "cut with an ellipsis"}}},
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class LayoutCheckTest : public DialogDriverTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutCheckTest, NamesEachFault) {
    const LayoutCase& c = GetParam();
    std::vector<std::string> faults;
    DialogDriver driver;
    driver.Drive(
        [&] {
            MemoryTemplate memory(L"Layout case", c.exStyle, c.controls);
            DialogBoxIndirectParamW(GetModuleHandleW(nullptr), memory.get(), nullptr, LayoutProc, 0);
        },
        [&](DialogDriver& d) {
            HWND dialog = d.WaitWindow("Layout case", "#32770");
            if (!dialog) return;
            faults = orvtest::LayoutFaults(dialog);
            d.CloseAll();
        });
    ASSERT_EQ(faults.size(), c.faults.size()) << ::testing::PrintToString(faults);
    for (size_t i = 0; i < faults.size(); ++i) {
        EXPECT_EQ(faults[i].rfind("dialog \"Layout case\": ", 0), 0u) << faults[i];
        for (const std::string& part : c.faults[i]) EXPECT_NE(faults[i].find(part), std::string::npos) << faults[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LayoutCheckTest, ::testing::ValuesIn(kLayoutCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p) name += isalnum(*p) ? *p : '_';
                             return name;
                         });

// Right to left, the controls' rectangles are read where the user sees them:
// a control placed 10 units from the left edge lies 10 units from the right.
TEST_F(DialogDriverTest, LayoutIsReadMirroredRightToLeft) {
    std::vector<std::string> faults;
    std::string expected;
    DialogDriver driver;
    const std::vector<ControlSpec> controls = {{200, L"Button", L"One", BS_PUSHBUTTON, 10, 10, 50, 14},
                                               {201, L"Button", L"Two", BS_PUSHBUTTON, 40, 15, 50, 14}};
    driver.Drive(
        [&] {
            MemoryTemplate memory(L"Layout case", WS_EX_LAYOUTRTL, controls);
            DialogBoxIndirectParamW(GetModuleHandleW(nullptr), memory.get(), nullptr, LayoutProc, 0);
        },
        [&](DialogDriver& d) {
            HWND dialog = d.WaitWindow("Layout case", "#32770");
            if (!dialog) return;
            RECT one{10, 10, 60, 24};
            MapDialogRect(dialog, &one);
            RECT client{};
            GetClientRect(dialog, &client);
            expected = "Button 200 \"One\" [" + std::to_string(client.right - one.right) + "," +
                       std::to_string(one.top) + " " + std::to_string(one.right - one.left) + "x" +
                       std::to_string(one.bottom - one.top) + "] overlaps";
            faults = orvtest::LayoutFaults(dialog);
            d.CloseAll();
        });
    ASSERT_EQ(faults.size(), 1u) << ::testing::PrintToString(faults);
    EXPECT_NE(faults[0].find(expected), std::string::npos) << faults[0] << "\nexpected " << expected;
}

}  // namespace
