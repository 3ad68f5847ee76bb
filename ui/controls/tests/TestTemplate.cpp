/*
 * Builds a dialog template in memory, so that tests need no resource script. The chained calls
 * only collect items; get() then writes the header and the items as 16-bit words in the order
 * Windows reads them. The returned pointer refers to the object's own buffer, so it holds until
 * the next get() or the end of the object.
 */
#include "TestTemplate.h"

#include <commctrl.h>

namespace orvtest {

namespace {

// Predefined window class atoms, written after 0xFFFF in place of a class name.
constexpr WORD kButtonAtom = 0x0080;
constexpr WORD kStaticAtom = 0x0082;
constexpr WORD kComboBoxAtom = 0x0085;

std::wstring Wide(const char* text) {
    std::wstring wide;
    // Going through unsigned char keeps bytes above 0x7F from being sign-extended: 0xE9 becomes
    // 0x00E9, not 0xFFE9.
    for (const char* c = text; *c; ++c) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
    return wide;
}

void PutText(std::vector<WORD>& words, const std::wstring& text) {
    for (wchar_t c : text) words.push_back(static_cast<WORD>(c));
    // The terminator is written even for an empty text, which thus takes one zero word.
    words.push_back(0);
}

void PutDword(std::vector<WORD>& words, DWORD value) {
    words.push_back(LOWORD(value));
    words.push_back(HIWORD(value));
}

void AlignToDword(std::vector<WORD>& words) {
    // An odd count of words ends between two DWORD boundaries: 15 words are 30 bytes, and one more
    // makes 32.
    if (words.size() % 2) words.push_back(0);
}

}  // namespace

TestTemplate::TestTemplate(const char* caption, short width, short height)
    : m_caption(Wide(caption)), m_width(width), m_height(height) {}

TestTemplate& TestTemplate::Add(const Item& item) {
    m_items.push_back(item);
    return *this;
}

TestTemplate& TestTemplate::ComboBox(int id, short x, short y) {
    // For a drop-down list the height of 100 includes the opened list, not just the closed box.
    return Add({WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, x, y, 120, 100,
                static_cast<WORD>(id), L"", kComboBoxAtom, L""});
}

TestTemplate& TestTemplate::CheckBox(int id, short x, short y, const char* text) {
    return Add({WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, x, y, 120, 12, static_cast<WORD>(id), L"",
                kButtonAtom, Wide(text)});
}

TestTemplate& TestTemplate::Slider(int id, short x, short y) {
    // The trackbar has no atom and is named by its class, which the common controls must have
    // registered before the dialog is created.
    return Add({WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBS_HORZ | TBS_AUTOTICKS, x, y, 120, 16,
                static_cast<WORD>(id), L"msctls_trackbar32", 0, L""});
}

TestTemplate& TestTemplate::Label(int id, short x, short y, const char* text) {
    return Add({WS_CHILD | WS_VISIBLE | SS_LEFT, x, y, 40, 10, static_cast<WORD>(id), L"", kStaticAtom, Wide(text)});
}

TestTemplate& TestTemplate::Button(int id, short x, short y, const char* text) {
    return Add({WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, x, y, 60, 14, static_cast<WORD>(id), L"",
                kButtonAtom, Wide(text)});
}

const DLGTEMPLATE* TestTemplate::get() {
    m_words.clear();
    // DS_SETFONT promises a point size and a typeface after the caption; both are written below
    // and must stay while the flag does.
    PutDword(m_words, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME);
    PutDword(m_words, 0);  // extended style
    // Windows reads exactly this many items, so the count has to match the loop below.
    m_words.push_back(static_cast<WORD>(m_items.size()));
    m_words.push_back(10);
    m_words.push_back(10);
    m_words.push_back(static_cast<WORD>(m_width));
    m_words.push_back(static_cast<WORD>(m_height));
    m_words.push_back(0);  // no menu
    m_words.push_back(0);  // the dialog class
    PutText(m_words, m_caption);
    m_words.push_back(8);
    PutText(m_words, L"MS Shell Dlg");
    for (const Item& item : m_items) {
        // Each item must begin on a DWORD boundary, and the texts before it can end on an odd
        // word.
        AlignToDword(m_words);
        PutDword(m_words, item.style);
        PutDword(m_words, 0);
        m_words.push_back(static_cast<WORD>(item.x));
        m_words.push_back(static_cast<WORD>(item.y));
        m_words.push_back(static_cast<WORD>(item.cx));
        m_words.push_back(static_cast<WORD>(item.cy));
        m_words.push_back(item.id);
        // An empty class name selects the atom form, two words; otherwise the name is written as
        // text.
        if (item.className.empty()) {
            m_words.push_back(0xFFFF);
            m_words.push_back(item.atom);
        } else {
            PutText(m_words, item.className);
        }
        PutText(m_words, item.text);
        m_words.push_back(0);  // no creation data
    }
    return reinterpret_cast<const DLGTEMPLATE*>(m_words.data());
}

}  // namespace orvtest
