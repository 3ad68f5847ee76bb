// An in-memory dialog template for the doubles' real dialogs: a caption and
// a row of push buttons.
#pragma once

#include <windows.h>

#include <cstring>
#include <initializer_list>
#include <utility>

namespace orvtest {

// Builds a DLGTEMPLATE in m_bytes with m_used as the write position. The constructor appends each
// part in the order Windows parses them: header, menu, class, caption, font, then one item per
// button. Get returns a pointer into the object itself, so the object must outlive any use of the
// template.
class CDialogTemplate {
public:
    CDialogTemplate(const wchar_t* caption, std::initializer_list<std::pair<WORD, const wchar_t*>> buttons) {
        auto* dialog = reinterpret_cast<DLGTEMPLATE*>(Align());
        dialog->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | WS_VISIBLE;
        dialog->cdit = static_cast<WORD>(buttons.size());
        // Each button takes 70 dialog units, 60 wide plus a gap of 10. Two buttons give 160: they
        // span 10 to 70 and 80 to 140.
        dialog->cx = static_cast<short>(20 + 70 * buttons.size());
        dialog->cy = 60;
        m_used += sizeof(DLGTEMPLATE);
        Word(0);  // no menu
        Word(0);  // the dialog class
        Text(caption);
        // DS_SETFONT makes Windows expect a point size and a face name right after the caption.
        Word(8);
        Text(L"MS Shell Dlg");
        short x = 10;
        for (const auto& button : buttons) {
            Item(button.first, button.second, x);
            x = static_cast<short>(x + 70);
        }
    }
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_bytes); }

private:
    BYTE* Align() {
        // Rounds up to a multiple of 4, so 46 becomes 48. Item templates must start on a DWORD
        // boundary, and the offset gives one because m_bytes is itself aligned.
        m_used = (m_used + 3) & ~size_t{3};
        return m_bytes + m_used;
    }
    void Word(WORD value) {
        std::memcpy(m_bytes + m_used, &value, sizeof value);
        m_used += sizeof value;
    }
    void Text(const wchar_t* text) {
        // Tests after writing so that the terminating zero is stored too; an empty text still
        // takes one word.
        do {
            Word(static_cast<WORD>(*text));
        } while (*text++);
    }
    void Item(WORD id, const wchar_t* text, short x) {
        auto* item = reinterpret_cast<DLGITEMTEMPLATE*>(Align());
        item->style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
        item->x = x;
        item->y = 35;
        item->cx = 60;
        item->cy = 14;
        item->id = id;
        m_used += sizeof(DLGITEMTEMPLATE);
        // 0xFFFF says that the next word is a predefined class atom and not the start of a class
        // name.
        Word(0xFFFF);
        Word(0x0080);  // button
        Text(text);
        // No creation data follows.
        Word(0);
    }

    alignas(4) BYTE m_bytes[1024] = {};
    size_t m_used = 0;
};

}  // namespace orvtest
