#include "LayoutCheck.h"

#include <commctrl.h>

#include <algorithm>

#include "DialogDriver.h"

namespace orvtest {

namespace {

// Room the controls' own drawing takes beside their text, in pixels: a push
// button's edge and focus frame on each side (above and below only its edge),
// a check box's square and the gap after it, and where a group box starts its title.
constexpr int kButtonEdge = 3;
constexpr int kButtonEdgeAbove = 2;
constexpr int kCheckMark = 13 + 4;
constexpr int kGroupTitleInset = 7;

BOOL CALLBACK CollectChild(HWND child, LPARAM param) {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(child);
    return TRUE;
}

// `window`'s rectangle on the screen, left < right also under a mirrored parent.
RECT ScreenRect(HWND window, bool client) {
    RECT rect{};
    if (client) {
        GetClientRect(window, &rect);
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    } else {
        GetWindowRect(window, &rect);
    }
    if (rect.left > rect.right) std::swap(rect.left, rect.right);
    return rect;
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool IsClass(const LaidControl& control, const char* name) { return _stricmp(control.className.c_str(), name) == 0; }

LONG Style(HWND window) { return GetWindowLongA(window, GWL_STYLE); }

// Window classes of frames the check cannot tell by their style: the scan
// area dialog's preview container (UI.dll) lies under its picture and rulers,
// draws only the dialog's face and clips them out of its painting.
const char* const kFrameClasses[] = {"CPLTPrescanContainerControl"};

// What may hold other controls: a group box, a frame (a static frame, or a
// frame of a class above) or a tab control. A filled rectangle covers what
// lies on it, and a control that clips its siblings out of its painting may
// still hide them: neither holds.
bool Holds(const LaidControl& control) {
    if (IsClass(control, "Button")) return (Style(control.window) & BS_TYPEMASK) == BS_GROUPBOX;
    if (IsClass(control, "Static")) {
        const LONG type = Style(control.window) & SS_TYPEMASK;
        return (type >= SS_BLACKFRAME && type <= SS_WHITEFRAME) || type == SS_ETCHEDFRAME;
    }
    for (const char* frame : kFrameClasses)
        if (IsClass(control, frame)) return true;
    return IsClass(control, WC_TABCONTROLA);
}

bool IsGroupBox(const LaidControl& control) {
    return IsClass(control, "Button") && (Style(control.window) & BS_TYPEMASK) == BS_GROUPBOX;
}

// A control the area dialog's trackbar stands in for, or a child of one, that
// lies wholly outside the client area: the driver's hooks move such a control
// out of sight ("SliderWindows" names the trackbar that took its place).
bool OutOfSightUnderStandIn(HWND window, HWND dialog, const RECT& client) {
    for (HWND up = window; up && up != dialog; up = GetParent(up)) {
        if (!GetPropA(up, "SliderWindows")) continue;
        RECT place = ScreenRect(up, false), seen{};
        return !IntersectRect(&seen, &place, &client);
    }
    return false;
}

bool IsAncestor(HWND ancestor, HWND window) {
    for (HWND up = GetParent(window); up; up = GetParent(up))
        if (up == ancestor) return true;
    return false;
}

// The font `window` draws its text with, when this process can select it: a
// control without a font of its own (WM_GETFONT 0, as the system's message
// boxes' texts) draws with one the check cannot know, and another process's
// font handle means nothing here. Null then: the text is not measured.
HFONT KnownFont(HWND window) {
    DWORD_PTR font = 0;
    if (!SendMessageTimeoutA(window, WM_GETFONT, 0, 0, SMTO_ABORTIFHUNG, kDialogWaitMs, &font)) return nullptr;
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != GetCurrentProcessId()) return nullptr;
    HFONT handle = reinterpret_cast<HFONT>(font);
    return handle && GetObjectType(handle) == OBJ_FONT ? handle : nullptr;
}

// What the text needs, drawn in `font` as the control draws it, within `width` when it wraps.
SIZE TextNeeds(HWND window, HFONT font, const std::string& text, UINT format, int width) {
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, font);
    RECT rect{0, 0, std::max(width, 1), 0};
    DrawTextA(dc, text.c_str(), -1, &rect, format | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

// An icon or picture static without a picture draws nothing (the system's
// message boxes keep theirs where a box has no icon).
bool DrawsNothing(const LaidControl& control) {
    if (!IsClass(control, "Static")) return false;
    const LONG type = Style(control.window) & SS_TYPEMASK;
    if (type != SS_ICON && type != SS_BITMAP && type != SS_ENHMETAFILE) return false;
    DWORD_PTR image = 0;
    const UINT kind = type == SS_ICON ? IMAGE_ICON : (type == SS_BITMAP ? IMAGE_BITMAP : IMAGE_ENHMETAFILE);
    SendMessageTimeoutA(control.window, STM_GETIMAGE, kind, 0, SMTO_ABORTIFHUNG, kDialogWaitMs, &image);
    return image == 0;
}

struct Room {
    int width = 0, height = 0;  // what the control gives its text
    UINT format = 0;            // how it draws it
    bool wraps = false;
    bool ellipsis = false;      // a static that cuts what does not fit with "..."
};

// The room a control gives its text; false for a control whose text is not checked.
bool TextRoom(const LaidControl& control, Room& room) {
    RECT client{};
    GetClientRect(control.window, &client);
    room.width = client.right;
    room.height = client.bottom;
    const LONG style = Style(control.window);
    if (IsClass(control, "Static")) {
        const LONG type = style & SS_TYPEMASK;
        room.format = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
        // With an ellipsis the text keeps to one line and what does not fit is
        // cut: the user reads "...", so it must fit as any other.
        room.ellipsis = (style & SS_ELLIPSISMASK) != 0 && type != SS_SIMPLE;
        if (room.ellipsis) {
            room.format |= DT_SINGLELINE | DT_EXPANDTABS;
            return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_LEFTNOWORDWRAP;
        }
        if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT) {
            room.format |= DT_WORDBREAK | DT_EXPANDTABS;
            room.wraps = true;
            return true;
        }
        room.format |= DT_SINGLELINE;
        return type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP;
    }
    if (!IsClass(control, "Button")) return false;
    room.wraps = (style & BS_MULTILINE) != 0;
    room.format = room.wraps ? DT_WORDBREAK : DT_SINGLELINE;
    switch (style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
        room.width -= 2 * kButtonEdge;
        room.height -= 2 * kButtonEdgeAbove;
        return true;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
    case BS_3STATE:
    case BS_AUTO3STATE:
        if (style & BS_PUSHLIKE) {
            room.width -= 2 * kButtonEdge;
            room.height -= 2 * kButtonEdgeAbove;
        } else {
            room.width -= kCheckMark;
        }
        return true;
    case BS_GROUPBOX:
        room.width -= 2 * kGroupTitleInset;
        room.format = DT_SINGLELINE;
        room.wraps = false;
        room.height = 1 << 16;  // the title sits on the frame: only its width counts
        return true;
    default:
        return false;  // owner-drawn and the like draw what they like
    }
}

// Where a group box draws its title, on the screen: after the frame's inset,
// as wide and high as the text in the box's font (at the right edge when the
// box is mirrored or right-aligned, in the middle when centred). False for a
// box without a title or whose font this process cannot measure.
bool GroupTitle(const LaidControl& box, const RECT& screen, RECT& title) {
    if (!IsGroupBox(box) || box.text.empty()) return false;
    HFONT font = KnownFont(box.window);
    if (!font) return false;
    const SIZE needs = TextNeeds(box.window, font, box.text, DT_SINGLELINE, 1 << 16);
    const LONG align = Style(box.window) & BS_CENTER;
    int left = screen.left + kGroupTitleInset;
    if (align == BS_CENTER) left = (screen.left + screen.right - needs.cx) / 2;
    else if (align == BS_RIGHT) left = screen.right - kGroupTitleInset - needs.cx;
    HDC dc = GetDC(box.window);
    const bool mirrored = (GetLayout(dc) & LAYOUT_RTL) != 0;
    ReleaseDC(box.window, dc);
    if (mirrored) left = screen.left + screen.right - left - needs.cx;
    // The title's face reaches a pixel past its text on either side.
    title = RECT{left - 1, screen.top, left + needs.cx + 1, screen.top + needs.cy};
    return true;
}

std::string Rect(const RECT& r) {
    return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) +
           "x" + std::to_string(r.bottom - r.top) + "]";
}

std::string Needs(const SIZE& needs, int width, int height) {
    return " needs " + std::to_string(needs.cx) + "x" + std::to_string(needs.cy) + " and has " +
           std::to_string(std::max(width, 0)) + "x" + std::to_string(std::max(height, 0));
}

DWORD_PTR Ask(HWND window, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(window, message, wparam, lparam, SMTO_ABORTIFHUNG, kDialogWaitMs, &answer);
    return answer;
}

// A list a user can only pick from that offers nothing to pick: a list box,
// or a combo box without an edit of its own (one with an edit takes a typed
// value), visible and enabled, without items.
bool EmptyList(const LaidControl& control) {
    if (!IsWindowEnabled(control.window)) return false;
    if (IsClass(control, "ListBox")) return static_cast<int>(Ask(control.window, LB_GETCOUNT)) == 0;
    if (!IsClass(control, "ComboBox") || (Style(control.window) & 3) != CBS_DROPDOWNLIST) return false;
    return static_cast<int>(Ask(control.window, CB_GETCOUNT)) == 0;
}

// What an edit's value needs against the room its formatting rectangle gives:
// one line, or lines wrapped at its width (a multi-line edit without
// automatic horizontal scrolling); none checked along a scroll bar, which
// shows there is more. False for an edit whose value is not measured.
bool EditCutOff(const LaidControl& control, std::string& fault) {
    if (!IsClass(control, "Edit") || control.text.empty()) return false;
    HFONT font = KnownFont(control.window);
    if (!font) return false;
    const LONG style = Style(control.window);
    std::string shown = control.text;
    if (style & ES_PASSWORD) {
        const char mask = static_cast<char>(Ask(control.window, EM_GETPASSWORDCHAR));
        shown.assign(shown.size(), mask ? mask : '*');
    }
    RECT room{};
    Ask(control.window, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&room));  // this process's window: a pointer is fine
    const int width = room.right - room.left, height = room.bottom - room.top;
    const bool multiline = (style & ES_MULTILINE) != 0;
    const bool wraps = multiline && (style & (ES_AUTOHSCROLL | WS_HSCROLL)) == 0;
    const UINT format = DT_NOPREFIX | DT_EXPANDTABS | (multiline ? (wraps ? DT_WORDBREAK | DT_EDITCONTROL : 0) : DT_SINGLELINE);
    const SIZE needs = TextNeeds(control.window, font, shown, format, width);
    const bool acrossCut = needs.cx > width && !(style & WS_HSCROLL);
    const bool downCut = multiline && needs.cy > height && !(style & WS_VSCROLL);
    if (!acrossCut && !downCut) return false;
    fault = "the value of " + Describe(control) + Needs(needs, width, height);
    return true;
}

}  // namespace

std::string Describe(const LaidControl& control) {
    return control.className + " " + std::to_string(control.id) + " \"" + control.text + "\" " + Rect(control.place);
}

std::vector<std::string> LayoutFaults(HWND dialog) {
    std::vector<std::string> faults;
    const std::string name = "dialog \"" + DialogDriver::Text(dialog) + "\": ";
    const RECT client = ScreenRect(dialog, true);
    std::vector<HWND> children;
    EnumChildWindows(dialog, CollectChild, reinterpret_cast<LPARAM>(&children));
    std::vector<LaidControl> shown;
    std::vector<RECT> onScreen;
    for (HWND child : children) {
        if (!IsWindowVisible(child)) continue;
        LaidControl control;
        control.window = child;
        control.id = GetDlgCtrlID(child);
        control.className = DialogDriver::ClassName(child);
        control.text = DialogDriver::Text(child);
        const RECT screen = ScreenRect(child, false);
        control.place = screen;
        OffsetRect(&control.place, -client.left, -client.top);
        // Drawing nothing, or moved out of sight under a trackbar that stands in for it: not shown.
        // Any other visible control counts wherever it lies, also wholly outside the client area.
        if (DrawsNothing(control)) continue;
        if (OutOfSightUnderStandIn(child, dialog, client)) continue;
        if (screen.right <= screen.left || screen.bottom <= screen.top) {
            faults.push_back(name + Describe(control) + " has no size");
            continue;
        }
        if (!Inside(screen, client)) faults.push_back(name + Describe(control) + " lies outside the client area " +
                                                      Rect(RECT{0, 0, client.right - client.left,
                                                                client.bottom - client.top}));
        // Within a control of the dialog, a child is seen only in its parent's client area.
        HWND parent = GetParent(child);
        if (parent && parent != dialog && !Inside(screen, ScreenRect(parent, true))) {
            LaidControl holder;
            holder.window = parent;
            holder.id = GetDlgCtrlID(parent);
            holder.className = DialogDriver::ClassName(parent);
            holder.text = DialogDriver::Text(parent);
            holder.place = ScreenRect(parent, false);
            OffsetRect(&holder.place, -client.left, -client.top);
            faults.push_back(name + Describe(control) + " is cut off by its parent " + Describe(holder));
        }
        if (EmptyList(control)) faults.push_back(name + Describe(control) + " is an empty list, visible and enabled");
        std::string cut;
        if (EditCutOff(control, cut)) faults.push_back(name + cut);
        shown.push_back(control);
        onScreen.push_back(screen);
    }
    for (size_t a = 0; a < shown.size(); ++a) {
        for (size_t b = a + 1; b < shown.size(); ++b) {
            RECT common{};
            if (!IntersectRect(&common, &onScreen[a], &onScreen[b])) continue;
            if (IsAncestor(shown[a].window, shown[b].window) || IsAncestor(shown[b].window, shown[a].window)) continue;
            const bool aHoldsB = Holds(shown[a]) && Inside(onScreen[b], onScreen[a]);
            const bool bHoldsA = !aHoldsB && Holds(shown[b]) && Inside(onScreen[a], onScreen[b]);
            if (!aHoldsB && !bHoldsA) {
                faults.push_back(name + Describe(shown[a]) + " overlaps " + Describe(shown[b]));
                continue;
            }
            const size_t holder = aHoldsB ? a : b, held = aHoldsB ? b : a;
            RECT title{}, covered{};
            if (GroupTitle(shown[holder], onScreen[holder], title) && IntersectRect(&covered, &onScreen[held], &title))
                faults.push_back(name + Describe(shown[held]) + " covers the title of " + Describe(shown[holder]));
        }
    }
    for (const LaidControl& control : shown) {
        Room room;
        if (control.text.empty() || !TextRoom(control, room)) continue;
        HFONT font = KnownFont(control.window);
        if (!font) continue;
        const SIZE needs = TextNeeds(control.window, font, control.text, room.format, room.width);
        if (needs.cx > room.width || needs.cy > room.height)
            faults.push_back(name + "the text of " + Describe(control) + Needs(needs, room.width, room.height) +
                             (room.ellipsis ? ", cut with an ellipsis" : ""));
    }
    return faults;
}

}  // namespace orvtest
