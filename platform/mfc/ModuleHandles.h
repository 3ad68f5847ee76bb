// This module's handle map, its borrowed objects and the per-thread state of
// the window creation hook and of AFX_MANAGE_STATE. One per module, since
// the library is linked statically; shared by the module's threads under a lock.
#pragma once

#include <windows.h>

namespace mfc {

class CWnd;
class CFont;
struct AFX_MODULE_STATE;

namespace handles {

CWnd* Permanent(HWND window);
// FALSE when the window already has an object.
bool AddPermanent(HWND window, CWnd* object);
void RemovePermanent(HWND window, const CWnd* object);
size_t PermanentCount();

// A borrowed object for a window or font without one of its own; kept while
// the window or font exists (swept once they pile up).
CWnd* TemporaryWindow(HWND window);
CFont* TemporaryFont(HFONT font);

// The object the creation hook attaches to the next window this thread makes.
void SetPendingCreate(CWnd* object);
CWnd* TakePendingCreate();

// One message being handled by an object; the object's end marks every
// frame of it, so the dispatch does not touch an object that a handler
// deleted (a modeless dialog released from its own OK).
struct DispatchFrame {
    CWnd* object;
    bool objectGone;
    DispatchFrame* outer;
};
void PushFrame(DispatchFrame* frame);
void PopFrame(DispatchFrame* frame);
void MarkGone(const CWnd* object);

// AFX_MANAGE_STATE's switch for this thread (null: the module's own state).
AFX_MODULE_STATE* ThreadState();
void SetThreadState(AFX_MODULE_STATE* state);

}  // namespace handles
}  // namespace mfc
