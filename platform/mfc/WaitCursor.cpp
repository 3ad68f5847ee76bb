/*
 * Shows the wait cursor while at least one wait is open, with one count shared by the command
 * targets and the scoped CWaitCursor. Their calls go through the application object if there is
 * one and otherwise straight to AfxDoWaitCursor. There a positive code begins a wait, a negative
 * one ends it, and zero shows the wait cursor again.
 */
#include "mfc/MessageMap.h"
#include "mfc/WinApp.h"

namespace mfc {

namespace {

// The module's count; the cursor before the first begin comes back at the last end.
LONG g_waitCount = 0;
HCURSOR g_cursorBefore = nullptr;

}  // namespace

void AfxDoWaitCursor(int code) {
    HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
    if (code > 0) {
        if (InterlockedIncrement(&g_waitCount) == 1) g_cursorBefore = SetCursor(wait);
        else SetCursor(wait);
    } else if (code < 0) {
        // An end without a begin is ignored, so that it does not push the count below zero.
        if (InterlockedCompareExchange(&g_waitCount, 0, 0) <= 0) return;
        if (InterlockedDecrement(&g_waitCount) == 0) {
            // If the saved cursor was already the wait cursor, the arrow is shown instead of it.
            SetCursor(g_cursorBefore && g_cursorBefore != wait ? g_cursorBefore : LoadCursor(nullptr, IDC_ARROW));
            g_cursorBefore = nullptr;
        }
    } else if (InterlockedCompareExchange(&g_waitCount, 0, 0) > 0) {
        SetCursor(wait);
    }
}

int AfxGetWaitCursorCount() { return int(InterlockedCompareExchange(&g_waitCount, 0, 0)); }

namespace {

void DoWait(int code) {
    if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(code);
    else AfxDoWaitCursor(code);
}

}  // namespace

void CCmdTarget::BeginWaitCursor() { DoWait(1); }
void CCmdTarget::EndWaitCursor() { DoWait(-1); }
void CCmdTarget::RestoreWaitCursor() { DoWait(0); }

CWaitCursor::CWaitCursor() { DoWait(1); }
CWaitCursor::~CWaitCursor() { DoWait(-1); }
void CWaitCursor::Restore() { DoWait(0); }

}  // namespace mfc
