// Reads a dialog's layout as a user sees it: every visible control, children's
// children included, has a size and lies inside the dialog's client area (one
// wholly outside it, below, right of or off a right-to-left dialog, counts as
// well) and inside its parent's, when its parent is another control; no two
// visible controls overlap unless one holds the other, and what holds is a
// group box, a frame (a static frame, the area preview's container) or a tab
// control, never a filled rectangle or a control only because it clips its
// siblings; nothing a group box holds covers its title; the text of a static
// (one that would cut it with an ellipsis too), button, check box or group
// box fits its control, and an edit's value its formatting rectangle, in the
// control's own font, measured with the control's own DC; a list a user can
// only pick from (a list box, a drop-down list) that is enabled holds
// something to pick. A dialog in its right-to-left form is read the same way
// (rectangles are compared on the screen).
// Not read: a hidden control, a picture static without a picture, and the
// area dialog's kit scroll control that the driver moved out of sight under
// the trackbar standing in for it; a text (a group box's title, an edit's
// value) is measured only where this process knows the control's font (its
// own windows, a font set with WM_SETFONT), and an edit's value not along a
// scroll bar of the edit.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace orvtest {

// One control as the check reads it: its rectangle in the dialog's client
// coordinates (left < right also when the dialog is mirrored).
struct LaidControl {
    HWND window = nullptr;
    int id = 0;
    std::string className;
    std::string text;
    RECT place{};
};

// What is wrong with `dialog`'s layout, one line a fault; empty when nothing is.
// Each line names the dialog, the control or controls and their rectangles.
std::vector<std::string> LayoutFaults(HWND dialog);

// "Button 1001 \"OK\" [10,20 85x23]"
std::string Describe(const LaidControl& control);

}  // namespace orvtest
