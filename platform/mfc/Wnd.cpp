/*
 * Binds CWnd objects to Win32 windows and turns window messages into calls of their handlers. A
 * window is bound either during its creation, by a hook that subclasses it before its first
 * messages, or later through SubclassWindow. From then on AfxWndProc looks up the object,
 * AfxCallWndProc guards the call, and WindowProc tries the message map before the default
 * procedure. The object lets go of the window at WM_NCDESTROY, after which PostNcDestroy runs.
 * Much of the rest forwards to the Win32 function of the same name with m_hWnd.
 */
#include "mfc/Wnd.h"

#include "AppWindows.h"
#include "ModuleHandles.h"
#include "mfc/Controls.h"
#include "mfc/Dialog.h"
#include "mfc/ModuleState.h"
#include "mfc/WinApp.h"

namespace mfc {

LRESULT AfxCallWndProc(CWnd* wnd, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK AfxCbtFilterHook(int code, WPARAM wParam, LPARAM lParam);

namespace {

// The window procedure a subclassed window had, kept on the window too, so a
// message that arrives when no object holds the window still reaches it.
constexpr const char* kSuperProperty = "OrvMfcSuper";


}  // namespace

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() = default;

CWnd::~CWnd() {
    // An application must not keep a main window whose object is gone.
    AfxMainWindowGone(this);
    // Only an object inside its own dispatch has frames to mark (borrowed
    // objects never do, so they end without the module's state, also at unload).
    if (m_nDispatch > 0) handles::MarkGone(this);
    // Only the object registered for the window may end it; a temporary object for the same handle
    // leaves the window alone. DestroyWindow works only on the thread that created the window,
    // hence the test that follows.
    if (m_hWnd && handles::Permanent(m_hWnd) == this) {
        // Destroyed here while the object's own map is gone: WM_NCDESTROY lets go.
        if (GetWindowThreadProcessId(m_hWnd, nullptr) == GetCurrentThreadId()) ::DestroyWindow(m_hWnd);
        // A successful destruction has already sent WM_NCDESTROY, and AfxCallWndProc has cleared
        // m_hWnd through Detach. A handle that is still set here means that the window lives on.
        if (m_hWnd) {
            // Another thread's window, or one that refused: leave it with its own procedure.
            if (m_pfnSuper && reinterpret_cast<WNDPROC>(GetWindowLongPtr(m_hWnd, GWLP_WNDPROC)) == AfxWndProc) {
                // The former procedure goes back only while AfxWndProc is the current one. If
                // other code has subclassed the window since, writing here would cut that code out
                // of the chain.
                SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
            }
            RemovePropA(m_hWnd, kSuperProperty);
            handles::RemovePermanent(m_hWnd, this);
            m_hWnd = nullptr;
        }
    }
}

size_t AfxGetPermanentWindowCount() { return handles::PermanentCount(); }

CWnd* CWnd::FromHandlePermanent(HWND window) { return handles::Permanent(window); }

// Falls back to a temporary object when none is registered. Code that needs to know whether a
// window has an object of its own asks FromHandlePermanent, which gives null in that case.
CWnd* CWnd::FromHandle(HWND window) {
    if (!window) return nullptr;
    CWnd* permanent = handles::Permanent(window);
    return permanent ? permanent : handles::TemporaryWindow(window);
}

BOOL CWnd::Attach(HWND window) {
    // An object holds one window at a time, so a second Attach fails until Detach. The handle is
    // stored only after the map has accepted the pair, which leaves the object unchanged on
    // failure.
    if (!window || m_hWnd || !handles::AddPermanent(window, this)) return FALSE;
    m_hWnd = window;
    return TRUE;
}

// Only the link between object and window is cut. The window keeps AfxWndProc and its stored
// former procedure, so messages still reach that procedure; UnsubclassWindow undoes the
// subclassing as well.
HWND CWnd::Detach() {
    HWND window = m_hWnd;
    if (window) handles::RemovePermanent(window, this);
    m_hWnd = nullptr;
    return window;
}

BOOL CWnd::SubclassWindow(HWND window) {
    if (!IsWindow(window) || !Attach(window)) return FALSE;
    auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtr(window, GWLP_WNDPROC));
    // Taking AfxWndProc as the former procedure would make DefWindowProc call back into it without
    // end.
    if (previous != AfxWndProc) {
        // The property and the member are set before the procedure is switched, so the first
        // message through AfxWndProc already finds where to pass on what it does not handle.
        SetPropA(window, kSuperProperty, reinterpret_cast<HANDLE>(previous));
        m_pfnSuper = previous;
        SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc));
    }
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    if (!parent || !parent->m_hWnd) return FALSE;
    HWND item = ::GetDlgItem(parent->m_hWnd, int(id));
    return item ? SubclassWindow(item) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
    if (!m_hWnd) return nullptr;
    // The procedure and the property are restored first because both need m_hWnd, which Detach
    // clears. The caller gets the handle back and the window stays open.
    if (m_pfnSuper) SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    RemovePropA(m_hWnd, kSuperProperty);
    m_pfnSuper = nullptr;
    return Detach();
}

LRESULT CALLBACK AfxCbtFilterHook(int code, WPARAM wParam, LPARAM lParam) {
    // The system reports this code before the new window gets WM_NCCREATE or WM_CREATE.
    // Subclassing here is what lets the object's message map see WM_CREATE.
    if (code == HCBT_CREATEWND) {
        try {
            if (CWnd* pending = handles::TakePendingCreate()) {
                // A window that cannot be attached is seen as a failed creation
                // by the caller (m_hWnd stays null).
                pending->SubclassWindow(reinterpret_cast<HWND>(wParam));
            }
        } catch (...) {
            // The handle map could not grow: the same failed creation, and
            // nothing unwinds through the system's hook call.
        }
    }
    // The other hooks in the chain are still called, whatever happened above; the system ignores
    // the null hook handle.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The hook covers the calling thread only, so windows made by other threads do not meet the
// pending object. A call must be paired with UnhookWindowCreate on the same thread, right after
// the creation.
HHOOK CWnd::HookWindowCreate() {
    handles::SetPendingCreate(this);
    return SetWindowsHookEx(WH_CBT, AfxCbtFilterHook, nullptr, GetCurrentThreadId());
}

void CWnd::UnhookWindowCreate(HHOOK hook) {
    // Drops what the hook did not take (a creation that failed before it).
    handles::SetPendingCreate(nullptr);
    // A null hook is accepted. The window is then created without being attached, and
    // TakeCreatedWindow subclasses it afterwards.
    if (hook) UnhookWindowsHookEx(hook);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU idOrMenu, LPVOID param) {
    // An object that already holds a window refuses to create another one, since the new handle
    // would replace the old one.
    if (m_hWnd) return FALSE;
    HHOOK hook = HookWindowCreate();
    HWND window = CreateWindowEx(exStyle, className, windowName, style, x, y, width, height, parent, idOrMenu,
                                  AfxGetModuleState()->m_hCurrentInstanceHandle, param);
    // The hook is removed before the result is looked at, so a failed creation does not leave it
    // installed.
    UnhookWindowCreate(hook);
    return TakeCreatedWindow(window);
}

// Settles a creation once the hook is gone, and leaves the object either holding exactly this
// window or holding none. TRUE means that it is attached, by the hook or by the late subclassing
// below.
BOOL CWnd::TakeCreatedWindow(HWND window) {
    if (!window) {
        // The hook attached the object, but the creation failed later; the dead handle must not
        // stay in the map.
        if (m_hWnd) Detach();
        return FALSE;
    }
    if (m_hWnd == window) return TRUE;
    // The hook did not attach it (a nested creation took it first); its map
    // missed WM_CREATE, but sees the rest.
    Detach();
    // If the late subclassing fails too, the window is destroyed, so the caller is not left with a
    // window that no object controls.
    if (SubclassWindow(window)) return TRUE;
    ::DestroyWindow(window);
    return FALSE;
}

BOOL CWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  LPVOID param) {
    // CreateEx wants a position and a size, while the rectangle holds edges: left 10, top 20,
    // right 110, bottom 50 gives a window of 100 by 30 at 10, 20. For a child window the menu
    // argument carries the control ID.
    return CreateEx(0, className, windowName, style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, AfxGetSafeHwnd(parent), reinterpret_cast<HMENU>(UINT_PTR(id)), param);
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    // WM_NCDESTROY arrives during this call and PostNcDestroy may delete the object, so no member
    // may be read after it.
    return ::DestroyWindow(m_hWnd);
}

LRESULT CALLBACK AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = handles::Permanent(window);
    if (!wnd) {
        auto super = reinterpret_cast<WNDPROC>(GetPropA(window, kSuperProperty));
        // This is the window's last message. The former procedure was read into a local first, so
        // it still gets the message after the property is removed.
        if (message == WM_NCDESTROY) RemovePropA(window, kSuperProperty);
        return super ? CallWindowProc(super, window, message, wParam, lParam)
                     : ::DefWindowProc(window, message, wParam, lParam);
    }
    return AfxCallWndProc(wnd, window, message, wParam, lParam);
}

// Surrounds one message with the bookkeeping that nested messages and dying objects need. A
// handler may send further messages to the same window, destroy it or delete the object, so what
// must outlast the handler is kept in locals here.
LRESULT AfxCallWndProc(CWnd* wnd, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A handler that sends a message re-enters this function and overwrites m_lastMsg. Putting the
    // outer message back afterwards lets a later Default in that handler pass on the right one.
    const MSG saved = wnd->m_lastMsg;
    wnd->m_lastMsg = MSG{window, message, wParam, lParam, 0, {}};
    // The frame lives on this stack and records whether the object is deleted during the call. The
    // destructor marks frames only while m_nDispatch is above zero, so both the push and the count
    // must come before WindowProc.
    handles::DispatchFrame frame{wnd, false, nullptr};
    handles::PushFrame(&frame);
    ++wnd->m_nDispatch;
    LRESULT result = 0;
    try {
        result = wnd->WindowProc(message, wParam, lParam);
    } catch (CException* e) {
        // A handler's failure must not unwind through the system's frames.
        e->Delete();
        // An answer of -1 to WM_CREATE makes the system abandon the window, so a failed handler
        // shows up as a failed creation. For other messages the answer is 0.
        result = message == WM_CREATE ? -1 : 0;
    } catch (...) {
        result = message == WM_CREATE ? -1 : 0;
    }
    handles::PopFrame(&frame);
    // This test has to come before wnd is used again, because the pointer dangles if the object
    // was deleted.
    if (frame.objectGone) {
        // A handler deleted the object (and with it the window).
        RemovePropA(window, kSuperProperty);
        return result;
    }
    --wnd->m_nDispatch;
    if (message != WM_NCDESTROY) {
        wnd->m_lastMsg = saved;
        return result;
    }
    // The window is gone: the object lets go of it, ends a modal loop run for
    // it, and may delete itself in PostNcDestroy.
    RemovePropA(window, kSuperProperty);
    // The object may have let go of the window earlier or hold another one by now; only a link to
    // this window is cut.
    if (wnd->m_hWnd == window) {
        wnd->Detach();
        wnd->m_pfnSuper = nullptr;
    }
    // A window destroyed while its modal loop runs ends that loop with the result stored so far.
    // m_hWnd is normally null by now, so EndModalLoop wakes the loop with a thread message.
    if (wnd->m_nFlags & CWnd::WF_CONTINUEMODAL) wnd->EndModalLoop(wnd->m_nModalResult);
    AfxMainWindowGone(wnd);
    // Nothing may touch the object after this call; the value returned is a local.
    wnd->PostNcDestroy();
    return result;
}

void CWnd::EndModalLoop(int result) {
    m_nModalResult = result;
    // The result is stored before the flag is cleared, so it is in place when the loop sees the
    // change. A second call replaces the result but posts nothing.
    if (m_nFlags & WF_CONTINUEMODAL) {
        m_nFlags &= ~WF_CONTINUEMODAL;
        // Wakes the loop, which may be waiting in GetMessage.
        if (m_hWnd) ::PostMessage(m_hWnd, WM_NULL, 0, 0);
        else PostThreadMessage(GetCurrentThreadId(), WM_NULL, 0, 0);
    }
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // FALSE from OnWndMsg means that no handler took the message, and only then does the default
    // procedure see it. A handler that wants the default behaviour as well has to call Default.
    if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // For a subclassed window the default is its former procedure, which is how a system control
    // keeps its own behaviour behind the object's handlers.
    if (m_pfnSuper) return CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

// Passes on the message as it arrived, from m_lastMsg. Arguments that a handler has changed do not
// reach the default procedure, and a call from outside a handler would repeat the last stored
// message.
LRESULT CWnd::Default() { return DefWindowProc(m_lastMsg.message, m_lastMsg.wParam, m_lastMsg.lParam); }

// Commands and notifications have their own routes, in which the control's object comes before the
// parent's map. Other messages go to the message map, and what it does not take may still become a
// help command or a reflected scroll message.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_COMMAND:
        if (!OnCommand(wParam, lParam)) return FALSE;
        *result = 0;
        return TRUE;
    case WM_NOTIFY:
        return OnNotify(wParam, lParam, result);
    case WM_SETCURSOR:
        // The wait cursor wins over the window's own.
        if (AfxGetWaitCursorCount() > 0) {
            ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
            *result = TRUE;
            return TRUE;
        }
        break;
    default:
        break;
    }
    // The code and the ID are passed as 0, so an entry for an ordinary message is found only if
    // its code is 0 and its range includes ID 0.
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(message, 0, 0);
    if (!entry) {
        if (message == WM_HELP && SendHelpCommand()) {
            *result = TRUE;
            return TRUE;
        }
        // Scroll notifications of a control with an object go to it.
        if ((message == WM_HSCROLL || message == WM_VSCROLL) && lParam != 0) {
            // Only a control with its own registered object can take its scroll message. The
            // window's standard scroll bars send lParam 0 and do not come here.
            CWnd* child = FromHandlePermanent(reinterpret_cast<HWND>(lParam));
            if (child && child->OnChildNotify(message, wParam, lParam, result)) return TRUE;
        }
        return FALSE;
    }
    *result = CallHandler(*entry, message, wParam, lParam);
    return TRUE;
}

BOOL CWnd::SendHelpCommand() {
    // F1 alone (Shift+F1 and the others stay the window's) in a top-level
    // window: the program's main window gets the Help command.
    if (GetStyle() & WS_CHILD) return FALSE;
    // A negative key state means that the key is down.
    if (GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return FALSE;
    CWinApp* app = AfxGetApp();
    CWnd* main = app ? app->m_pMainWnd : nullptr;
    // The command sent below has 0 in its high word and no control handle, so OnCommand treats it
    // like a menu choice. The key counts as handled even if the main window has no handler for it.
    if (!main || !main->m_hWnd) return FALSE;
    ::SendMessage(main->m_hWnd, WM_COMMAND, ID_HELP, 0);
    return TRUE;
}

// The signature in the entry selects both the type of the handler and the way the two message
// parameters are unpacked. It must match the handler's real type, because a member function called
// through another type is undefined behaviour. A signature without a case runs no handler and
// yields 0.
LRESULT CWnd::CallHandler(const AFX_MSGMAP_ENTRY& entry, UINT message, WPARAM wParam, LPARAM lParam) {
    // Each handler is called as the type its map entry was made from.
    CWnd* self = this;
    CCmdTarget* target = this;
    switch (entry.nSig) {
    case AfxSig_lwl:
        return (self->*AfxMsgFn<LRESULT (CWnd::*)(WPARAM, LPARAM)>(entry.pfn))(wParam, lParam);
    case AfxSig_is:
        return (self->*AfxMsgFn<int (CWnd::*)(LPCREATESTRUCT)>(entry.pfn))(
            reinterpret_cast<LPCREATESTRUCT>(lParam));
    case AfxSig_vv:
        (self->*AfxMsgFn<void (CWnd::*)()>(entry.pfn))();
        return 0;
    case AfxSigCmd_v:
        (target->*AfxMsgFn<void (CCmdTarget::*)()>(entry.pfn))();
        return 0;
    // The handler's answer is returned as it is, because OnChildNotify uses it to decide whether
    // the parent gets the notification too.
    case AfxSigCmd_b:
        return (target->*AfxMsgFn<BOOL (CCmdTarget::*)()>(entry.pfn))();
    case AfxSig_vt:
        (self->*AfxMsgFn<void (CWnd::*)(UINT_PTR)>(entry.pfn))(UINT_PTR(wParam));
        return 0;
    // The conversion to short keeps the sign of coordinates: a low word of 0xFFF6 becomes -10 and
    // not 65526.
    case AfxSig_vwii:
        (self->*AfxMsgFn<void (CWnd::*)(UINT, int, int)>(entry.pfn))(
            UINT(wParam), short(LOWORD(lParam)), short(HIWORD(lParam)));
        return 0;
    case AfxSig_vbw:
        (self->*AfxMsgFn<void (CWnd::*)(BOOL, UINT)>(entry.pfn))(BOOL(wParam), UINT(lParam));
        return 0;
    case AfxSig_vwwW: {
        // For a window's own scroll bar lParam is 0, so the handler gets a null pointer.
        auto* bar = static_cast<CScrollBar*>(FromHandle(reinterpret_cast<HWND>(lParam)));
        (self->*AfxMsgFn<void (CWnd::*)(UINT, UINT, CScrollBar*)>(entry.pfn))(
            LOWORD(wParam), HIWORD(wParam), bar);
        return 0;
    }
    case AfxSig_vww:
        (self->*AfxMsgFn<void (CWnd::*)(UINT, UINT)>(entry.pfn))(LOWORD(wParam), HIWORD(wParam));
        return 0;
    case AfxSig_vis:
        (self->*AfxMsgFn<void (CWnd::*)(int, LPDRAWITEMSTRUCT)>(entry.pfn))(
            int(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        // The handler returns nothing, so TRUE tells the sender that the message was processed.
        return TRUE;
    // This signature takes the other window from wParam, as focus messages carry it; the next one
    // takes it from lParam, as WM_CAPTURECHANGED does.
    case AfxSig_vW:
        (self->*AfxMsgFn<void (CWnd::*)(CWnd*)>(entry.pfn))(FromHandle(reinterpret_cast<HWND>(wParam)));
        return 0;
    case AfxSig_vW2:
        (self->*AfxMsgFn<void (CWnd::*)(CWnd*)>(entry.pfn))(FromHandle(reinterpret_cast<HWND>(lParam)));
        return 0;
    case AfxSig_vwp:
        (self->*AfxMsgFn<void (CWnd::*)(UINT, CPoint)>(entry.pfn))(UINT(wParam), CPoint::FromLParam(lParam));
        return 0;
    case AfxSig_bWww:
        return (self->*AfxMsgFn<BOOL (CWnd::*)(CWnd*, UINT, UINT)>(entry.pfn))(
            FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
    case AfxSig_bh:
        return (self->*AfxMsgFn<BOOL (CWnd::*)(HDC)>(entry.pfn))(reinterpret_cast<HDC>(wParam));
    case AfxSigNotify_v: {
        // A handler that does not set its result answers 0.
        LRESULT notifyResult = 0;
        (target->*AfxMsgFn<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(entry.pfn))(reinterpret_cast<NMHDR*>(lParam),
                                                                                 &notifyResult);
        return notifyResult;
    }
    default:
        return 0;
    }
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    HWND control = reinterpret_cast<HWND>(lParam);
    if (control) {
        // The control's own object sees its notification first.
        CWnd* child = FromHandlePermanent(control);
        LRESULT ignored = 0;
        // A control whose object handles the reflected message ends the matter here, and the
        // parent's map is not searched.
        if (child && child != this && child->OnChildNotify(WM_COMMAND, wParam, lParam, &ignored)) return TRUE;
    } else {
        // A menu sends 0 and an accelerator 1 in the high word. Replacing both lets one map entry
        // serve the two.
        code = CN_COMMAND;  // menus and accelerators alike
    }
    // The map is searched by ID and code in OnCmdMsg, which also runs the handler. FALSE travels
    // back to WindowProc, and the default procedure gets the command.
    return OnCmdMsg(id, int(code));
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header) return FALSE;
    CWnd* child = FromHandlePermanent(header->hwndFrom);
    if (child && child != this && child->OnChildNotify(WM_NOTIFY, wParam, lParam, result)) return TRUE;
    // The sender's ID comes from the header and not from wParam. The handler's result reaches the
    // sender, unlike in OnCommand, where it is set to 0.
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(WM_NOTIFY, header->code, UINT(header->idFrom));
    if (!entry) return FALSE;
    *result = CallHandler(*entry, WM_NOTIFY, wParam, lParam);
    return TRUE;
}

// Lets a control handle a message that was sent to its parent. The control's own map is searched
// for the message number raised by WM_REFLECT_BASE, which keeps such entries apart from messages
// sent to the control itself. The handler gets the original parameters.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    UINT code = 0;
    if (message == WM_COMMAND) code = HIWORD(wParam);
    else if (message == WM_NOTIFY) code = reinterpret_cast<NMHDR*>(lParam)->code;
    // Scroll messages carry no notification code and are looked up with 0.
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(message + WM_REFLECT_BASE, code, 0);
    if (!entry) return FALSE;
    const LRESULT handled = CallHandler(*entry, message, wParam, lParam);
    // Only a notification passes its handler's value back; a command or a scroll message answers
    // 0.
    if (result) *result = message == WM_NOTIFY ? handled : 0;
    // An _EX handler that answers FALSE leaves the notification to the parent.
    return entry->nSig == AfxSigCmd_b ? handled != FALSE : TRUE;
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* result) {
    // The message being handled is the parent's; find it on the thread's parent.
    CWnd* parent = GetParent();
    if (!parent) return FALSE;
    // m_lastMsg describes the current message only while the parent is dispatching one, so this
    // belongs inside a handler of the parent.
    const MSG& msg = parent->m_lastMsg;
    return OnChildNotify(msg.message, msg.wParam, msg.lParam, result);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

void CWnd::PostNcDestroy() {}

void CWnd::DoDataExchange(CDataExchange*) {}

// The flag gives the direction: TRUE reads the controls into the members and validates them, FALSE
// fills the controls.
BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (CUserException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

// These base handlers ignore their arguments and hand the stored message to the default procedure.
// An override that calls its base version therefore gets the default behaviour for the message as
// it arrived.
int CWnd::OnCreate(LPCREATESTRUCT) { return int(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return BOOL(Default()); }
BOOL CWnd::OnEraseBkgnd(HDC) { return BOOL(Default()); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }

// A window with a scroll handler in its map does not reach the reflection in OnWndMsg. Doing it
// here lets the control's object still get the message when an override calls the base version.
void CWnd::OnHScroll(UINT, UINT, CScrollBar* bar) {
    LRESULT ignored = 0;
    CWnd* child = bar ? FromHandlePermanent(bar->m_hWnd) : nullptr;
    if (child && child->OnChildNotify(WM_HSCROLL, m_lastMsg.wParam, m_lastMsg.lParam, &ignored)) return;
    Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar* bar) {
    LRESULT ignored = 0;
    CWnd* child = bar ? FromHandlePermanent(bar->m_hWnd) : nullptr;
    if (child && child->OnChildNotify(WM_VSCROLL, m_lastMsg.wParam, m_lastMsg.lParam, &ignored)) return;
    Default();
}

// The usual wrappers.

DWORD CWnd::GetStyle() const { return DWORD(GetWindowLongA(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return DWORD(GetWindowLongA(m_hWnd, GWL_EXSTYLE)); }

namespace {

BOOL ModifyLong(HWND window, int index, DWORD remove, DWORD add, UINT swpFlags) {
    const DWORD before = DWORD(GetWindowLongA(window, index));
    // Bits are removed first and then added, so a bit named in both ends up set. With 0x50000000
    // before, removing 0x10000000 and adding 0x00800000 gives 0x40800000.
    const DWORD after = (before & ~remove) | add;
    if (before == after) return FALSE;
    SetWindowLongA(window, index, LONG(after));
    // The position and size arguments are zeros that the flags tell the system to ignore; the call
    // is there for the caller's flags, such as SWP_FRAMECHANGED, which makes a new border style
    // take effect.
    if (swpFlags) SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
    return TRUE;
}

}  // namespace

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) {
    return ModifyLong(m_hWnd, GWL_STYLE, remove, add, swpFlags);
}
BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags) {
    return ModifyLong(m_hWnd, GWL_EXSTYLE, remove, add, swpFlags);
}

int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
// Answers the former ID, as SetWindowLongPtr does.
int CWnd::SetDlgCtrlID(int id) { return int(SetWindowLongPtr(m_hWnd, GWLP_ID, id)); }
// This and the lookups below go through FromHandle: a window without a registered object yields a
// temporary one, which is no instance of a derived class, and a missing window yields null.
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER)); }
CWnd* CWnd::GetTopLevelParent() const { return FromHandle(GetAncestor(m_hWnd, GA_ROOT)); }
CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
void CWnd::GetDlgItem(int id, HWND* window) const {
    if (window) *window = ::GetDlgItem(m_hWnd, id);
}
CWnd* CWnd::GetWindow(UINT command) const { return FromHandle(::GetWindow(m_hWnd, command)); }
BOOL CWnd::IsChild(const CWnd* window) const { return window && ::IsChild(m_hWnd, window->m_hWnd); }

void CWnd::SetWindowText(LPCTSTR text) { ::SetWindowText(m_hWnd, text); }
int CWnd::GetWindowText(LPTSTR buffer, int size) const { return ::GetWindowText(m_hWnd, buffer, size); }
void CWnd::GetWindowText(tstring& text) const {
    const int length = ::GetWindowTextLength(m_hWnd);
    // The extra character is room for the terminator that the system writes. A title of 5
    // characters gets a buffer of 6, of which 5 are kept.
    text.assign(size_t(length > 0 ? length : 0) + 1, TCHAR(0));
    const int copied = ::GetWindowText(m_hWnd, text.data(), int(text.size()));
    // The reported length may be larger than the text that is copied, so the string is cut to the
    // copied count.
    text.resize(size_t(copied > 0 ? copied : 0));
}
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }
void CWnd::SetDlgItemText(int id, LPCTSTR text) { ::SetDlgItemText(m_hWnd, id, text); }
int CWnd::GetDlgItemText(int id, LPTSTR buffer, int size) const { return ::GetDlgItemText(m_hWnd, id, buffer, size); }
int CWnd::GetDlgItemText(int id, tstring& text) const {
    // The item's window is read directly, so its text is not limited by a fixed buffer. A missing
    // item gives an empty string and 0.
    HWND item = ::GetDlgItem(m_hWnd, id);
    text.clear();
    if (!item) return 0;
    const int length = ::GetWindowTextLength(item);
    text.assign(size_t(length > 0 ? length : 0) + 1, TCHAR(0));
    const int copied = ::GetWindowText(item, text.data(), int(text.size()));
    text.resize(size_t(copied > 0 ? copied : 0));
    return int(text.size());
}
void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned) { ::SetDlgItemInt(m_hWnd, id, value, isSigned); }
UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
    return ::GetDlgItemInt(m_hWnd, id, translated, isSigned);
}
void CWnd::CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }
UINT CWnd::IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendDlgItemMessage(m_hWnd, id, message, wParam, lParam);
}

BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}
void CWnd::MoveWindow(LPCRECT rect, BOOL repaint) {
    ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}
BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return ::SetWindowPos(m_hWnd, AfxGetSafeHwnd(insertAfter), x, y, cx, cy, flags);
}
void CWnd::GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
void CWnd::GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
void CWnd::ScreenToClient(LPPOINT point) const { ::ScreenToClient(m_hWnd, point); }
// A RECT has the layout of two points, its top left and bottom right corners, so both are
// converted in one call with a count of 2.
void CWnd::ScreenToClient(LPRECT rect) const { MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(rect), 2); }
void CWnd::ClientToScreen(LPPOINT point) const { ::ClientToScreen(m_hWnd, point); }
void CWnd::ClientToScreen(LPRECT rect) const { MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(rect), 2); }

void CWnd::CenterWindow(CWnd* alternateOwner) {
    // Without another window to centre on, the owner is used. If there is none, or the one chosen
    // is hidden, the window goes to the middle of the work area. In an area from 0 to 1920 a
    // window 400 wide gets its left edge at 760.
    HWND around = alternateOwner ? alternateOwner->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
    RECT area{};
    if (around && ::IsWindowVisible(around)) ::GetWindowRect(around, &area);
    else SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    RECT own{};
    ::GetWindowRect(m_hWnd, &own);
    const int width = own.right - own.left;
    const int height = own.bottom - own.top;
    ::SetWindowPos(m_hWnd, nullptr, area.left + (area.right - area.left - width) / 2,
                   area.top + (area.bottom - area.top - height) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
// Answers the window that had the focus before, or null if there was none; SetCapture does the
// same for the mouse capture.
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
void CWnd::Invalidate(BOOL erase) { ::InvalidateRect(m_hWnd, nullptr, erase); }
void CWnd::InvalidateRect(LPCRECT rect, BOOL erase) { ::InvalidateRect(m_hWnd, rect, erase); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
BOOL CWnd::RedrawWindow(LPCRECT rect, HRGN region, UINT flags) { return ::RedrawWindow(m_hWnd, rect, region, flags); }
void CWnd::SetRedraw(BOOL redraw) { ::SendMessage(m_hWnd, WM_SETREDRAW, redraw, 0); }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
    ::SendMessage(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), redraw);
}
CFont* CWnd::GetFont() const {
    return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0)));
}
HICON CWnd::SetIcon(HICON icon, BOOL big) {
    return reinterpret_cast<HICON>(
        ::SendMessage(m_hWnd, WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}
HICON CWnd::GetIcon(BOOL big) const {
    return reinterpret_cast<HICON>(::SendMessage(m_hWnd, WM_GETICON, big ? ICON_BIG : ICON_SMALL, 0));
}
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC proc) { return ::SetTimer(m_hWnd, id, elapseMs, proc); }
BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type) {
    // The string is declared outside the block because caption points into it until the message
    // box closes. Without a caption the window's own title is used, cut to 255 characters.
    tstring title;
    if (!caption) {
        TCHAR own[256] = {};
        ::GetWindowText(m_hWnd, own, 256);
        title = own;
        caption = title.c_str();
    }
    return ::MessageBox(m_hWnd, text, caption, type);
}

BOOL AfxRegisterClass(WNDCLASS* windowClass) {
    if (!windowClass || !windowClass->lpszClassName) return FALSE;
    WNDCLASS existing{};
    // A name already registered for this instance counts as success, so repeated calls do no harm.
    // The existing class stays as it is, even if the fields passed in differ.
    if (::GetClassInfo(windowClass->hInstance, windowClass->lpszClassName, &existing)) return TRUE;
    return ::RegisterClass(windowClass) != 0;
}

}  // namespace mfc
