// The exported dialog hooks of PLT470.pxn: the kit calls them by name when its
// dialogs open and close; each hands the event to the core's IOrvUIHook. The
// area dialog's hook covers the kit's SDKHScroll controls with trackbars kept
// in step with their tags.
#include <windows.h>

#include <commctrl.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "InfoLog.h"
#include "SDKChoice.h"
#include "SDKDialog.h"
#include "SDKDriver.h"
#include "SDKTag.h"
#include "SourceName.h"
#include "orv/EntryGuard.h"
#include "orv/IsisErrors.h"

using orv::kit::SDKDriverBaseC;

namespace orv::pxn {

namespace {

using namespace isis;

// Window properties tie the parts together: kSliderWindows on a kit control holds its trackbar,
// kSliderPixel on the trackbar holds the control, and kOriginalProc on a subclassed window holds
// its earlier procedure.
constexpr const char* kSliderWindows = "SliderWindows";
constexpr const char* kSliderPixel = "SliderPixel";
constexpr const char* kOriginalProc = "SliderOriginalProc";
constexpr int kMostAutomaticTicks = 10;

// Re-entry guards of the control's and the dialog's procedures.
BYTE g_scrollGuard = 0;
BYTE g_dialogGuard = 0;

// The downcast holds because NewSDKDriver makes nothing but SDK_DRIVERC objects.
SDK_DRIVERC* Driver(SDKDriverBaseC* base) { return static_cast<SDK_DRIVERC*>(base); }

void LogAtLevel(int level, const char* format, HRESULT hr, const char* file, int line) {
    if (level >= kLogError) LogError(format, static_cast<unsigned>(hr), file, line);
    else LogTrace(format, static_cast<unsigned>(hr), file, line);
}

// A fresh hook: the core's IOrvUIHook asked for this call only.
template <typename Call>
LONG Fresh(SDKDriverBaseC* base, int level, Call call) {
    IISISCore* core = base ? Driver(base)->Core() : nullptr;
    if (!core) return 0;
    IOrvUIHook* hook = nullptr;
    // A successful QueryInterface adds a reference, given back after the call. With no driver,
    // core or hook the answer is 0.
    const HRESULT hr = core->QueryInterface(IID_IOrvUIHook, reinterpret_cast<void**>(&hook));
    if (FAILED(hr) || !hook) {
        LogAtLevel(level, "error 0x%x %s %d", hr, ORV_SOURCE_FILE, __LINE__);
        return 0;
    }
    const LONG result = call(hook);
    hook->Release();
    return result;
}

// A held hook: the one StartDriver kept. Without it nothing is called.
template <typename Call>
LONG Held(SDKDriverBaseC* base, Call call) {
    IOrvUIHook* hook = base ? Driver(base)->UIHook() : nullptr;
    return hook ? call(hook) : 0;
}

WNDPROC OriginalProc(HWND window) { return reinterpret_cast<WNDPROC>(GetPropA(window, kOriginalProc)); }

LRESULT CallOriginal(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // CallWindowProcA is needed because the value Windows returned for the old procedure may be a
    // handle and not a plain address. A window without the property, as during Subclass before
    // SetPropA, gets the default handling.
    if (WNDPROC original = OriginalProc(window)) return CallWindowProcA(original, window, message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

void Subclass(HWND window, WNDPROC proc) {
    // The saved procedure doubles as the mark of a subclassed window. Callers must test it first:
    // a second pass would save the new procedure as the original, and CallOriginal would then call
    // itself without end.
    const LONG_PTR previous = SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
    SetPropA(window, kOriginalProc, reinterpret_cast<HANDLE>(previous));
}

SDKDriverBaseC* KitDriverOf(HWND control) {
    auto* object = reinterpret_cast<kit::SDKControlC*>(GetWindowLongPtrA(control, GWLP_USERDATA));
    return object ? object->driver : nullptr;
}

struct ScrollRange {
    int32_t maximum, minimum, step;
};

// The control's tag's range; -4433 without a tag or on any failure.
ScrollRange GetScrollRange(HWND control) {
    kit::SDKTagBaseC* tag = kit::GetControlTag(control);
    if (!tag) throw static_cast<int>(kBadArgument);
    ScrollRange range{};
    try {
        std::unique_ptr<kit::SDKChoiceC> choices(tag->GetChoices());
        // The three high indices ask for the maximum, minimum and step instead of a list entry.
        // All three must answer, or the range counts as unreadable.
        if (!choices || !choices->GetLong(0xFFFE, &range.maximum) || !choices->GetLong(0xFFFF, &range.minimum) ||
            !choices->GetLong(0xFFFD, &range.step))
            throw static_cast<int>(kBadArgument);
    } catch (int) {
        throw static_cast<int>(kBadArgument);
    }
    return range;
}

// Copies range, ticks, page size and value from the control's tag to its trackbar. The trackbar
// must already be in kSliderWindows. GetScrollRange may throw out of here, so callers run this
// inside HandingFaults.
void SyncSlider(HWND control) {
    char title[64] = {};
    GetWindowTextA(control, title, sizeof(title));
    double spacing = 0;
    bool fixed = false;
    // A number after the first comma of the window text fixes the tick spacing: "Contrast,25"
    // gives 25. With no comma, or no number above zero after it, the spacing is worked out from
    // the range.
    if (const char* comma = std::strchr(title, ',')) {
        const long number = std::strtol(comma + 1, nullptr, 10);
        if (number > 0) {
            spacing = static_cast<double>(number);
            fixed = true;
        }
    }
    HWND bar = static_cast<HWND>(GetPropA(control, kSliderWindows));
    HWND child = GetWindow(control, GW_CHILD);
    if (!child) return;
    const LONG childStyle = GetWindowLongA(child, GWL_STYLE);
    if (!(childStyle & TBS_TOP)) SetWindowLongA(bar, GWL_STYLE, childStyle | TBS_TOP);
    const ScrollRange range = GetScrollRange(control);
    const int positions = range.maximum - range.minimum + 1;
    // A range upside down has no positions: no ticks, and nothing to move.
    const bool usable = positions > 0;
    // At most ten parts, and no more than there are positions: 0 to 100 gives 101 / 10 = 10.1, and
    // 1 to 4 gives 4 / 4 = 1. The usable test also keeps a count of 0 out of the division.
    if (!fixed && usable) spacing = static_cast<double>(positions) / std::min(kMostAutomaticTicks, positions);
    SendMessageA(bar, TBM_SETRANGEMAX, FALSE, range.maximum);
    SendMessageA(bar, TBM_SETRANGEMIN, FALSE, range.minimum);
    // The page step equals the tick spacing with its fraction dropped: 10.1 moves by 10.
    SendMessageA(bar, TBM_SETPAGESIZE, 0, static_cast<LPARAM>(spacing));
    SendMessageA(bar, TBM_SETLINESIZE, 0, 1);
    SendMessageA(bar, TBM_CLEARTICS, FALSE, 0);
    EnableWindow(bar, usable);
    kit::SDKTagBaseC* tag = kit::GetControlTag(control);
    if (tag && tag->IsEnabled()) {
        // The first tick lies one spacing above the minimum: from 0 with 10.1, ticks fall at 10
        // and 20. The running sum stays a double, so the dropped fractions do not pile up.
        if (usable && spacing > 0)
            for (double at = range.minimum + spacing; at < range.minimum + positions; at += spacing)
                SendMessageA(bar, TBM_SETTIC, 0, static_cast<LPARAM>(at));
        const int32_t value = tag->GetLong(0);
        // The thumb first goes to an end of the range without a redraw, so the next message is a
        // real move even if it already stood at value. With 0 to 100, a value of 40 goes by way of
        // 100, and 100 by way of 0.
        SendMessageA(bar, TBM_SETPOS, FALSE, value == range.maximum ? range.minimum : range.maximum);
        SendMessageA(bar, TBM_SETPOS, TRUE, value);
    } else {
        // A disabled tag shows the minimum: its value is not read and no ticks are set.
        if (SendMessageA(child, TBM_GETPOS, 0, 0) != range.minimum) SendMessageA(bar, TBM_SETPOS, FALSE, range.maximum);
        SendMessageA(bar, TBM_SETPOS, TRUE, range.minimum);
    }
    InvalidateRect(bar, nullptr, FALSE);
    UpdateWindow(bar);
}

// A fault thrown inside a window procedure cannot unwind through the
// system's dispatch: it is logged and handed to the kit's dialog engine.
void HandFault(HWND control, int code, const char* where) {
    LogError("%s error %d", where, code);
    if (SDKDriverBaseC* driver = KitDriverOf(control)) driver->SetDialogFault(code);
}

// The work of a window procedure: an ISIS code thrown, no memory (-4500) or
// any other fault (-4433) is handed on as above.
template <typename Body>
void HandingFaults(HWND control, const char* where, Body body) {
    const int code = GuardedIsis(kBadArgument, [&] {
        body();
        return kOk;
    });
    if (code != kOk) HandFault(control, code, where);
}

LRESULT CALLBACK SliderChildProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
    // The original runs first, so the child has its new state before the trackbar is synced. Its
    // result is returned whatever the sync does.
    const LRESULT result = CallOriginal(child, message, wParam, lParam);
    HWND control = GetParent(child);
    HandingFaults(control, "SliderChildProc", [&] {
        if (message == WM_ENABLE) {
            SyncSlider(control);
            const ScrollRange range = GetScrollRange(control);
            // This message comes back into this procedure and syncs again. It ends there, because
            // SyncSlider only reads the child and sends its changes to the trackbar.
            SendMessageA(child, TBM_SETRANGE, TRUE, MAKELPARAM(range.minimum, range.maximum));
        } else if (message == TBM_SETPOS) {
            if (kit::SDKTagBaseC* tag = kit::GetControlTag(control))
                SendMessageA(static_cast<HWND>(GetPropA(control, kSliderWindows)), TBM_SETPOS, TRUE, tag->GetLong(0));
        } else if (message == TBM_SETRANGE) {
            SyncSlider(control);
        }
    });
    return result;
}

LRESULT CALLBACK ScrollControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CallOriginal(control, message, wParam, lParam);
    // The original has handled the scroll by now, so the trackbar follows the tag as it stands
    // afterwards. One flag serves all kit controls: while it is up, scrolls of the others skip
    // this step too.
    if (message == WM_HSCROLL && !g_scrollGuard) {
        if (kit::SDKTagBaseC* tag = kit::GetControlTag(control)) {
            g_scrollGuard = 1;
            HandingFaults(control, "ScrollControlProc", [&] {
                SendMessageA(static_cast<HWND>(GetPropA(control, kSliderWindows)), TBM_SETPOS, TRUE, tag->GetLong(0));
            });
            g_scrollGuard = 0;
        }
    }
    return result;
}

LRESULT CALLBACK DialogScrollProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CallOriginal(dialog, message, wParam, lParam);
    HWND from = reinterpret_cast<HWND>(lParam);
    // The trackbar is the dialog's child, so its scrolls arrive here with its handle in lParam. A
    // window's own scroll bar sends null there and is left to the original.
    if (message == WM_HSCROLL && from && !g_dialogGuard) {
        // Asked of the trackbar because wParam carries a position only for thumb moves, and only
        // 16 bits of it.
        const int32_t position = static_cast<int32_t>(SendMessageA(from, TBM_GETPOS, 0, 0));
        // A trackbar without the property was not made by AttachSlider: control and tag stay null
        // and nothing is written.
        HWND control = static_cast<HWND>(GetPropA(from, kSliderPixel));
        // Refreshing the dialog may scroll controls again; the guard keeps such a message from
        // writing the tag a second time. HandingFaults catches what the body throws, so the flag
        // is lowered again.
        g_dialogGuard = 1;
        kit::SDKTagBaseC* tag = control ? kit::GetControlTag(control) : nullptr;
        HandingFaults(control, "DialogScrollProc", [&] {
            if (tag && tag->IsEnabled()) {
                tag->SetLong(0, position);
                if (SDKDriverBaseC* driver = KitDriverOf(control)) driver->UpdateDialogControls(1);
            }
        });
        g_dialogGuard = 0;
    }
    return result;
}

// Puts a trackbar where the kit's control was and moves the control away. The property tests let
// it run again on the same dialog: subclassing and creation happen once, the sync each time.
void AttachSlider(HWND control) {
    HWND child = GetWindow(control, GW_CHILD);
    if (child && !GetPropA(child, kOriginalProc)) {
        Subclass(child, SliderChildProc);
        Subclass(control, ScrollControlProc);
    }
    HWND dialog = GetParent(control);
    RECT rect{};
    if (child) {
        GetWindowRect(child, &rect);
        // From screen to dialog coordinates, since the trackbar becomes the dialog's child. The
        // measuring must come before the control is moved away.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    }
    if (!GetPropA(control, kSliderWindows)) {
        HWND bar = CreateWindowExA(0, TRACKBAR_CLASSA, "", WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP, rect.left,
                                   rect.top, rect.right - rect.left, rect.bottom - rect.top, dialog, nullptr,
                                   reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE)), nullptr);
        SetPropA(control, kSliderWindows, bar);
        SetPropA(bar, kSliderPixel, control);
        // Placed right behind the control in the window order, which is also the tab order, so the
        // trackbar takes over its turn.
        SetWindowPos(bar, control, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    }
    SetWindowLongA(control, GWL_STYLE, GetWindowLongA(control, GWL_STYLE) & ~WS_TABSTOP);
    constexpr int kOutOfSight = -1000;
    // The control is moved and not destroyed, because it still receives the messages that the
    // procedures above pass on to the trackbar.
    MoveWindow(control, kOutOfSight, kOutOfSight, 10, 10, TRUE);
    if (!GetPropA(dialog, kOriginalProc)) Subclass(dialog, DialogScrollProc);
    SyncSlider(control);
}

// A fault in one control is handled here, and TRUE carries the enumeration on to the next.
// Trackbars have another class name and are passed over.
BOOL CALLBACK AttachEach(HWND child, LPARAM) {
    char name[32] = {};
    GetClassNameA(child, name, sizeof(name));
    if (std::strcmp(name, kit::kHScrollClass) == 0) HandingFaults(child, "AttachSliders", [&] { AttachSlider(child); });
    return TRUE;
}

BOOL AttachSliders(SDKDriverBaseC* driver, HWND dialog) {
    const BYTE previous = driver->m_bAttachSliders;
    driver->m_bAttachSliders = 1;
    const BOOL result = EnumChildWindows(dialog, AttachEach, 0);
    // Restored and not cleared, so a call made while the flag was already up leaves it up.
    driver->m_bAttachSliders = previous;
    return result;
}

// Trace lines of one hook: "<name> start" ... "<name> end".
class HookTrace {
public:
    explicit HookTrace(const char* name) : m_name(name) { LogTrace("%s start", m_name); }
    ~HookTrace() { LogTrace("%s end", m_name); }

private:
    // The text is not copied; the hooks pass string literals, which outlive the trace.
    const char* m_name;
};

}  // namespace

}  // namespace orv::pxn

using namespace orv::pxn;
using orv::IOrvUIHook;

#define ORV_HOOK extern "C" LONG __stdcall

ORV_HOOK ABOUTDIALOG_start(SDKDriverBaseC* driver, HWND dialog) {
    HookTrace trace("ABOUTDIALOG_start");
    Fresh(driver, orv::kLogError, [&](IOrvUIHook* hook) { return hook->AboutDialog(dialog); });
    return 0;
}
ORV_HOOK ABOUTDIALOG_exit(SDKDriverBaseC* driver, HWND dialog) {
    HookTrace trace("ABOUTDIALOG_exit()");
    // The second argument tells the two ways out apart: TRUE here, FALSE on cancel.
    return Fresh(driver, orv::kLogError, [&](IOrvUIHook* hook) { return hook->AboutDialog_end(dialog, TRUE); });
}
ORV_HOOK ABOUTDIALOG_exitcancel(SDKDriverBaseC* driver, HWND dialog) {
    HookTrace trace("ABOUTDIALOG_exitcancel()");
    return Fresh(driver, orv::kLogError, [&](IOrvUIHook* hook) { return hook->AboutDialog_end(dialog, FALSE); });
}
ORV_HOOK OrvSDKRunScannerUtility(SDKDriverBaseC* driver, HWND window) {
    return Fresh(driver, orv::kLogTrace, [&](IOrvUIHook* hook) { return hook->OrvInfoShowDialog(window); });
}
ORV_HOOK AREADIALOG_start(SDKDriverBaseC* driver, HWND dialog) {
    HookTrace trace("AREADIALOG_start()");
    const LONG result = Held(driver, [&](IOrvUIHook* hook) { return hook->AreaDialog_start(dialog); });
    if (!driver) return result;
    // The dialog's PageSizeUI starts from the current PageSize. A fault in the copy is only
    // logged, and the sliders are still attached.
    const int copied = orv::GuardedIsis(orv::isis::kBadArgument, [&] {
        orv::kit::SDKTagBaseC* pageSize = driver->FindTag(orv::isis::TAG_PAGESIZE);
        orv::kit::SDKTagBaseC* pageSizeUI = driver->FindTagByName("PageSizeUI");
        if (pageSize && pageSizeUI) pageSizeUI->SetAscii(pageSize->GetAscii().c_str());
        return orv::isis::kOk;
    });
    if (copied != orv::isis::kOk) orv::LogError("AREADIALOG_start() PageSizeUI error %d", copied);
    AttachSliders(driver, dialog);
    return result;
}
ORV_HOOK AREADIALOG_exit(SDKDriverBaseC* driver, HWND dialog) {
    HookTrace trace("AREADIALOG_exit()");
    return Held(driver, [&](IOrvUIHook* hook) { return hook->AreaDialog_ok(dialog); });
}
ORV_HOOK AREADIALOG_exitcancel(SDKDriverBaseC* driver, HWND dialog) {
    HookTrace trace("AREADIALOG_cancel()");
    return Held(driver, [&](IOrvUIHook* hook) { return hook->AreaDialog_cancel(dialog); });
}
ORV_HOOK OrvAreaHelpFunc(SDKDriverBaseC* driver, HWND window) {
    HookTrace trace("OrvAreaHelpFunc()");
    return Held(driver, [&](IOrvUIHook* hook) { return hook->AreaDialog_help(window); });
}
ORV_HOOK PAGESIZEDIALOG_start(SDKDriverBaseC* driver, HWND dialog) {
    HookTrace trace("PAGESIZEDIALOG_start()");
    return Held(driver, [&](IOrvUIHook* hook) { return hook->PageSizeDialog_start(dialog); });
}
ORV_HOOK PAGESIZEDIALOG_exit(SDKDriverBaseC* driver, HWND dialog) {
    return Held(driver, [&](IOrvUIHook* hook) { return hook->PageSizeDialog_ok(dialog); });
}
ORV_HOOK PAGESIZEDIALOG_exitcancel(SDKDriverBaseC* driver, HWND dialog) {
    return Held(driver, [&](IOrvUIHook* hook) { return hook->PageSizeDialog_cancel(dialog); });
}
ORV_HOOK CONFIGUREDIALOG_start(SDKDriverBaseC* driver, HWND dialog) {
    HookTrace trace("CONFIGUREDIALOG_start");
    return Fresh(driver, orv::kLogTrace, [&](IOrvUIHook* hook) { return hook->ConfigureDialog_start(dialog); });
}
// As on cancel, the core's answer is dropped and 0 returned; the start hook passes it on.
ORV_HOOK CONFIGUREDIALOG_exit(SDKDriverBaseC* driver, HWND dialog) {
    HookTrace trace("CONFIGUREDIALOG_exit");
    Fresh(driver, orv::kLogTrace, [&](IOrvUIHook* hook) { return hook->ConfigureDialog_ok(dialog); });
    return 0;
}
ORV_HOOK CONFIGUREDIALOG_exitcancel(SDKDriverBaseC* driver, HWND dialog) {
    HookTrace trace("CONFIGUREDIALOG_exitcancel");
    Fresh(driver, orv::kLogTrace, [&](IOrvUIHook* hook) { return hook->ConfigureDialog_cancel(dialog); });
    return 0;
}
