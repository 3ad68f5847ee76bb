/*
 * Registers a window class whose windows draw one centred line of text, and unregisters it through
 * the block that registration returned. The font travels as a window property: WM_SETFONT stores
 * it, WM_PAINT selects it and WM_NCDESTROY removes it.
 */
#include "CertifiedWindow.h"

#include <new>

namespace orv::pxn {

namespace {
struct RegistrationBlock {
    HINSTANCE instance;
    ATOM certified;
};

constexpr const char* kCertifiedText = "ISIS Certified";

LRESULT CALLBACK CertifiedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETFONT:
        SetPropA(window, "font", reinterpret_cast<HANDLE>(wParam));
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT rect;
        GetClientRect(window, &rect);
        HGDIOBJ old = nullptr;
        if (HANDLE font = GetPropA(window, "font")) old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        DrawTextA(dc, kCertifiedText, -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        // The earlier font goes back before EndPaint; without a stored font nothing was selected
        // and this is skipped.
        if (old) SelectObject(dc, old);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_NCDESTROY: RemovePropA(window, "font"); break;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
}  // namespace

void* RegisterCertifiedClasses(HINSTANCE instance) {
    auto* block = new (std::nothrow) RegistrationBlock{instance, 0};
    if (!block) return nullptr;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = CertifiedProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kCertifiedClass;
    block->certified = RegisterClassA(&wc);
    // A class that already exists counts as success, but the block then keeps atom 0, so
    // FreeCertifiedClasses leaves that class registered.
    if (!block->certified && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        delete block;
        return nullptr;
    }
    return block;
}

void FreeCertifiedClasses(void* block) {
    auto* b = static_cast<RegistrationBlock*>(block);
    if (!b) return;
    if (b->certified) UnregisterClassA(kCertifiedClass, b->instance);
    delete b;
}

}  // namespace orv::pxn
