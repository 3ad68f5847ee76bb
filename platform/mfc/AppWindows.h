// What the window layer tells the application object: its main window is
// gone (the window destroyed, or the object ended).
#pragma once

namespace mfc {

class CWnd;

// Clears the application's m_pMainWnd when it is `window`, and ends the
// program's message loop (WM_QUIT 0) when one is running.
void AfxMainWindowGone(const CWnd* window);

}  // namespace mfc
