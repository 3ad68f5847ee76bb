// Message maps: each class lists the messages, commands and notifications it
// handles; a window's messages are looked up in its class's map, then in the
// maps of its bases. Notifications that a control sends to its parent
// (WM_COMMAND codes, WM_NOTIFY, WM_HSCROLL, WM_VSCROLL) are first reflected to
// the control's own object, so a control class can handle its own changes.
//
//   class CMyDialog : public mfc::CDialog {
//       ...
//       void OnMore();
//       LRESULT OnChanged(WPARAM, LPARAM);
//       DECLARE_MESSAGE_MAP()
//   };
//   BEGIN_MESSAGE_MAP(CMyDialog, mfc::CDialog)
//       ON_COMMAND(5014, OnMore)
//       ON_MESSAGE(WM_APP + 1, OnChanged)
//       ON_WM_CREATE()
//   END_MESSAGE_MAP()
//
// In a control class: ON_CONTROL_REFLECT(CBN_SELCHANGE, OnSelChange),
// ON_CONTROL_REFLECT(BN_CLICKED, OnClicked), ON_WM_HSCROLL_REFLECT() (handler
// `void HScroll(UINT code, UINT position)`).
#pragma once

#include <windows.h>

#include <cstring>

#include "mfc/Object.h"
#include "mfc/Types.h"

namespace mfc {

class CCmdTarget;
class CWnd;
class CScrollBar;

using AFX_PMSG = void (CCmdTarget::*)();

// A reflected message is the parent's message number plus this.
constexpr UINT WM_REFLECT_BASE = 0xBC00;
// The notification code of a menu or accelerator command (also BN_CLICKED).
constexpr UINT CN_COMMAND = 0;

// How a map entry's handler is called.
enum AfxSig : UINT {
    AfxSig_end = 0,
    AfxSigCmd_v,      // void ()                         commands, reflected command codes
    AfxSigCmd_b,      // BOOL ()                         reflected with _EX: FALSE lets the parent see it too
    AfxSigCmd_RANGE,  // void (UINT id)                  command ranges
    AfxSigNotify_v,   // void (NMHDR*, LRESULT*)         WM_NOTIFY codes, reflected or not
    AfxSig_lwl,       // LRESULT (WPARAM, LPARAM)        ON_MESSAGE
    AfxSig_is,        // int (LPCREATESTRUCT)            WM_CREATE
    AfxSig_vv,        // void ()                         WM_DESTROY, WM_CLOSE, WM_PAINT
    AfxSig_vt,        // void (UINT_PTR)                 WM_TIMER
    AfxSig_vwii,      // void (UINT, int, int)           WM_SIZE
    AfxSig_vbw,       // void (BOOL, UINT)               WM_SHOWWINDOW
    AfxSig_vwwW,      // void (UINT, UINT, CScrollBar*)  WM_HSCROLL, WM_VSCROLL
    AfxSig_vww,       // void (UINT, UINT)               reflected WM_HSCROLL, WM_VSCROLL
    AfxSig_vis,       // void (int, LPDRAWITEMSTRUCT)    WM_DRAWITEM
    AfxSig_vW,        // void (CWnd*)                    WM_KILLFOCUS, WM_SETFOCUS (the other window in wParam)
    AfxSig_vW2,       // void (CWnd*)                    WM_CAPTURECHANGED (the new capture in lParam)
    AfxSig_vwp,       // void (UINT, CPoint)             mouse buttons and moves
    AfxSig_bWww,      // BOOL (CWnd*, UINT, UINT)        WM_SETCURSOR
    AfxSig_bh,        // BOOL (HDC)                      WM_ERASEBKGND
};

// A handler's member pointer kept as AFX_PMSG in the map and taken back as
// its own type when called (a byte copy: both have the same layout).
template <typename T>
AFX_PMSG AfxMsgPtr(T handler) {
    static_assert(sizeof(T) == sizeof(AFX_PMSG));
    AFX_PMSG stored;
    std::memcpy(static_cast<void*>(&stored), static_cast<const void*>(&handler), sizeof stored);
    return stored;
}
template <typename T>
T AfxMsgFn(AFX_PMSG stored) {
    static_assert(sizeof(T) == sizeof(AFX_PMSG));
    T handler;
    std::memcpy(static_cast<void*>(&handler), static_cast<const void*>(&stored), sizeof handler);
    return handler;
}

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;    // command or notification code
    UINT nID;      // first control id
    UINT nLastID;  // last control id of a range
    UINT_PTR nSig;
    AFX_PMSG pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// What receives commands: the root of windows and dialogs.
class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;

    // Runs the handler of command `id` with notification code `code` (0 for a
    // menu command or a button click); FALSE when the map has none.
    virtual BOOL OnCmdMsg(UINT id, int code);

    // The module's wait cursor (see WinApp.h).
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // The first entry for (message, code, id) in this object's map chain.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message, UINT code, UINT id) const;
};

}  // namespace mfc

#define DECLARE_MESSAGE_MAP()                                \
protected:                                                   \
    static const ::mfc::AFX_MSGMAP* GetThisMessageMap();     \
    const ::mfc::AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                   \
    const ::mfc::AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }     \
    const ::mfc::AFX_MSGMAP* theClass::GetThisMessageMap() {                                     \
        using ThisClass [[maybe_unused]] = theClass;                                             \
        using TheBaseClass [[maybe_unused]] = baseClass;                                         \
        static const ::mfc::AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                                        \
        {0, 0, 0, 0, ::mfc::AfxSig_end, nullptr}};                                               \
        static const ::mfc::AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap,           \
                                                     &_messageEntries[0]};                       \
        return &messageMap;                                                                      \
    }

// The handler's type is checked here: a wrong signature does not compile.
#define AFX_MSG_CAST(type, memberFxn) \
    ::mfc::AfxMsgPtr<type>(static_cast<type>(&ThisClass::memberFxn))

// Commands by id: a menu command, an accelerator or a button's click.
#define ON_COMMAND(id, memberFxn) \
    {WM_COMMAND, ::mfc::CN_COMMAND, UINT(id), UINT(id), ::mfc::AfxSigCmd_v, AFX_MSG_CAST(void (::mfc::CCmdTarget::*)(), memberFxn)},
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
    {WM_COMMAND, ::mfc::CN_COMMAND, UINT(id), UINT(idLast), ::mfc::AfxSigCmd_RANGE, AFX_MSG_CAST(void (::mfc::CCmdTarget::*)(UINT), memberFxn)},
// A notification code of the child control `id`, handled by the parent.
#define ON_CONTROL(code, id, memberFxn) \
    {WM_COMMAND, UINT(code), UINT(id), UINT(id), ::mfc::AfxSigCmd_v, AFX_MSG_CAST(void (::mfc::CCmdTarget::*)(), memberFxn)},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_NOTIFY(code, id, memberFxn) \
    {WM_NOTIFY, UINT(code), UINT(id), UINT(id), ::mfc::AfxSigNotify_v, AFX_MSG_CAST(void (::mfc::CCmdTarget::*)(NMHDR*, LRESULT*), memberFxn)},

// Reflected to the control's own object (in the control's class map).
#define ON_CONTROL_REFLECT(code, memberFxn) \
    {WM_COMMAND + ::mfc::WM_REFLECT_BASE, UINT(code), 0, 0, ::mfc::AfxSigCmd_v, AFX_MSG_CAST(void (::mfc::CCmdTarget::*)(), memberFxn)},
// The handler answers FALSE to let the parent handle the notification too.
#define ON_CONTROL_REFLECT_EX(code, memberFxn) \
    {WM_COMMAND + ::mfc::WM_REFLECT_BASE, UINT(code), 0, 0, ::mfc::AfxSigCmd_b, AFX_MSG_CAST(BOOL (::mfc::CCmdTarget::*)(), memberFxn)},
#define ON_NOTIFY_REFLECT(code, memberFxn) \
    {WM_NOTIFY + ::mfc::WM_REFLECT_BASE, UINT(code), 0, 0, ::mfc::AfxSigNotify_v, AFX_MSG_CAST(void (::mfc::CCmdTarget::*)(NMHDR*, LRESULT*), memberFxn)},
#define ON_WM_HSCROLL_REFLECT() \
    {WM_HSCROLL + ::mfc::WM_REFLECT_BASE, 0, 0, 0, ::mfc::AfxSig_vww, AFX_MSG_CAST(void (::mfc::CWnd::*)(UINT, UINT), HScroll)},
#define ON_WM_VSCROLL_REFLECT() \
    {WM_VSCROLL + ::mfc::WM_REFLECT_BASE, 0, 0, 0, ::mfc::AfxSig_vww, AFX_MSG_CAST(void (::mfc::CWnd::*)(UINT, UINT), VScroll)},

// Any window message: LRESULT handler(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn) \
    {UINT(message), 0, 0, 0, ::mfc::AfxSig_lwl, AFX_MSG_CAST(LRESULT (::mfc::CWnd::*)(WPARAM, LPARAM), memberFxn)},

// Window messages with their usual handlers.
#define ON_WM_CREATE() \
    {WM_CREATE, 0, 0, 0, ::mfc::AfxSig_is, AFX_MSG_CAST(int (::mfc::CWnd::*)(LPCREATESTRUCT), OnCreate)},
#define ON_WM_DESTROY() \
    {WM_DESTROY, 0, 0, 0, ::mfc::AfxSig_vv, AFX_MSG_CAST(void (::mfc::CWnd::*)(), OnDestroy)},
#define ON_WM_CLOSE() \
    {WM_CLOSE, 0, 0, 0, ::mfc::AfxSig_vv, AFX_MSG_CAST(void (::mfc::CWnd::*)(), OnClose)},
#define ON_WM_PAINT() \
    {WM_PAINT, 0, 0, 0, ::mfc::AfxSig_vv, AFX_MSG_CAST(void (::mfc::CWnd::*)(), OnPaint)},
#define ON_WM_TIMER() \
    {WM_TIMER, 0, 0, 0, ::mfc::AfxSig_vt, AFX_MSG_CAST(void (::mfc::CWnd::*)(UINT_PTR), OnTimer)},
#define ON_WM_SIZE() \
    {WM_SIZE, 0, 0, 0, ::mfc::AfxSig_vwii, AFX_MSG_CAST(void (::mfc::CWnd::*)(UINT, int, int), OnSize)},
#define ON_WM_SHOWWINDOW() \
    {WM_SHOWWINDOW, 0, 0, 0, ::mfc::AfxSig_vbw, AFX_MSG_CAST(void (::mfc::CWnd::*)(BOOL, UINT), OnShowWindow)},
#define ON_WM_HSCROLL() \
    {WM_HSCROLL, 0, 0, 0, ::mfc::AfxSig_vwwW, AFX_MSG_CAST(void (::mfc::CWnd::*)(UINT, UINT, ::mfc::CScrollBar*), OnHScroll)},
#define ON_WM_VSCROLL() \
    {WM_VSCROLL, 0, 0, 0, ::mfc::AfxSig_vwwW, AFX_MSG_CAST(void (::mfc::CWnd::*)(UINT, UINT, ::mfc::CScrollBar*), OnVScroll)},
#define ON_WM_KILLFOCUS() \
    {WM_KILLFOCUS, 0, 0, 0, ::mfc::AfxSig_vW, AFX_MSG_CAST(void (::mfc::CWnd::*)(::mfc::CWnd*), OnKillFocus)},
#define ON_WM_SETFOCUS() \
    {WM_SETFOCUS, 0, 0, 0, ::mfc::AfxSig_vW, AFX_MSG_CAST(void (::mfc::CWnd::*)(::mfc::CWnd*), OnSetFocus)},
#define ON_WM_CAPTURECHANGED() \
    {WM_CAPTURECHANGED, 0, 0, 0, ::mfc::AfxSig_vW2, AFX_MSG_CAST(void (::mfc::CWnd::*)(::mfc::CWnd*), OnCaptureChanged)},
#define ON_WM_SETCURSOR() \
    {WM_SETCURSOR, 0, 0, 0, ::mfc::AfxSig_bWww, AFX_MSG_CAST(BOOL (::mfc::CWnd::*)(::mfc::CWnd*, UINT, UINT), OnSetCursor)},
// BOOL OnEraseBkgnd(HDC): TRUE when the handler erased the background.
#define ON_WM_ERASEBKGND() \
    {WM_ERASEBKGND, 0, 0, 0, ::mfc::AfxSig_bh, AFX_MSG_CAST(BOOL (::mfc::CWnd::*)(HDC), OnEraseBkgnd)},
// Mouse messages: void handler(UINT keys, CPoint client position).
#define ON_WM_MOUSEMOVE() \
    {WM_MOUSEMOVE, 0, 0, 0, ::mfc::AfxSig_vwp, AFX_MSG_CAST(void (::mfc::CWnd::*)(UINT, ::mfc::CPoint), OnMouseMove)},
#define ON_WM_LBUTTONDOWN() \
    {WM_LBUTTONDOWN, 0, 0, 0, ::mfc::AfxSig_vwp, AFX_MSG_CAST(void (::mfc::CWnd::*)(UINT, ::mfc::CPoint), OnLButtonDown)},
#define ON_WM_LBUTTONUP() \
    {WM_LBUTTONUP, 0, 0, 0, ::mfc::AfxSig_vwp, AFX_MSG_CAST(void (::mfc::CWnd::*)(UINT, ::mfc::CPoint), OnLButtonUp)},
#define ON_WM_LBUTTONDBLCLK() \
    {WM_LBUTTONDBLCLK, 0, 0, 0, ::mfc::AfxSig_vwp, AFX_MSG_CAST(void (::mfc::CWnd::*)(UINT, ::mfc::CPoint), OnLButtonDblClk)},
#define ON_WM_RBUTTONDOWN() \
    {WM_RBUTTONDOWN, 0, 0, 0, ::mfc::AfxSig_vwp, AFX_MSG_CAST(void (::mfc::CWnd::*)(UINT, ::mfc::CPoint), OnRButtonDown)},
#define ON_WM_RBUTTONUP() \
    {WM_RBUTTONUP, 0, 0, 0, ::mfc::AfxSig_vwp, AFX_MSG_CAST(void (::mfc::CWnd::*)(UINT, ::mfc::CPoint), OnRButtonUp)},
#define ON_WM_DRAWITEM() \
    {WM_DRAWITEM, 0, 0, 0, ::mfc::AfxSig_vis, AFX_MSG_CAST(void (::mfc::CWnd::*)(int, LPDRAWITEMSTRUCT), OnDrawItem)},
