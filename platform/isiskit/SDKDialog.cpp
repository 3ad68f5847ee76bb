#include "SDKDialog.h"

#include "KitDialogs.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "SDKChoice.h"
#include "SDKDriverBaseC.h"
#include "SDKTag.h"
#include "orv/IsisErrors.h"

namespace orv::kit {

using namespace isis;

namespace {

using HookFn = LONG(__stdcall*)(SDKDriverBaseC* driver, HWND dialog);

constexpr const char* kCertifiedText = "ISIS Certified";
constexpr const char* kPageSizeTemplate = "PAGESIZEDIALOG";
constexpr UINT kCertifiedDialogId = 1300;

struct RegistrationBlock {
    HINSTANCE instance;
    ATOM hscroll;
    ATOM certified;
};

// One template control: its identifier and its text.
struct TemplateItem {
    int id;
    std::string text;
};

// An open dialog: the driver, the template's name and what its controls say.
struct OpenDialog {
    SDKDriverBaseC* driver;
    std::string name;
    std::vector<TemplateItem> items;
    std::vector<std::unique_ptr<SDKControlC>> controls;
};

// --- the template, read as the resource holds it (DLGTEMPLATEEX) ---

const WORD* SkipText(const WORD* at, std::string* text = nullptr) {
    if (*at == 0) return at + 1;
    if (*at == 0xFFFF) return at + 2;
    std::string out;
    while (*at) out += static_cast<char>(*at++ & 0xFF);
    if (text) *text = out;
    return at + 1;
}

const WORD* AlignDword(const WORD* at, const void* base) {
    const auto offset = reinterpret_cast<const BYTE*>(at) - static_cast<const BYTE*>(base);
    return offset % 4 ? at + 1 : at;
}

std::vector<TemplateItem> ReadTemplateItems(HINSTANCE module, const char* name) {
    std::vector<TemplateItem> items;
    HRSRC found = FindResourceA(module, name, MAKEINTRESOURCEA(5));  // RT_DIALOG
    if (!found) return items;
    const void* base = LockResource(LoadResource(module, found));
    const WORD* at = static_cast<const WORD*>(base);
    if (!at || at[0] != 1 || at[1] != 0xFFFF) return items;  // only extended templates
    const DWORD style = *reinterpret_cast<const DWORD*>(at + 6);
    const WORD count = at[8];
    at += 13;               // version, signature, help id, extended style, style, count, x, y, cx, cy
    at = SkipText(at);      // menu
    at = SkipText(at);      // class
    at = SkipText(at);      // caption
    if (style & (DS_SETFONT | DS_SHELLFONT)) at = SkipText(at + 3);  // size, weight, italic and charset, face
    for (WORD i = 0; i < count; ++i) {
        at = AlignDword(at, base);
        TemplateItem item;
        item.id = static_cast<int>(*reinterpret_cast<const DWORD*>(at + 10));
        at += 12;           // help id, extended style, style, x, y, cx, cy, id
        at = SkipText(at);  // class
        at = SkipText(at, &item.text);
        const WORD extra = *at++;
        at = reinterpret_cast<const WORD*>(reinterpret_cast<const BYTE*>(at) + extra);
        items.push_back(item);
    }
    return items;
}

std::string ClassOf(HWND window) {
    char name[32] = {};
    GetClassNameA(window, name, sizeof(name));
    return name;
}

std::string BeforeComma(const std::string& text) { return text.substr(0, text.find(',')); }

// --- the control-update pass ---

// The tick spacing an SDKHScroll control's text asks for after its tag's name
// ("Brightness,16"); 0 when it names none.
int TickSpacing(HWND control) {
    char text[64] = {};
    GetWindowTextA(control, text, sizeof text);
    const char* comma = std::strchr(text, ',');
    const int spacing = comma ? std::atoi(comma + 1) : 0;
    return spacing > 0 ? spacing : 0;
}

// A tick every `spacing` positions from the low end (the trackbar draws the
// ends itself), and a page that moves by one tick; without a spacing, only the ends.
void PlaceTicks(HWND bar, int32_t low, int32_t high, int spacing) {
    SendMessageA(bar, TBM_CLEARTICS, FALSE, 0);
    if (spacing <= 0) return;
    SendMessageA(bar, TBM_SETPAGESIZE, 0, spacing);
    for (int64_t at = static_cast<int64_t>(low) + spacing; at < high; at += spacing)
        SendMessageA(bar, TBM_SETTIC, 0, static_cast<LPARAM>(at));
}

void ShowTag(HWND control, SDKTagBaseC* tag) {
    const std::string cls = ClassOf(control);
    try {
        EnableWindow(control, tag->IsEnabled());
        if (_stricmp(cls.c_str(), "ComboBox") == 0) {
            std::unique_ptr<SDKChoiceC> choices(tag->GetChoices());
            SendMessageA(control, CB_RESETCONTENT, 0, 0);
            const int count = choices ? choices->Count() : 0;
            const std::string current = tag->Type() == isis::kTagTypeAscii ? tag->GetAscii() : std::string();
            const int32_t value = tag->Type() == isis::kTagTypeLong ? tag->GetLong(0) : 0;
            const Rational rational = tag->Type() == isis::kTagTypeRational ? tag->GetRational(0) : Rational{0, 1};
            constexpr int kMostChoicesShown = 256;
            for (int i = 0; i < count && i < kMostChoicesShown; ++i) {
                SendMessageA(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(tag->GetChoiceText(i)));
                bool selected = false;
                if (tag->Type() == isis::kTagTypeAscii) {
                    std::string text;
                    selected = choices->GetAscii(static_cast<uint16_t>(i), &text) && text == current;
                } else if (tag->Type() == isis::kTagTypeLong) {
                    int32_t v = 0;
                    selected = choices->GetLong(static_cast<uint16_t>(i), &v) && v == value;
                } else {
                    Rational r{};
                    selected = choices->GetRational(static_cast<uint16_t>(i), &r) &&
                               static_cast<int64_t>(r.numerator) * rational.denominator ==
                                   static_cast<int64_t>(rational.numerator) * r.denominator;
                }
                if (selected) SendMessageA(control, CB_SETCURSEL, i, 0);
            }
        } else if (_stricmp(cls.c_str(), "Button") == 0) {
            SendMessageA(control, BM_SETCHECK, tag->GetLong(0) ? BST_CHECKED : BST_UNCHECKED, 0);
        } else if (_stricmp(cls.c_str(), "Edit") == 0 || _stricmp(cls.c_str(), "Static") == 0) {
            const std::string text = tag->Type() == isis::kTagTypeAscii ? tag->GetAscii() : std::to_string(tag->GetLong(0));
            SetWindowTextA(control, text.c_str());
        } else if (cls == kHScrollClass) {
            HWND bar = GetWindow(control, GW_CHILD);
            std::unique_ptr<SDKChoiceC> choices(tag->GetChoices());
            int32_t low = 0, high = 0;
            if (bar && choices && choices->GetLong(0xFFFF, &low) && choices->GetLong(0xFFFE, &high)) {
                // Each end in 32 bits: TBM_SETRANGE's 16-bit halves would turn 65535 into -1.
                SendMessageA(bar, TBM_SETRANGEMIN, FALSE, low);
                SendMessageA(bar, TBM_SETRANGEMAX, TRUE, high);
                PlaceTicks(bar, low, high, TickSpacing(control));
                SendMessageA(bar, TBM_SETPOS, TRUE, tag->GetLong(0));
            }
        }
    } catch (int) {
        // A tag the driver refuses to show leaves its control as it was.
    }
}

void ReadBack(HWND control, SDKTagBaseC* tag) {
    const std::string cls = ClassOf(control);
    try {
        if (!tag->IsEnabled()) return;
        if (_stricmp(cls.c_str(), "ComboBox") == 0) {
            const int i = static_cast<int>(SendMessageA(control, CB_GETCURSEL, 0, 0));
            if (i < 0) return;
            std::unique_ptr<SDKChoiceC> choices(tag->GetChoices());
            if (!choices) return;
            std::string text;
            int32_t v = 0;
            Rational r{};
            if (tag->Type() == isis::kTagTypeAscii && choices->GetAscii(static_cast<uint16_t>(i), &text))
                tag->SetAscii(text.c_str());
            else if (tag->Type() == isis::kTagTypeLong && choices->GetLong(static_cast<uint16_t>(i), &v))
                tag->SetLong(0, v);
            else if (tag->Type() == isis::kTagTypeRational && choices->GetRational(static_cast<uint16_t>(i), &r))
                tag->SetRational(0, r.numerator, r.denominator);
        } else if (_stricmp(cls.c_str(), "Button") == 0 && (GetWindowLongA(control, GWL_STYLE) & 0xF) == BS_AUTOCHECKBOX) {
            tag->SetLong(0, SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0);
        } else if (_stricmp(cls.c_str(), "Edit") == 0 && tag->Type() == isis::kTagTypeAscii) {
            char text[256] = {};
            GetWindowTextA(control, text, sizeof(text));
            tag->SetAscii(text);
        }
    } catch (int) {
        // A value the tag refuses keeps the tag's own.
    }
}

// --- rows the start hook emptied ---

// A child's rectangle in the dialog's client coordinates, left < right also
// when the dialog is mirrored.
RECT PlaceInDialog(HWND child, HWND dialog) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    if (r.left > r.right) std::swap(r.left, r.right);
    return r;
}

// What a user sees of a control: nothing when it is hidden or is a text
// static without text (a value the hook had none for).
bool ShowsNothing(HWND control) {
    const LONG style = GetWindowLongA(control, GWL_STYLE);
    if (!(style & WS_VISIBLE)) return true;
    if (_stricmp(ClassOf(control).c_str(), "Static") != 0 || GetWindowTextLengthA(control) > 0) return false;
    const LONG type = style & SS_TYPEMASK;
    return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP;
}

// The rows the start hook hid (the About box's feeder firmware and serial
// without a feeder that reports them, say) would leave gaps: a band of a
// hidden control that nothing shown reaches into closes up to the next
// control shown below it, everything below moves up, an empty text in the
// band is hidden, and the dialog is as much shorter. A band with nothing
// shown below it stays.
void CloseEmptyRows(HWND dialog) {
    struct Child {
        HWND window;
        RECT place;
        bool shows;
    };
    std::vector<Child> children;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back({child, PlaceInDialog(child, dialog), !ShowsNothing(child)});
    std::vector<std::pair<LONG, LONG>> bands;  // top, bottom
    for (const Child& c : children) {
        if (GetWindowLongA(c.window, GWL_STYLE) & WS_VISIBLE) continue;
        const bool reached = std::any_of(children.begin(), children.end(), [&](const Child& o) {
            return o.shows && o.place.top < c.place.bottom && o.place.bottom > c.place.top;
        });
        if (!reached) bands.push_back({c.place.top, c.place.bottom});
    }
    std::sort(bands.begin(), bands.end());
    std::vector<std::pair<LONG, LONG>> closed;  // from, to: the next shown control's top
    for (const auto& [top, bottom] : bands) {
        if (!closed.empty() && top < closed.back().second) continue;
        LONG next = LONG_MAX;
        for (const Child& o : children)
            if (o.shows && o.place.top >= bottom) next = std::min(next, o.place.top);
        if (next != LONG_MAX) closed.push_back({top, next});
    }
    if (closed.empty()) return;
    LONG total = 0;
    for (const auto& [from, to] : closed) total += to - from;
    for (const Child& c : children) {
        LONG up = 0;
        for (const auto& [from, to] : closed) {
            if (c.place.top >= to) up += to - from;
            // An empty text in a closed row goes with it: what moves up would lie over it.
            if (!c.shows && c.place.top >= from && c.place.top < to) ShowWindow(c.window, SW_HIDE);
        }
        if (up)
            SetWindowPos(c.window, nullptr, c.place.left, c.place.top - up, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT frame{};
    GetWindowRect(dialog, &frame);
    SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top - total,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

OpenDialog* DialogOf(HWND dialog) { return reinterpret_cast<OpenDialog*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

void BindControls(HWND dialog, OpenDialog* open) {
    for (const TemplateItem& item : open->items) {
        HWND control = GetDlgItem(dialog, item.id);
        if (!control || item.id <= 0 || item.id == 0xFFFF) continue;
        SDKTagBaseC* tag = nullptr;
        const std::string name = BeforeComma(item.text);
        if (!name.empty()) tag = open->driver->FindTagByName(name.c_str());
        auto object = std::make_unique<SDKControlC>(SDKControlC{open->driver, tag});
        SetWindowLongPtrA(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object.get()));
        open->controls.push_back(std::move(object));
        // "Name,Label": a bound button shows the label beside its tag's state (a
        // bound static shows the tag's value); where the driver has no such tag,
        // the label, disabled: a user never sees the tag's name. A list or a
        // scroll control always names a tag: without it, it is disabled (a list
        // shows its label as its one entry; a scroll control keeps its text,
        // which says how its ticks are spaced).
        const size_t comma = item.text.find(',');
        const std::string label = comma == std::string::npos ? std::string() : item.text.substr(comma + 1);
        const std::string cls = ClassOf(control);
        if (tag) {
            if (_stricmp(cls.c_str(), "Button") == 0) SetWindowTextA(control, label.c_str());
        } else if (_stricmp(cls.c_str(), "ComboBox") == 0) {
            if (!label.empty()) {
                SendMessageA(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
                SendMessageA(control, CB_SETCURSEL, 0, 0);
            }
            EnableWindow(control, FALSE);
        } else if (cls == kHScrollClass) {
            EnableWindow(control, FALSE);
        } else if (comma != std::string::npos) {
            SetWindowTextA(control, label.c_str());
            EnableWindow(control, FALSE);
        }
    }
}

void UpdateControls(OpenDialog* open, HWND dialog) {
    for (const TemplateItem& item : open->items) {
        HWND control = GetDlgItem(dialog, item.id);
        if (SDKTagBaseC* tag = control ? GetControlTag(control) : nullptr) ShowTag(control, tag);
    }
}

LONG CallHook(OpenDialog* open, const char* event, HWND dialog) {
    const std::string name = "_" + open->name + "_" + event + "@8";
    auto hook = reinterpret_cast<HookFn>(reinterpret_cast<void*>(GetProcAddress(open->driver->m_hModule, name.c_str())));
    return hook ? hook(open->driver, dialog) : 0;
}

LONG CallButton(OpenDialog* open, const char* exportName, HWND dialog) {
    auto fn = reinterpret_cast<HookFn>(reinterpret_cast<void*>(GetProcAddress(open->driver->m_hModule, exportName)));
    return fn ? fn(open->driver, dialog) : 0;
}

INT_PTR CALLBACK KitDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        auto* open = reinterpret_cast<OpenDialog*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        open->driver->m_hDialog = dialog;
        BindControls(dialog, open);
        open->driver->UpdateDialogControls(0);
        CallHook(open, "start", dialog);
        open->driver->UpdateDialogControls(1);
        CloseEmptyRows(dialog);
        return TRUE;
    }
    case WM_COMMAND: {
        OpenDialog* open = DialogOf(dialog);
        if (!open || HIWORD(wParam) != BN_CLICKED) break;
        switch (LOWORD(wParam)) {
        case IDOK:
            for (const auto& control : open->controls)
                if (control->tag)
                    for (const TemplateItem& item : open->items)
                        if (HWND window = GetDlgItem(dialog, item.id);
                            window && GetWindowLongPtrA(window, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(control.get()))
                            ReadBack(window, control->tag);
            CallHook(open, "exit", dialog);
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            CallHook(open, "exitcancel", dialog);
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        case 1073:  // the About box's log settings
            CallButton(open, "OrvSDKRunScannerUtility", dialog);
            return TRUE;
        case 9:  // help
            CallButton(open, "OrvAreaHelpFunc", dialog);
            return TRUE;
        case IDC_CONFIGURE_PAGE_SIZES:  // the configure dialog's page sizes: their own dialog over it
            RunKitDialog(open->driver, kPageSizeTemplate, dialog, static_cast<int32_t>(open->driver->m_dwDialogState[1]));
            open->driver->UpdateDialogControls(1);
            return TRUE;
        default: break;
        }
        break;
    }
    case WM_DESTROY:
        if (OpenDialog* open = DialogOf(dialog)) open->driver->m_hDialog = nullptr;
        break;
    default: break;
    }
    return FALSE;
}

// --- the kit's window classes ---

LRESULT CALLBACK HScrollProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        RECT client{};
        GetClientRect(window, &client);
        CreateWindowExA(0, TRACKBAR_CLASSA, "", WS_CHILD | WS_VISIBLE | TBS_HORZ | TBS_BOTTOM, 0, 0, client.right,
                        client.bottom, window, nullptr, reinterpret_cast<CREATESTRUCTA*>(lParam)->hInstance, nullptr);
        return 0;
    }
    case WM_HSCROLL:
        // The child moved: the tag follows it.
        if (SDKTagBaseC* tag = GetControlTag(window)) {
            try {
                if (tag->IsEnabled())
                    tag->SetLong(0, static_cast<int32_t>(SendMessageA(reinterpret_cast<HWND>(lParam), TBM_GETPOS, 0, 0)));
            } catch (int) {
            }
        }
        return 0;
    case WM_ENABLE:
        if (HWND bar = GetWindow(window, GW_CHILD)) EnableWindow(bar, static_cast<BOOL>(wParam));
        return 0;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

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
        if (old) SelectObject(dc, old);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_NCDESTROY: RemovePropA(window, "font"); break;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

ATOM RegisterOne(HINSTANCE instance, const char* name, WNDPROC proc) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = name;
    return RegisterClassA(&wc);
}

}  // namespace

SDKTagBaseC* GetControlTag(HWND control) {
    auto* object = reinterpret_cast<SDKControlC*>(GetWindowLongPtrA(control, GWLP_USERDATA));
    return object ? object->tag : nullptr;
}

void* RegisterKitControls(HINSTANCE instance) {
    // The trackbar class; comctl32 is loaded only once a dialog needs it, so a
    // process that never shows one does not carry it.
    if (HMODULE comctl = LoadLibraryA("comctl32.dll")) {
        using InitFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
        INITCOMMONCONTROLSEX init{sizeof(init), ICC_BAR_CLASSES};
        if (auto fn = reinterpret_cast<InitFn>(reinterpret_cast<void*>(GetProcAddress(comctl, "InitCommonControlsEx"))))
            fn(&init);
    }
    auto* block = new (std::nothrow) RegistrationBlock{instance, 0, 0};
    if (!block) return nullptr;
    block->hscroll = RegisterOne(instance, kHScrollClass, HScrollProc);
    block->certified = RegisterOne(instance, kCertifiedClass, CertifiedProc);
    if ((!block->hscroll || !block->certified) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        FreeKitControls(block);
        return nullptr;
    }
    return block;
}

void FreeKitControls(void* block) {
    auto* b = static_cast<RegistrationBlock*>(block);
    if (!b) return;
    if (b->hscroll) UnregisterClassA(kHScrollClass, b->instance);
    if (b->certified) UnregisterClassA(kCertifiedClass, b->instance);
    delete b;
}

int RunKitDialog(SDKDriverBaseC* driver, const char* templateName, HWND owner, int32_t argument) {
    if (!driver->m_pSDKCustControlInit) driver->m_pSDKCustControlInit = RegisterKitControls(driver->m_hModule);
    OpenDialog open{driver, templateName, ReadTemplateItems(driver->m_hModule, templateName), {}};
    // The dialog's changes are one transaction: OK keeps them, Cancel puts the values back.
    driver->TagTransaction(isis::PIX_TAG_SAVE_VALUE);
    // A dialog opened over another (the page sizes over the configure dialog)
    // gives the state and the open window back to it when it ends.
    const DWORD outerState[2] = {driver->m_dwDialogState[0], driver->m_dwDialogState[1]};
    HWND outerDialog = driver->m_hDialog;
    driver->m_dwDialogState[0] = 1;
    driver->m_dwDialogState[1] = static_cast<DWORD>(argument);
    const INT_PTR answer = DialogBoxParamA(driver->m_hModule, templateName, owner, KitDialogProc,
                                           reinterpret_cast<LPARAM>(&open));
    driver->m_dwDialogState[0] = outerState[0];
    driver->m_dwDialogState[1] = outerState[1];
    driver->m_hDialog = outerDialog;
    driver->TagTransaction(answer == IDOK ? isis::PIX_TAG_FLUSH_VALUE : isis::PIX_TAG_RESTORE_VALUE);
    if (answer == -1) return kBadArgument;  // no such template
    const int fault = driver->TakeDialogFault();
    if (fault) return fault;
    return answer == IDOK ? kOk : kCancelled;
}

void SDKDriverBaseC::UpdateDialogControls(int how) {
    if (m_bAttachSliders || !m_hDialog) return;
    (void)how;  // 0 before the start hook, 1 after a change: both show every tag
    if (OpenDialog* open = DialogOf(m_hDialog)) UpdateControls(open, m_hDialog);
}

}  // namespace orv::kit
