// Small value types of the message handlers.
#pragma once

#include <windows.h>

namespace mfc {

// A point in a window's client area, as the mouse messages carry it.
struct CPoint : POINT {
    CPoint() : POINT{0, 0} {}
    CPoint(int px, int py) : POINT{px, py} {}
    // The signed coordinates packed in a mouse message's lParam.
    static CPoint FromLParam(LPARAM lParam) {
        return CPoint(short(LOWORD(DWORD(lParam))), short(HIWORD(DWORD(lParam))));
    }
    bool operator==(const CPoint& other) const { return x == other.x && y == other.y; }
};

}  // namespace mfc
