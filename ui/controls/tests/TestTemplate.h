// Dialog templates built in memory for the controls' test dialogs: the items
// the controls bind to, without a resource file.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace orvtest {

class TestTemplate {
public:
    explicit TestTemplate(const char* caption, short width = 320, short height = 200);

    // A drop-down list without sorting, as the settings dialogs have them.
    TestTemplate& ComboBox(int id, short x, short y);
    TestTemplate& CheckBox(int id, short x, short y, const char* text);
    TestTemplate& Slider(int id, short x, short y);
    TestTemplate& Label(int id, short x, short y, const char* text);
    TestTemplate& Button(int id, short x, short y, const char* text);

    // The finished template (valid while the object lives and is not changed).
    const DLGTEMPLATE* get();

private:
    struct Item {
        DWORD style;
        short x, y, cx, cy;
        WORD id;
        std::wstring className;  // empty: `atom`
        WORD atom;
        std::wstring text;
    };
    TestTemplate& Add(const Item& item);

    std::wstring m_caption;
    short m_width, m_height;
    std::vector<Item> m_items;
    std::vector<WORD> m_words;
};

}  // namespace orvtest
