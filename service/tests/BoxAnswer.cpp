/*
 * Finds a message box by its title, reads its text and presses a button to close it.
 */
#include "BoxAnswer.h"

namespace herontest {

std::string AnswerBox(orvtest::DialogDriver& d, const char* title, int id, const char* screenshot) {
    HWND box = d.WaitWindow(title);
    if (!box) return "";
    std::string text;
    // The last non-empty static wins, which passes over labels without text.
    for (int n = 0; HWND label = orvtest::DialogDriver::ChildOfClass(box, "Static", n); ++n)
        if (!orvtest::DialogDriver::Text(label).empty()) text = orvtest::DialogDriver::Text(label);
    if (screenshot) d.Screenshot(box, screenshot);
    HWND button = id ? GetDlgItem(box, id) : orvtest::DialogDriver::ChildOfClass(box, "Button");
    // Posted, so this thread does not wait inside the click.
    if (button) PostMessageA(button, BM_CLICK, 0, 0);
    d.WaitGone(box);
    return text;
}

}  // namespace herontest
